#include "platform/registry/RegistryStore.h"

#include "platform/core/Prefix.h"
#include "platform/registry/RegFileFormat.h"
#include "platform/registry/RegistryPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex systemStoreMutex;
std::shared_ptr<kov::RegistryStore> systemStore;

// Closes a descriptor when the scope ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now and reports whether the close itself succeeded.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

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
        if (out.size() > kov::kMaxRegFileSize) {
            return true; // the parser refuses it; no need to read the rest
        }
    }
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

std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is durable once the folder that holds the name is on disk too.
void SyncFolder(const std::string& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        ::fsync(fd.Get());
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
            return FileStamp{};
        }
        return std::nullopt;
    }
    return FileStamp{
        true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

RegistryStore::Loaded RegistryStore::LoadFile() const {
    Loaded result;
    FileDescriptor fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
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
    result.stamp = FileStamp{
        true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    std::string bytes;
    if (!ReadAll(fd.Get(), bytes)) {
        return result;
    }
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
    while (::flock(lockFd.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return ERROR_REGISTRY_IO_FAILED;
        }
    }
    // Another process may have written since this one last looked: work on the file as it is.
    Loaded fresh = LoadFile();
    if (fresh.status == LoadStatus::NotRegistry) {
        m_cachedTop.reset();
        m_cachedStamp = fresh.stamp;
        return ERROR_BADDB;
    }
    if (fresh.status == LoadStatus::IoError) {
        return ERROR_REGISTRY_IO_FAILED;
    }
    bool changed = false;
    const LONG result = change(*fresh.top, changed);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (changed) {
        const std::string text = RegFileFormat::Serialize(*fresh.top);
        // Never write a file that this store would refuse to read back.
        if (text.size() > kMaxRegFileSize || !WriteFile(text)) {
            return ERROR_REGISTRY_IO_FAILED;
        }
        // Still under the lock, so the file is the one just written.
        const std::optional<FileStamp> stamp = StatFile(m_path);
        if (!stamp) {
            m_cachedStamp.reset();
            m_cachedTop.reset();
            return ERROR_SUCCESS;
        }
        fresh.stamp = *stamp;
    }
    m_cachedStamp = fresh.stamp;
    m_cachedTop = std::move(fresh.top);
    return ERROR_SUCCESS;
}

bool RegistryStore::WriteFile(const std::string& text) const {
    std::string tempPath = m_path + ".XXXXXX";
    FileDescriptor fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        return false;
    }
    const bool written = WriteAll(fd.Get(), text) && ::fchmod(fd.Get(), 0644) == 0 &&
                         ::fsync(fd.Get()) == 0 && fd.Close() &&
                         ::rename(tempPath.c_str(), m_path.c_str()) == 0;
    if (!written) {
        ::unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(ParentFolder(m_path));
    return true;
}

} // namespace kov
