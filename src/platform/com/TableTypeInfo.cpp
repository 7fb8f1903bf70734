/*
 * Describes one entry of a type library table, addressed by its index, and reads the table afresh
 * on each call. Attributes are handed out as heap copies that must come back through
 * ReleaseTypeAttr, while strings are made by the library's shared Document helper.
 */
#include "platform/com/TableTypeInfo.h"

#include "platform/com/TableTypeLib.h"

#include <new>

namespace kov {

// The index is not checked here, so the creator must pass one below the type count;
// TableTypeLib::GetTypeInfo does. The table is held by reference and relies on m_library to
// outlive this object.
TableTypeInfo::TableTypeInfo(ITypeLib* library, const TypeLibTable& table, UINT index)
    : m_library(library), m_table(table), m_index(index) {}

void* TableTypeInfo::FindInterface(REFIID riid) {
    return riid == IID_ITypeInfo ? static_cast<ITypeInfo*>(this) : nullptr;
}

HRESULT TableTypeInfo::GetTypeAttr(TYPEATTR** ppTypeAttr) {
    if (ppTypeAttr == nullptr) {
        return E_INVALIDARG;
    }
    const TypeInfoEntry& entry = m_table.types[m_index];
    // Type descriptions of a table carry version 0.0.
    *ppTypeAttr = new (std::nothrow)
        TYPEATTR{entry.guid, m_table.lcid, entry.kind, 0, 0, 0, 0, 0, entry.typeFlags};
    return *ppTypeAttr != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TableTypeInfo::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                        DWORD* pdwHelpContext, BSTR* pBstrHelpFile) {
    // Members are not described, so only the type as a whole can be asked about.
    if (memid != MEMBERID_NIL) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const TypeInfoEntry& entry = m_table.types[m_index];
    return TableTypeLib::Document(entry.name, entry.helpString, m_table.helpFile, pBstrName,
                                  pBstrDocString, pdwHelpContext, pBstrHelpFile);
}

HRESULT TableTypeInfo::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) {
    if (ppTLib == nullptr) {
        return E_INVALIDARG;
    }
    // This reference belongs to the caller, apart from the one this object holds.
    m_library->AddRef();
    *ppTLib = m_library.Get();
    if (pIndex != nullptr) {
        *pIndex = m_index;
    }
    return S_OK;
}

// Pairs with the new in GetTypeAttr; a null pointer is harmless to delete.
void TableTypeInfo::ReleaseTypeAttr(TYPEATTR* pTypeAttr) {
    delete pTypeAttr;
}

} // namespace kov
