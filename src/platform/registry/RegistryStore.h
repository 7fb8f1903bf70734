// The registry file of a prefix: its tree as last read, re-read when the file changed, and
// changes written back whole, atomically, under a lock shared with other processes.
#pragma once

#include "platform/registry/RegistryKey.h"
#include "windef.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

namespace kov {

class RegistryStore {
public:
    // The store of `<prefix>/system.reg`, made on first use.
    static std::shared_ptr<RegistryStore> System();
    // Forgets the system store (and so the prefix it belongs to) and everything read from it.
    static void ResetSystem();

    explicit RegistryStore(std::string filePath);

    const std::string& FilePath() const { return m_path; }

    // Runs `read` on the file's current content; a file that cannot be read or is not a
    // registry file holds no keys (ERROR_FILE_NOT_FOUND). A missing file is an empty registry.
    LONG Read(const std::function<LONG(const RegistryKey& top)>& read);

    // Under the file lock: re-reads the file, runs `change` on that fresh tree and, when it
    // succeeds and sets `changed`, writes the tree back. A file that is not a registry file is
    // left as it is (ERROR_BADDB); I/O failures give ERROR_REGISTRY_IO_FAILED.
    LONG Modify(const std::function<LONG(RegistryKey& top, bool& changed)>& change);

    // A tree holding just the empty roots.
    static std::unique_ptr<RegistryKey> EmptyTree();

private:
    // What identifies one version of the file cheaply; each write makes a new file (rename).
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        long long ctimeNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    enum class LoadStatus { Loaded, NotRegistry, IoError };
    struct Loaded {
        LoadStatus status = LoadStatus::IoError;
        FileStamp stamp;
        std::unique_ptr<RegistryKey> top;
    };

    static std::optional<FileStamp> StatFile(const std::string& path);
    Loaded LoadFile() const;
    void RefreshCache();

    std::mutex m_mutex;
    std::string m_path;
    std::optional<FileStamp> m_cachedStamp;
    std::unique_ptr<RegistryKey> m_cachedTop; // null: the file is not usable
};

} // namespace kov
