#include "platform/registry/RegistryFileWriter.h"

#include "platform/registry/FileDescriptor.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinkDepth = 40;

std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file `path` finally names, its symbolic links followed (a relative one from the link's
// own folder). A missing end is allowed: it is the file a write creates.
std::optional<std::string> FinalTarget(const std::string& path) {
    std::string current = path;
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
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(buffer)) {
            return std::nullopt;
        }
        const std::string link(buffer, static_cast<std::size_t>(n));
        current = link[0] == '/' ? link : ParentFolder(current) + "/" + link;
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives the new file what the one it replaces had: its owner where this process may (the
// owner first, as a change of owner clears the set-id bits), then its mode.
bool TakeOverOwnerAndMode(int fd, const std::string& replaced) {
    struct stat old {};
    if (::stat(replaced.c_str(), &old) != 0) {
        return errno == ENOENT && ::fchmod(fd, 0644) == 0;
    }
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        // Not allowed to most users for another owner: the file becomes theirs, as any editor
        // makes it.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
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

bool RegistryFileWriter::Replace(const std::string& path, const std::string& text) {
    const std::optional<std::string> target = FinalTarget(path);
    if (!target) {
        return false;
    }
    std::string tempPath = *target + kTemporarySuffix + "XXXXXX";
    FileDescriptor fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        return false;
    }
    const bool written = WriteAll(fd.Get(), text) && TakeOverOwnerAndMode(fd.Get(), *target) &&
                         ::fsync(fd.Get()) == 0 && fd.Close() &&
                         ::rename(tempPath.c_str(), target->c_str()) == 0;
    if (!written) {
        ::unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(ParentFolder(*target));
    return true;
}

void RegistryFileWriter::RemoveStaleTemporaryFiles(const std::string& path) {
    const std::optional<std::string> target = FinalTarget(path);
    if (!target) {
        return;
    }
    DIR* folder = ::opendir(ParentFolder(*target).c_str());
    if (folder == nullptr) {
        return;
    }
    const std::string fileName = FileName(*target);
    while (const dirent* entry = ::readdir(folder)) {
        struct stat st {};
        if (IsTemporaryName(entry->d_name, fileName) &&
            ::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

bool RegistryFileWriter::IsTemporaryName(const std::string& name, const std::string& fileName) {
    const std::string stem = fileName + kTemporarySuffix;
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

} // namespace kov
