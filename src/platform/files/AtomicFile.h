// Replacing a file's whole content so that a crash, a full disk or a killed process leaves
// either the old content or the new one: a temporary file beside it, synced, then renamed over
// it. The registry and the authors' tools write their files this way.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace kov {

class AtomicFile {
public:
    // Replaces the content of the file at `path`. A symbolic link is written through (its final
    // target is replaced, the link kept); an existing file keeps its mode and, where allowed, its
    // owner; a new one gets newFileMode. False with errno set when the old file stays as it was.
    static bool Replace(const std::string& path, const std::string& bytes, mode_t newFileMode);

    // The file `path` finally names, its symbolic links followed (a relative one from the link's
    // own folder). A missing end is allowed: it is the file a write creates. Nothing (errno set)
    // for a loop or a link that cannot be read.
    static std::optional<std::string> FinalTarget(const std::string& path);

    // Temporary files are named <target><kTemporarySuffix> and kRandomLength random letters and
    // digits, so that those of a dead writer can be told from the user's own files.
    static bool IsTemporaryName(const std::string& name, const std::string& targetName);
    static constexpr const char* kTemporarySuffix = ".tmp-";
    static constexpr std::size_t kRandomLength = 6; // the XXXXXX of mkstemp
};

} // namespace kov
