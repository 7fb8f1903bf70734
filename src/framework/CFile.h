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
    static constexpr int hFileNull = -1;

    CFile() = default;
    // Closes the file if it is still open; errors are not reported here.
    ~CFile() override;

    // Opens the file for reading. FALSE on failure, with the cause in *error when given.
    BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // The file's length in bytes; raises a file error on failure.
    std::uint64_t GetLength() const;
    // Reads up to count bytes; fewer only at the end of the file. Raises a file error on failure.
    UINT Read(void* buffer, UINT count);
    // Raises a file error when the system reports one; the file is closed in any case.
    void Close();
    // Closes without reporting errors, for cleaning up after one.
    void Abort();

    bool IsOpen() const { return m_hFile != hFileNull; }
    const std::string& GetFilePath() const { return m_strFileName; }

    int m_hFile = hFileNull;

private:
    std::string m_strFileName;
};
