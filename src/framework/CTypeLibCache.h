// One type library kept for a module, so that the module's objects load it once rather than on
// every question about their types. Each module state holds one cache per library identifier
// (AfxGetTypeLibCache); a module's caches let go of their libraries when the module is detached.
#pragma once

#include "oleauto.h"

class CTypeLibCache {
public:
    explicit CTypeLibCache(REFGUID libid) : m_libid(libid) {}
    // Releases the library held.
    ~CTypeLibCache();

    CTypeLibCache(const CTypeLibCache&) = delete;
    CTypeLibCache& operator=(const CTypeLibCache&) = delete;

    // The identifier of the library this cache is for.
    REFGUID GetLibID() const { return m_libid; }

    // The library kept for lcid, with a reference for the caller; FALSE and null when none is
    // kept, or one for another locale.
    BOOL Lookup(LCID lcid, ITypeLib** ppTypeLib) const;
    // Keeps the library (with a reference of its own) as the one for lcid, in place of the one
    // kept before. FALSE, and nothing changes, for a null library or one whose identifier is
    // not this cache's.
    BOOL Cache(LCID lcid, ITypeLib* pTypeLib);
    // Lets go of the library kept, if any.
    void Empty();

private:
    GUID m_libid;
    LCID m_lcid = 0;
    ITypeLib* m_pTypeLib = nullptr;
};

// The current module state's cache for the library libid, made on the first question and the
// same object afterwards; null for a null identifier.
CTypeLibCache* AfxGetTypeLibCache(const GUID* libid);
