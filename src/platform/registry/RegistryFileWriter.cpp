/*
 * Replaces the registry file through AtomicFile and clears away what interrupted replacements left
 * beside it. Cleanup first asks AtomicFile for the final target, so the folder and name it
 * searches are those of that file rather than of the path the caller gave. It reports nothing: a
 * folder that can't be opened simply leaves the leftovers in place.
 */
#include "platform/registry/RegistryFileWriter.h"

#include "platform/files/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kNewRegistryFileMode = 0644;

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

} // namespace

namespace kov {

bool RegistryFileWriter::Replace(const std::string& path, const std::string& text) {
    return AtomicFile::Replace(path, text, kNewRegistryFileMode);
}

void RegistryFileWriter::RemoveStaleTemporaryFiles(const std::string& path) {
    const std::optional<std::string> target = AtomicFile::FinalTarget(path);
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
        // The name test comes first, so only matching entries cost a stat. AT_SYMLINK_NOFOLLOW
        // makes a symbolic link fail the S_ISREG test, so links with a matching name stay.
        if (AtomicFile::IsTemporaryName(entry->d_name, fileName) &&
            ::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

} // namespace kov
