// The file error of CFile: a cause code, the system's error number and the file's name.
#pragma once

#include "framework/CException.h"
#include "windef.h"

#include <string>

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)

public:
    enum {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr);

    // The cause that a Unix error number stands for.
    static int ErrnoToCause(int error);

    int m_cause;
    LONG m_lOsError;
    std::string m_strFileName;
};

// Raises a file error (thrown as a pointer; the catcher calls Delete()).
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCSTR fileName = nullptr);
