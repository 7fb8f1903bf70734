/*
 * Keeps one type library per library identifier in the module state, for the locale last passed to
 * Cache. AfxGetTypeLibCache finds or makes the cache, Cache fills it and Lookup reads it. The
 * cache holds a reference of its own, and Lookup adds another that the caller must release.
 */
#include "framework/CTypeLibCache.h"

#include "framework/CModuleState.h"

#include <memory>

namespace {

bool IsLibrary(ITypeLib* library, REFGUID libid) {
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes)) || attributes == nullptr) {
        return false;
    }
    const bool same = IsEqualGUID(attributes->guid, libid);
    // The library owns the attribute record, so the comparison is made before it is given back.
    library->ReleaseTLibAttr(attributes);
    return same;
}

} // namespace

CTypeLibCache::~CTypeLibCache() {
    Empty();
}

BOOL CTypeLibCache::Lookup(LCID lcid, ITypeLib** ppTypeLib) const {
    if (ppTypeLib == nullptr) {
        return FALSE;
    }
    *ppTypeLib = nullptr;
    if (m_pTypeLib == nullptr || m_lcid != lcid) {
        return FALSE;
    }
    m_pTypeLib->AddRef();
    *ppTypeLib = m_pTypeLib;
    return TRUE;
}

BOOL CTypeLibCache::Cache(LCID lcid, ITypeLib* pTypeLib) {
    // A library with another identifier is refused and the cached one stays.
    if (pTypeLib == nullptr || !IsLibrary(pTypeLib, m_libid)) {
        return FALSE;
    }
    pTypeLib->AddRef(); // before the old one goes: it may be the same library
    Empty();
    m_pTypeLib = pTypeLib;
    m_lcid = lcid;
    return TRUE;
}

void CTypeLibCache::Empty() {
    if (m_pTypeLib != nullptr) {
        ITypeLib* library = m_pTypeLib;
        // Cleared before Release, so code reached from there finds the cache empty.
        m_pTypeLib = nullptr;
        library->Release();
    }
    m_lcid = 0;
}

CTypeLibCache* AfxGetTypeLibCache(const GUID* libid) {
    if (libid == nullptr) {
        return nullptr;
    }
    auto& caches = AfxGetModuleState()->m_typeLibCaches;
    for (const std::unique_ptr<CTypeLibCache>& cache : caches) {
        if (IsEqualGUID(cache->GetLibID(), *libid)) {
            return cache.get();
        }
    }
    // The vector holds pointers to the caches, so an address returned earlier stays valid when it
    // grows.
    caches.push_back(std::make_unique<CTypeLibCache>(*libid));
    return caches.back().get();
}
