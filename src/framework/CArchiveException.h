// The error of an archive: what went wrong (m_cause) and the name of the archive's file, when it
// has one. Thrown as a pointer; the catcher calls Delete().
#pragma once

#include "framework/CException.h"
#include "windef.h"

#include <string>

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)

public:
    enum {
        none = 0,
        generic = 1,   // the archive was used after it was closed
        readOnly = 2,  // a write to an archive that loads
        endOfFile = 3, // fewer bytes left than a value needs
        writeOnly = 4, // a read from an archive that stores
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };

    explicit CArchiveException(int cause = none, LPCSTR archiveName = nullptr);

    int m_cause;
    std::string m_strFileName;
};

// Raises an archive error (thrown as a pointer; the catcher calls Delete()).
[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR archiveName = nullptr);
