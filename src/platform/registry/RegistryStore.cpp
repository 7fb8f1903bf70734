/*
 * Keeps a parsed copy of the registry file and decides when it is stale. Read compares the file's
 * stamp with the cached one and parses again only on a difference. Modify always loads a fresh
 * tree under the file lock, lets the callback change it, and replaces the cache only once the
 * outcome is settled. The mutex serializes threads using one store, and flock on a separate
 * ".lock" file serializes processes.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/core/Prefix.h"
#include "platform/files/FileDescriptor.h"
#include "platform/registry/RegFileFormat.h"
#include "platform/registry/RegistryFileWriter.h"
#include "platform/registry/RegistryPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards only the pointer below; each store has its own mutex for its content.
std::mutex systemStoreMutex;
std::shared_ptr<kov::RegistryStore> systemStore;

long long Nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool ReadAll(int fd, std::string& out) {
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        // Stops at the first chunk that passes the limit, so memory use stays within one buffer of
        // kMaxRegFileSize.
        if (out.size() > kov::kMaxRegFileSize) {
            return true; // the parser refuses it; no need to read the rest
        }
    }
}

} // namespace

namespace kov {

std::shared_ptr<RegistryStore> RegistryStore::System() {
    std::lock_guard lock(systemStoreMutex);
    if (!systemStore) {
        systemStore = std::make_shared<RegistryStore>(Prefix::RegistryFilePath());
    }
    return systemStore;
}

void RegistryStore::ResetSystem() {
    std::lock_guard lock(systemStoreMutex);
    // A call that already holds the shared pointer finishes on the old store. The next System()
    // asks Prefix for the path again.
    systemStore.reset();
}

RegistryStore::RegistryStore(std::string filePath) : m_path(std::move(filePath)) {}

std::unique_ptr<RegistryKey> RegistryStore::EmptyTree() {
    auto top = std::make_unique<RegistryKey>("");
    for (const std::string& root : RegistryPath::StoredRoots()) {
        top->CreateSubKey(root);
    }
    return top;
}

std::optional<RegistryStore::FileStamp> RegistryStore::StatFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            // A missing file has a stamp of its own, with exists false, so its absence can be
            // cached like any content. Other stat errors give nullopt, which matches nothing.
            return FileStamp{};
        }
        return std::nullopt;
    }
    return FileStamp{
        true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

// The result starts as IoError with no tree, so each early return below reports a failure unless
// it has set another status.
RegistryStore::Loaded RegistryStore::LoadFile() const {
    Loaded result;
    // Non-blocking, so that a pipe in its place is refused below instead of waited on.
    FileDescriptor fd(::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) {
            result.status = LoadStatus::Loaded;
            result.top = EmptyTree();
        }
        return result;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return result;
    }
    // Taken from the open descriptor before reading, so it describes the file actually read, even
    // if the path is renamed over meanwhile. A later write then shows up as a different stamp.
    result.stamp = FileStamp{
        true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    std::string bytes;
    if (!ReadAll(fd.Get(), bytes)) {
        return result;
    }
    // Parsing starts from the empty roots, so they exist even if the file doesn't mention them. A
    // parse fault discards this tree with whatever was applied to it.
    auto top = EmptyTree();
    if (RegFileFormat::Apply(bytes, *top)) {
        result.status = LoadStatus::NotRegistry;
        return result;
    }
    result.status = LoadStatus::Loaded;
    result.top = std::move(top);
    return result;
}

void RegistryStore::RefreshCache() {
    const std::optional<FileStamp> stamp = StatFile(m_path);
    // A match also covers a file that failed to parse: the cached tree is null, and the file isn't
    // parsed again until its stamp changes.
    if (stamp && m_cachedStamp && *stamp == *m_cachedStamp) {
        return;
    }
    Loaded loaded = LoadFile();
    m_cachedTop = std::move(loaded.top);
    if (loaded.status == LoadStatus::IoError) {
        m_cachedStamp.reset(); // try again next time
    } else {
        m_cachedStamp = loaded.stamp;
    }
}

// The callback runs with the store's mutex held, so it must not call Read or Modify on the same
// store, and must copy what it needs: pointers into the tree may dangle after the next refresh.
LONG RegistryStore::Read(const std::function<LONG(const RegistryKey& top)>& read) {
    std::lock_guard lock(m_mutex);
    RefreshCache();
    if (!m_cachedTop) {
        return ERROR_FILE_NOT_FOUND;
    }
    return read(*m_cachedTop);
}

LONG RegistryStore::Modify(const std::function<LONG(RegistryKey& top, bool& changed)>& change) {
    std::lock_guard lock(m_mutex);
    const std::string lockPath = m_path + ".lock";
    FileDescriptor lockFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lockFd.Get() < 0) {
        return ERROR_REGISTRY_IO_FAILED;
    }
    // flock can be interrupted by a signal, so EINTR means wait again. Closing the descriptor on
    // return releases the lock.
    while (::flock(lockFd.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return ERROR_REGISTRY_IO_FAILED;
        }
    }
    // Temporary files exist only while a writer holds the lock: any there now are a dead
    // writer's, each a full copy of the registry.
    RegistryFileWriter::RemoveStaleTemporaryFiles(m_path);
    // Another process may have written since this one last looked: work on the file as it is.
    Loaded fresh = LoadFile();
    if (fresh.status == LoadStatus::NotRegistry) {
        m_cachedTop.reset();
        // The stamp is kept with a null tree, so the next Read fails without parsing the same file
        // again.
        m_cachedStamp = fresh.stamp;
        return ERROR_BADDB;
    }
    if (fresh.status == LoadStatus::IoError) {
        return ERROR_REGISTRY_IO_FAILED;
    }
    bool changed = false;
    const LONG result = change(*fresh.top, changed);
    // The changed tree is simply dropped. Neither the file nor the cache has seen it, so a
    // callback may fail halfway.
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (changed) {
        const std::string text = RegFileFormat::Serialize(*fresh.top);
        // Never write a file that this store would refuse to read back.
        if (text.size() > kMaxRegFileSize || !RegistryFileWriter::Replace(m_path, text)) {
            return ERROR_REGISTRY_IO_FAILED;
        }
        // Still under the lock, so the file is the one just written.
        const std::optional<FileStamp> stamp = StatFile(m_path);
        // The write succeeded, so the caller still gets success; only the cache is dropped, and
        // the next Read loads the file.
        if (!stamp) {
            m_cachedStamp.reset();
            m_cachedTop.reset();
            return ERROR_SUCCESS;
        }
        fresh.stamp = *stamp;
    }
    // Without a change this still caches the tree just loaded, which may be newer than the cached
    // one.
    m_cachedStamp = fresh.stamp;
    m_cachedTop = std::move(fresh.top);
    return ERROR_SUCCESS;
}

} // namespace kov
