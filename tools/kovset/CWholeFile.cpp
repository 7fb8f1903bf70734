/*
 * Moves whole files between disk and memory and turns errno into the reason shown to the user.
 * Reading loops to the end of a regular file; writing first finds the final target, then either
 * writes in place, when that is no regular file, or has the file replaced. errno carries the cause
 * from the failing call to the message, so it must be saved before a call that may change it.
 */
#include "CWholeFile.h"

#include "kov/kovplatform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SystemReason() {
    return std::strerror(errno);
}

// What OpenRegularFile's errno means for the user.
std::string ReasonNotOpened(const std::string& path) {
    if (errno == EISDIR) {
        return "a folder";
    }
    struct stat st {};
    if (errno == EACCES && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return "not a regular file";
    }
    return SystemReason();
}

bool ReadAll(int fd, std::string& out) {
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        // A signal interrupted the read before any byte arrived, so it is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // 0 is the end of the file and the one good way out.
            return n == 0;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A write that takes no bytes need not set errno, so the caller gets a cause to
                // report instead of a stale one.
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A device or a pipe cannot be replaced: it is written where it is.
bool WriteInPlace(const std::string& path, const std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemReason();
        return false;
    }
    const bool written = WriteAll(fd, bytes);
    // close may change errno, so the write's cause is kept; when the write went well, the errno of
    // close is reported.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        errno = written ? errno : writeError;
        error = SystemReason();
        return false;
    }
    return true;
}

// The mode a file made afresh gets, as the umask says. The tool is single-threaded, so reading
// the mask by setting it back at once is safe.
unsigned NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 gives 0644.
    return 0666 & ~mask;
}

} // namespace

std::optional<std::string> CWholeFile::Read(const std::string& path, std::string& error) {
    const int fd = kov::OpenRegularFile(path);
    if (fd < 0) {
        error = ReasonNotOpened(path);
        return std::nullopt;
    }
    std::string bytes;
    const bool read = ReadAll(fd, bytes);
    const int readError = errno;
    ::close(fd);
    if (!read) {
        errno = readError;
        error = SystemReason();
        return std::nullopt;
    }
    return bytes;
}

bool CWholeFile::Replace(const std::string& path, const std::string& bytes, std::string& error) {
    const std::optional<std::string> target = kov::FinalFileTarget(path);
    if (!target) {
        error = SystemReason();
        return false;
    }
    struct stat st {};
    if (::stat(target->c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = "a folder";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            return WriteInPlace(*target, bytes, error);
        }
    } else if (errno != ENOENT) {
        // A missing target is no error: it goes on to be created below.
        error = SystemReason();
        return false;
    }
    if (!kov::ReplaceFileContents(*target, bytes, NewFileMode())) {
        error = SystemReason();
        return false;
    }
    return true;
}
