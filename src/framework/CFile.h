// A file opened by its name (found as the runtime library's fopen finds it: from the current
// drive and directory unless the name gives them), read as bytes. Only regular files open.
#pragma once

#include "framework/CFileException.h"
#include "framework/CObject.h"
#include "windef.h"

#include <cstdint>
#include <string>

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)

public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    // Closes the file if it is still open; errors are not reported here.
    ~CFile() override;

    // Opens the file for reading. FALSE on failure, with the cause in *error when given.
    BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);

    // The operations below are virtual so that a file kept elsewhere (CMemFile) can stand in
    // for a file on disk wherever a CFile is read or written, as archives do.

    // The file's length in bytes; raises a file error on failure.
    virtual std::uint64_t GetLength() const;
    // The position of the next read or write; raises a file error on failure.
    virtual std::uint64_t GetPosition() const;
    // Moves the position by offset from the beginning, the current position or the end and
    // returns the new one. A position before the beginning, or an unknown from, raises badSeek
    // and leaves the position as it was.
    virtual std::uint64_t Seek(std::int64_t offset, UINT from);
    // Reads up to count bytes; fewer only at the end of the file. Raises a file error on failure.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all count bytes or raises a file error. A file opened for reading refuses writes.
    virtual void Write(const void* buffer, UINT count);
    // Hands what is written to the system. Nothing is held back here, so this only checks.
    virtual void Flush();
    // Raises a file error when the system reports one; the file is closed in any case.
    virtual void Close();
    // Closes without reporting errors, for cleaning up after one.
    virtual void Abort();

    bool IsOpen() const { return m_hFile != hFileNull; }
    const std::string& GetFilePath() const { return m_strFileName; }

    int m_hFile = hFileNull;

private:
    [[noreturn]] void ThrowLastError(int fallbackCause) const;

    std::string m_strFileName;
};
