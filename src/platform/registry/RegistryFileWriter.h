// Writes the registry file whole: a temporary file beside it, synced, then renamed over it, so a
// crash leaves either the old file or the new one. Callers hold the registry's lock, so every
// temporary file found while they do was left by a writer that died.
#pragma once

#include <string>

namespace kov {

class RegistryFileWriter {
public:
    // Replaces the content of `path`. A symbolic link is written through (its final target is
    // replaced, the link kept); an existing file keeps its mode and, where allowed, its owner.
    static bool Replace(const std::string& path, const std::string& text);

    // Removes the temporary files that writers of `path` killed before their rename left
    // behind: only regular files named as Replace names them, beside the file it replaces.
    static void RemoveStaleTemporaryFiles(const std::string& path);

private:
    static constexpr const char* kTemporarySuffix = ".tmp-";
    static constexpr std::size_t kRandomLength = 6; // the XXXXXX of mkstemp

    static bool IsTemporaryName(const std::string& name, const std::string& fileName);
};

} // namespace kov
