/*
 * Passes a control's version in the direction fixed when the exchange was made.
 */
#include "framework/CPropExchange.h"

CPropExchange CPropExchange::ForLoading(DWORD storedVersion) {
    return CPropExchange(TRUE, storedVersion);
}

CPropExchange CPropExchange::ForSaving() {
    return CPropExchange(FALSE, 0);
}

BOOL CPropExchange::ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL convert) {
    if (!m_bLoading) {
        m_dwVersion = version;
        return TRUE;
    }
    // Set even when the result is FALSE.
    version = m_dwVersion;
    // Stored 0x00010005 matches default 0x00010000, both having major version 1; 0x00020000 does
    // not.
    const bool sameMajor = (m_dwVersion >> 16) == (defaultVersion >> 16);
    return sameMajor || convert ? TRUE : FALSE;
}
