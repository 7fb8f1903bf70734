/*
 * Reads regular files through a Unix descriptor and turns system failures into CFileException
 * causes. Open reports failure through its return value and the optional error object, while
 * reads, writes and seeks throw. They share m_hFile, which is hFileNull until Open succeeds and
 * again after Close or Abort; the system itself keeps the position. The name stays after closing,
 * so later errors still carry it.
 */
#include "framework/CFile.h"
#include "kov/kovplatform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// The error object is optional, so with null the details are dropped and the caller has only the
// return value.
void SetCause(CFileException* error, int cause, LONG osError, const std::string& name) {
    if (error != nullptr) {
        error->m_cause = cause;
        error->m_lOsError = osError;
        error->m_strFileName = name;
    }
}

} // namespace

CFile::~CFile() {
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
    }
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
    // An object that already holds a file keeps it and refuses the second one. A null name is
    // reported as an empty string, because a std::string cannot be built from null.
    if (m_hFile != hFileNull || fileName == nullptr) {
        SetCause(error, CFileException::generic, -1, fileName ? fileName : "");
        return FALSE;
    }
    // Only the low two bits select the access mode: 0x10 passes this test, 0x1 is refused.
    if ((openFlags & 0x3) != modeRead) {
        // Only reading is provided.
        SetCause(error, CFileException::generic, -1, fileName);
        return FALSE;
    }
    const std::optional<std::string> unixPath = kov::ResolveDosFileName(fileName);
    if (!unixPath) {
        SetCause(error, CFileException::badPath, ERROR_PATH_NOT_FOUND, fileName);
        return FALSE;
    }
    // A folder, like a FIFO or a device, is not a file that can be opened (accessDenied).
    const int fd = kov::OpenRegularFile(*unixPath);
    if (fd < 0) {
        // Copied first, because building the string for SetCause may allocate and change errno.
        const int err = errno;
        SetCause(error, CFileException::ErrnoToCause(err), err, fileName);
        return FALSE;
    }
    // Set only on success, so a failed Open leaves the object closed with its earlier name. The
    // name is kept as the caller gave it, not as the resolved Unix path.
    m_hFile = fd;
    m_strFileName = fileName;
    return TRUE;
}

std::uint64_t CFile::GetLength() const {
    struct stat st {};
    if (m_hFile == hFileNull || ::fstat(m_hFile, &st) != 0) {
        AfxThrowFileException(CFileException::invalidFile, errno, m_strFileName.c_str());
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t CFile::GetPosition() const {
    const off_t position = m_hFile == hFileNull ? -1 : ::lseek(m_hFile, 0, SEEK_CUR);
    if (position < 0) {
        ThrowLastError(CFileException::invalidFile);
    }
    return static_cast<std::uint64_t>(position);
}

std::uint64_t CFile::Seek(std::int64_t offset, UINT from) {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName.c_str());
    }
    // from is unsigned, so this one test leaves only 0, 1 and 2. Without it the choice below would
    // treat 3 as end.
    if (from > end) {
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName.c_str());
    }
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
    if (position < 0) {
        // lseek reports a position before the beginning as EINVAL.
        ThrowLastError(errno == EINVAL ? CFileException::badSeek : CFileException::generic);
    }
    return static_cast<std::uint64_t>(position);
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName.c_str());
    }
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    // One read may return less than was asked: for 100 bytes it may give 60, and the next pass
    // asks for the other 40. Only an end of file ends the loop early.
    while (done < count) {
        const ssize_t n = ::read(m_hFile, out + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Bytes from earlier passes are already in the buffer, but the exception loses their
        // count.
        if (n < 0) {
            const int err = errno;
            AfxThrowFileException(CFileException::ErrnoToCause(err), err, m_strFileName.c_str());
        }
        if (n == 0) {
            break;
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName.c_str());
    }
    const auto* in = static_cast<const char*>(buffer);
    UINT done = 0;
    // Short writes are continued like short reads. A count of 0 never enters the loop, so it
    // succeeds on any open file.
    while (done < count) {
        const ssize_t n = ::write(m_hFile, in + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // A descriptor opened for reading answers EBADF: the file refuses the write.
            ThrowLastError(errno == EBADF ? CFileException::accessDenied
                                          : CFileException::ErrnoToCause(errno));
        }
        // A write that makes no progress would repeat forever, so it is raised as a full disk.
        if (n == 0) {
            AfxThrowFileException(CFileException::diskFull, -1, m_strFileName.c_str());
        }
        done += static_cast<UINT>(n);
    }
}

void CFile::Flush() {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName.c_str());
    }
}

void CFile::Close() {
    if (m_hFile == hFileNull) {
        return;
    }
    const int fd = m_hFile;
    // Cleared before closing, because the throw below must not leave a number that the destructor
    // would close again; the system may have given it to another file by then. An interrupted
    // close counts as done.
    m_hFile = hFileNull;
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        AfxThrowFileException(CFileException::ErrnoToCause(err), err, m_strFileName.c_str());
    }
}

void CFile::Abort() {
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

void CFile::ThrowLastError(int cause) const {
    AfxThrowFileException(cause, errno, m_strFileName.c_str());
}
