/*
 * Opens files for reading and refuses everything but regular ones. The kind is checked after the
 * open, and the descriptor goes back to blocking mode before a caller gets it. Bounded reads build
 * on that open.
 */
#include "platform/files/RegularFile.h"

#include "kov/kovplatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kov {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// close may overwrite errno, so the error that led here is saved across it.
void CloseKeepingErrno(int fd) {
    const int error = errno;
    close(fd);
    errno = error;
}

} // namespace

int RegularFile::OpenForReading(const std::string& unixPath) {
    // Without O_NONBLOCK, opening a FIFO waits until something opens it for writing.
    const int fd = open(unixPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        CloseKeepingErrno(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which could change errno itself.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        CloseKeepingErrno(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> RegularFile::ReadAtMost(const std::string& unixPath,
                                                   std::size_t maxBytes) {
    const int fd = OpenForReading(unixPath);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    while (bytes.size() < maxBytes) {
        const std::size_t start = bytes.size();
        // Grows by one chunk at most: with maxBytes at 100000, full reads ask for 65536 and then
        // 34464 bytes.
        bytes.resize(start + std::min(kReadChunk, maxBytes - start));
        const ssize_t got = read(fd, bytes.data() + start, bytes.size() - start);
        if (got < 0 && errno == EINTR) {
            // An interrupted read delivered nothing; without this shrink the zero bytes just added
            // would stay in the result.
            bytes.resize(start);
            continue;
        }
        if (got < 0) {
            CloseKeepingErrno(fd);
            return std::nullopt;
        }
        bytes.resize(start + static_cast<std::size_t>(got));
        if (got == 0) {
            break;
        }
    }
    close(fd);
    return bytes;
}

int OpenRegularFile(const std::string& unixPath) {
    return RegularFile::OpenForReading(unixPath);
}

} // namespace kov
