// Writes the registry file whole, through AtomicFile, so a crash leaves either the old file or
// the new one. Callers hold the registry's lock, so every temporary file found while they do was
// left by a writer that died.
#pragma once

#include <string>

namespace kov {

class RegistryFileWriter {
public:
    // Replaces the content of `path` (see AtomicFile::Replace); a new file gets mode 0644.
    static bool Replace(const std::string& path, const std::string& text);

    // Removes the temporary files that writers of `path` killed before their rename left
    // behind: only regular files named as Replace names them, beside the file it replaces.
    static void RemoveStaleTemporaryFiles(const std::string& path);
};

} // namespace kov
