/*
 * Builds the exception's error record from a code and an optional message.
 */
#include "host/CINException.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CINException, CException)

CINException::CINException(LONG lCode, LPCSTR lpszMessage) : m_error{lCode, {}} {
    if (lpszMessage != nullptr) {
        // At most 255 bytes are copied into the zeroed 256-byte buffer, so the last byte remains
        // the terminator.
        std::strncpy(m_error.szMessage, lpszMessage, INErrorRecord::kMessageSize - 1);
    }
}

CINException::~CINException() = default;
