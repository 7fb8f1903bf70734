/*
 * Swaps new content in under an existing name. Replace first asks FinalTarget which file the path
 * really names, then fills a temporary file in the same folder, gives it the old file's owner and
 * mode, syncs it and renames it over the target. Each step runs only if the one before it
 * succeeded, and a failure before or at the rename removes the temporary file and leaves errno for
 * the caller. The free functions at the end forward to the class.
 */
#include "platform/files/AtomicFile.h"

#include "kov/kovplatform.h"
#include "platform/files/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinkDepth = 40;

// Purely textual: "a" gives ".", "/a" gives "/", and "/a/b" gives "/a".
std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// write may take fewer bytes than asked, so the loop goes on from `done`. Empty content succeeds
// without any write.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller to read.
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives the new file what the one it replaces had: its owner where this process may (the
// owner first, as a change of owner clears the set-id bits), then its mode.
bool TakeOverOwnerAndMode(int fd, const std::string& replaced, mode_t newFileMode) {
    struct stat old {};
    if (::stat(replaced.c_str(), &old) != 0) {
        // Only a missing target counts as a new file. Another stat failure stops the replacement,
        // since the mode to carry over is unknown.
        return errno == ENOENT && ::fchmod(fd, newFileMode) == 0;
    }
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        // Not allowed to most users for another owner: the file becomes theirs, as any editor
        // makes it.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    // The mask keeps the permission, set-id and sticky bits and drops the file type bits that
    // st_mode also holds.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// A rename is durable once the folder that holds the name is on disk too.
void SyncFolder(const std::string& folder) {
    kov::FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        ::fsync(fd.Get());
    }
}

} // namespace

namespace kov {

bool AtomicFile::Replace(const std::string& path, const std::string& bytes, mode_t newFileMode) {
    const std::optional<std::string> target = FinalTarget(path);
    if (!target) {
        return false;
    }
    // The temporary file must be in the target's folder, because rename does not work across file
    // systems. mkostemp overwrites the six X's in place, so the string cannot be const.
    std::string tempPath = *target + kTemporarySuffix + "XXXXXX";
    FileDescriptor fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        return false;
    }
    // The order matters: the data is synced before the rename, so the name cannot come to point at
    // content that is not yet on disk, and close comes before it because close can still report a
    // write error.
    const bool written =
        WriteAll(fd.Get(), bytes) && TakeOverOwnerAndMode(fd.Get(), *target, newFileMode) &&
        ::fsync(fd.Get()) == 0 && fd.Close() && ::rename(tempPath.c_str(), target->c_str()) == 0;
    if (!written) {
        // unlink may change errno, and the caller needs the error of the step that failed.
        const int error = errno;
        ::unlink(tempPath.c_str());
        errno = error;
        return false;
    }
    // The new content is already in place here, so a failed folder sync does not turn the result
    // into a failure.
    SyncFolder(ParentFolder(*target));
    return true;
}

std::optional<std::string> AtomicFile::FinalTarget(const std::string& path) {
    std::string current = path;
    // Forty links take forty passes, and pass 41 examines what the last one names. If that is a
    // link too, the result is ELOOP.
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            return errno == ENOENT ? std::optional(current) : std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) {
            return current;
        }
        char buffer[4096];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof(buffer));
        // readlink cuts a long target without an error, so a result that fills the buffer may be
        // incomplete and is refused.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(buffer)) {
            if (n >= 0) {
                errno = ENAMETOOLONG;
            }
            return std::nullopt;
        }
        const std::string link(buffer, static_cast<std::size_t>(n));
        // A link /a/b that holds "c" leads to /a/c, and one that holds "/c" leads to /c.
        current = link[0] == '/' ? link : ParentFolder(current) + "/" + link;
    }
    errno = ELOOP;
    return std::nullopt;
}

bool AtomicFile::IsTemporaryName(const std::string& name, const std::string& targetName) {
    const std::string stem = targetName + kTemporarySuffix;
    // For the target "x.ini" the stem "x.ini.tmp-" has 10 characters, so a matching name has
    // exactly 16.
    if (name.size() != stem.size() + kRandomLength || !name.starts_with(stem)) {
        return false;
    }
    for (std::size_t i = stem.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

bool ReplaceFileContents(const std::string& unixPath, const std::string& bytes,
                         unsigned newFileMode) {
    return AtomicFile::Replace(unixPath, bytes, static_cast<mode_t>(newFileMode));
}

std::optional<std::string> FinalFileTarget(const std::string& unixPath) {
    return AtomicFile::FinalTarget(unixPath);
}

} // namespace kov
