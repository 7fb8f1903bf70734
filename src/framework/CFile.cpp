#include "framework/CFile.h"
#include "kov/kovplatform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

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
    if (m_hFile != hFileNull || fileName == nullptr) {
        SetCause(error, CFileException::generic, -1, fileName ? fileName : "");
        return FALSE;
    }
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
        const int err = errno;
        SetCause(error, CFileException::ErrnoToCause(err), err, fileName);
        return FALSE;
    }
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

UINT CFile::Read(void* buffer, UINT count) {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName.c_str());
    }
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_hFile, out + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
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

void CFile::Close() {
    if (m_hFile == hFileNull) {
        return;
    }
    const int fd = m_hFile;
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
