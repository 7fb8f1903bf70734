// CreateFileA, ReadFile and CloseHandle: reading files named by DOS paths.
#include "platform/drives/DriveClassifier.h"
#include "platform/drives/DriveTable.h"
#include "platform/files/FileHandleTable.h"
#include "platform/files/PathResolver.h"
#include "platform/files/RegularFile.h"
#include "winbase.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

using kov::DriveClassifier;
using kov::DriveTable;

// A CD-ROM drive without its medium is "not ready", as on Windows.
DWORD ErrorForMissingFile(const std::string& dosPath) {
    const std::optional<kov::DriveMapping> drive = DriveTable::Lookup(dosPath[0]);
    const DriveClassifier classifier;
    if (drive && classifier.IsCdrom(*drive) && !classifier.IsReady(*drive)) {
        return ERROR_NOT_READY;
    }
    return ERROR_FILE_NOT_FOUND;
}

// ENOENT needs the path as well, because a missing file and a missing medium give different
// errors.
DWORD ErrorFromErrno(int error, const std::string& dosPath) {
    switch (error) {
    case ENOENT:
        return ErrorForMissingFile(dosPath);
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES: // also what is not a regular file: a FIFO, a device
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOMEDIUM:
        return ERROR_NOT_READY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Lets a failing CreateFileA set the error and return the invalid handle in one statement.
HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// The folder that would hold the file must exist for a missing file to be "file not found".
bool ParentFolderExists(const std::string& unixPath) {
    const std::size_t slash = unixPath.find_last_of('/');
    // A path without a slash has no folder to check and passes. For "/x" the folder is "/", since
    // the text before the slash would be empty.
    return slash == std::string::npos ||
           DriveClassifier::IsFolder(slash == 0 ? "/" : unixPath.substr(0, slash));
}

} // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
    // Opens existing files for reading only: any access bit besides GENERIC_READ is refused, while
    // an access of 0 is accepted. The share mode, security attributes and template handle are
    // ignored.
    if (fileName == nullptr || (desiredAccess & ~GENERIC_READ) != 0 ||
        creationDisposition != OPEN_EXISTING) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const std::optional<kov::PathResolver::Resolved> path = kov::PathResolver::Resolve(fileName);
    if (!path) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    bool directory = false;
    int fd = kov::RegularFile::OpenForReading(path->unixPath);
    // A folder opens only when the caller passes FILE_FLAG_BACKUP_SEMANTICS. Without the flag,
    // EISDIR stays in errno and becomes "access denied" below.
    if (fd < 0 && errno == EISDIR && (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0) {
        // O_DIRECTORY refuses whatever took the folder's place meanwhile, so this cannot block.
        directory = true;
        fd = open(path->unixPath.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    }
    if (fd < 0) {
        // Saved at once, because the folder check below makes calls that may change errno.
        const int error = errno;
        if (error == ENOENT && !ParentFolderExists(path->unixPath)) {
            // An absent medium takes precedence over the missing folder, since without the disc
            // its folders cannot be found either.
            return Fail(ErrorForMissingFile(path->dosPath) == ERROR_NOT_READY
                            ? ERROR_NOT_READY
                            : ERROR_PATH_NOT_FOUND);
        }
        return Fail(ErrorFromErrno(error, path->dosPath));
    }
    // Clears an error left by an earlier call, so a caller that looks at the last error after
    // success finds none.
    SetLastError(ERROR_SUCCESS);
    return kov::FileHandleTable::Add(std::make_shared<kov::OpenFile>(fd, directory));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead,
              LPOVERLAPPED overlapped) {
    if (numberOfBytesRead != nullptr) {
        *numberOfBytesRead = 0;
    }
    // Holding the shared pointer keeps the descriptor open for the whole read, even if another
    // thread closes the handle. The byte count was zeroed before this, so a call that fails here
    // reports 0 bytes.
    const std::shared_ptr<kov::OpenFile> open = kov::FileHandleTable::Find(file);
    if (!open) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The count is required, and overlapped reads are refused. A null buffer is accepted only for
    // a read of 0 bytes.
    if (overlapped != nullptr || numberOfBytesRead == nullptr ||
        (buffer == nullptr && numberOfBytesToRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A folder handle is valid and can be closed, but it has no bytes to read.
    if (open->IsDirectory()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    auto* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    // A file read stops short only at its end, as on Windows.
    while (total < numberOfBytesToRead) {
        // One read may return less than asked: for 100 bytes it may give 60, and the next pass
        // asks for the other 40 at offset 60.
        const ssize_t got = read(open->Descriptor(), bytes + total, numberOfBytesToRead - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Bytes that arrived before the error are still counted for the caller, although the call
        // fails.
        if (got < 0) {
            *numberOfBytesRead = total;
            SetLastError(errno == ENOMEDIUM ? ERROR_NOT_READY : ERROR_READ_FAULT);
            return FALSE;
        }
        // The end of the file is not an error: the call returns TRUE with a smaller count, which
        // is 0 when the read starts at the end.
        if (got == 0) {
            break;
        }
        total += static_cast<DWORD>(got);
    }
    *numberOfBytesRead = total;
    return TRUE;
}

// Handles are looked up in the file table alone, so a value that Add did not give out, or one
// already closed, fails.
BOOL CloseHandle(HANDLE object) {
    if (!kov::FileHandleTable::Close(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
