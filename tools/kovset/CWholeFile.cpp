#include "CWholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path.
constexpr int kMaxLinkDepth = 40;

// Closes a descriptor when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string SystemReason() {
    return std::strerror(errno);
}

bool ReadAll(int fd, std::string& out) {
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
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
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file `path` finally names, its symbolic links followed (a relative one from the link's
// own folder); a missing end is the file to create.
std::optional<fs::path> FinalTarget(fs::path path, std::string& error) {
    std::error_code ec;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        if (!fs::is_symlink(fs::symlink_status(path, ec))) {
            return path;
        }
        const fs::path link = fs::read_symlink(path, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    error = std::strerror(ELOOP);
    return std::nullopt;
}

// The mode a file made afresh gets, as the umask says. The tool is single-threaded, so reading
// the mask by setting it back at once is safe.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the new file what the replaced one had: its owner where allowed (first, as a change of
// owner clears the set-id bits), then its mode.
bool TakeOverOwnerAndMode(int fd, const struct stat* replaced) {
    if (replaced == nullptr) {
        return ::fchmod(fd, NewFileMode()) == 0;
    }
    struct stat now {};
    if (::fstat(fd, &now) == 0 &&
        (now.st_uid != replaced->st_uid || now.st_gid != replaced->st_gid)) {
        // Most users may not give a file away: it becomes theirs, as with any editor.
        [[maybe_unused]] const int ignored = ::fchown(fd, replaced->st_uid, replaced->st_gid);
    }
    return ::fchmod(fd, replaced->st_mode & 07777) == 0;
}

bool WriteInPlace(const fs::path& path, const std::string& bytes, std::string& error) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.Get() < 0 || !WriteAll(fd.Get(), bytes) || !fd.Close()) {
        error = SystemReason();
        return false;
    }
    return true;
}

// A rename is durable once the folder that holds the name is on disk too.
void SyncFolder(const fs::path& folder) {
    Descriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        ::fsync(fd.Get());
    }
}

bool WriteAndRename(const fs::path& target, const struct stat* replaced, const std::string& bytes,
                    std::string& error) {
    std::string tempPath = target.string() + ".tmp-XXXXXX";
    Descriptor fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        error = SystemReason();
        return false;
    }
    const bool written = WriteAll(fd.Get(), bytes) && TakeOverOwnerAndMode(fd.Get(), replaced) &&
                         ::fsync(fd.Get()) == 0 && fd.Close() &&
                         ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!written) {
        error = SystemReason();
        ::unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

} // namespace

std::optional<std::string> CWholeFile::Read(const std::string& path, std::string& error) {
    // Non-blocking, so that a pipe is refused below instead of waited on.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        error = SystemReason();
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "a folder";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return std::nullopt;
    }
    std::string bytes;
    if (!ReadAll(fd.Get(), bytes)) {
        error = SystemReason();
        return std::nullopt;
    }
    return bytes;
}

bool CWholeFile::Replace(const std::string& path, const std::string& bytes, std::string& error) {
    const std::optional<fs::path> target = FinalTarget(path, error);
    if (!target) {
        return false;
    }
    struct stat st {};
    if (::stat(target->c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = SystemReason();
            return false;
        }
        return WriteAndRename(*target, nullptr, bytes, error);
    }
    if (S_ISDIR(st.st_mode)) {
        error = "a folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        return WriteInPlace(*target, bytes, error);
    }
    return WriteAndRename(*target, &st, bytes, error);
}
