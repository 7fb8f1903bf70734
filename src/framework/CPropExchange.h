// One exchange of a control's persistent properties: loading hands the stored values (here the
// stored version) to the control, saving takes them from it. Only the version is exchanged: the
// controls of this system keep no other property.
#pragma once

#include "windef.h"

class CPropExchange {
public:
    // A loading exchange carries the version that was stored; a saving one starts empty.
    static CPropExchange ForLoading(DWORD storedVersion);
    static CPropExchange ForSaving();

    BOOL IsLoading() const { return m_bLoading; }
    // The version as this exchange holds it: stored (loading) or written (saving, 0 before).
    DWORD GetVersion() const { return m_dwVersion; }

    // Loading: sets version to the stored one. Saving: writes version. A major version (high
    // word) other than that of defaultVersion makes a load report FALSE unless convert is set.
    BOOL ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL convert);

private:
    CPropExchange(BOOL loading, DWORD version) : m_bLoading(loading), m_dwVersion(version) {}

    BOOL m_bLoading;
    DWORD m_dwVersion;
};
