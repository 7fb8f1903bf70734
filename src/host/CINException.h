// The host's playback exception. The player's methods throw it as a pointer out of the calls
// the channel makes while playing; the channel catches it, hands its error record to the
// player's IHostErrorReport and ends it with Delete().
#pragma once

#include "framework/CException.h"
#include "windef.h"

// What went wrong, as the host describes it to itself.
struct INErrorRecord {
    static constexpr size_t kMessageSize = 256;

    LONG lCode;                   // the host's own error code
    char szMessage[kMessageSize]; // 8-bit text in the code page, zero-terminated
};

class CINException : public CException {
    DECLARE_DYNAMIC(CINException)

public:
    // A message longer than the record holds is cut; null is the empty message.
    CINException(LONG lCode, LPCSTR lpszMessage);
    // Out of line with GetRuntimeClass, so that the class's type information lives once, in
    // libkovhost.so, and a throw from the host matches the catch in the component.
    ~CINException() override;

    INErrorRecord m_error;
};
