#include "platform/gdi/LockedWorkFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kov {

namespace {

// Another process removing a stale file can take a new file's lock for a moment before its
// maker does; the maker then tries another name.
constexpr int kCreateAttempts = 8;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the file at path if no one holds it locked. The lock is taken on the file that was
// opened, and the name is checked to be that file still, so a newer job's file is never hit.
void RemoveIfUnlocked(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &named) == 0 && SameFile(opened, named)) {
        unlink(path.c_str());
    }
    close(fd); // releases the lock
}

} // namespace

LockedWorkFile::LockedWorkFile(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}

LockedWorkFile::~LockedWorkFile() {
    close(m_fd);
}

std::unique_ptr<LockedWorkFile> LockedWorkFile::Create(const std::string& folder,
                                                       const std::string& prefix) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = folder + "/" + prefix + "XXXXXX";
        const int fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        // Locked and still linked: no one removed it before the lock was ours.
        struct stat st {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            return std::unique_ptr<LockedWorkFile>(new LockedWorkFile(std::move(path), fd));
        }
        close(fd);
    }
    return nullptr;
}

void LockedWorkFile::RemoveUnlocked(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            RemoveIfUnlocked(folder + "/" + name);
        }
    }
    closedir(dir);
}

} // namespace kov
