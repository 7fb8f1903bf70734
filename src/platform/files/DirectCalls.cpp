// _getdrive, _chdrive, _getdcwd and _chdir over the process's current drive.
#include "direct.h"
#include "platform/files/CurrentDrive.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

int _getdrive() {
    return kov::CurrentDrive::Number();
}

int _chdrive(int drive) {
    // errno is set only on failure; a successful call leaves it as it was.
    if (!kov::CurrentDrive::Change(drive)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

char* _getdcwd(int drive, char* buffer, int size) {
    const std::optional<std::string> directory = kov::CurrentDrive::Directory(drive);
    if (!directory) {
        errno = EACCES;
        return nullptr;
    }
    // One more than the length, for the terminating NUL that memcpy copies along.
    const std::size_t needed = directory->size() + 1;
    if (buffer == nullptr) {
        // Without a buffer, `size` is a minimum: "D:\sub" needs 7 bytes, so a size of 3 allocates
        // 7 and a size of 260 allocates 260. The memory comes from malloc, and the caller has to
        // free it.
        const std::size_t allocated = std::max(needed, size > 0 ? std::size_t(size) : 0);
        buffer = static_cast<char*>(std::malloc(allocated));
        if (buffer == nullptr) {
            errno = ENOMEM;
            return nullptr;
        }
    } else if (size <= 0 || needed > static_cast<std::size_t>(size)) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, directory->c_str(), needed);
    return buffer;
}

int _chdir(const char* dirName) {
    // Null is tested first because it cannot be converted to a std::string.
    if (dirName == nullptr || !kov::CurrentDrive::ChangeDirectory(dirName)) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}
