/*
 * Answers type library queries from a constant table and, when given one, owns the module in which
 * that table lies. CreateTypeLibFromTable makes the library with one reference for the caller, and
 * GetTypeInfo makes a new description object per call that holds a reference back to the library.
 * The module is therefore freed only after the library and all its descriptions have been
 * released. Attributes are heap copies to be returned through ReleaseTLibAttr.
 */
#include "platform/com/TableTypeLib.h"

#include "platform/com/TableTypeInfo.h"
#include "platform/com/WideText.h"
#include "winbase.h"

#include <new>

namespace kov {

namespace {

// Null text stays a null string, so a caller cannot tell a text the table lacks from a failed
// allocation. The length is passed explicitly, and the caller owns the result.
BSTR NewString(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::u16string wide = WideText::ToWide(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

} // namespace

TableTypeLib::TableTypeLib(const TypeLibTable& table, HMODULE module)
    : m_table(table), m_module(module) {}

TableTypeLib::~TableTypeLib() {
    // The table may lie in this module's memory, so m_table must not be touched once the module is
    // freed.
    if (m_module != nullptr) {
        FreeLibrary(m_module);
    }
}

void* TableTypeLib::FindInterface(REFIID riid) {
    return riid == IID_ITypeLib ? static_cast<ITypeLib*>(this) : nullptr;
}

// A null type array counts as empty whatever typeCount says. The index checks of the other methods
// go through here, which keeps them from reading a null array.
UINT TableTypeLib::GetTypeInfoCount() {
    return m_table.types == nullptr ? 0 : m_table.typeCount;
}

HRESULT TableTypeLib::GetTypeInfo(UINT index, ITypeInfo** ppTInfo) {
    if (ppTInfo == nullptr) {
        return E_INVALIDARG;
    }
    *ppTInfo = nullptr;
    if (index >= GetTypeInfoCount()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // Passing this library lets the description keep it, and with it the table, alive even after
    // the caller releases the library.
    auto* info = new (std::nothrow) TableTypeInfo(this, m_table, index);
    if (info == nullptr) {
        return E_OUTOFMEMORY;
    }
    // The one reference that the caller receives and must release.
    info->AddRef();
    *ppTInfo = info;
    return S_OK;
}

HRESULT TableTypeLib::GetTypeInfoType(UINT index, TYPEKIND* pTKind) {
    if (pTKind == nullptr) {
        return E_INVALIDARG;
    }
    if (index >= GetTypeInfoCount()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    *pTKind = m_table.types[index].kind;
    return S_OK;
}

HRESULT TableTypeLib::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTInfo) {
    if (ppTInfo == nullptr) {
        return E_INVALIDARG;
    }
    *ppTInfo = nullptr;
    // A linear search in table order: if two entries shared a GUID, the first would be returned.
    // GetTypeInfo then creates the object and may still fail for lack of memory.
    for (UINT i = 0; i < GetTypeInfoCount(); ++i) {
        if (m_table.types[i].guid == guid) {
            return GetTypeInfo(i, ppTInfo);
        }
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TableTypeLib::GetLibAttr(TLIBATTR** ppTLibAttr) {
    if (ppTLibAttr == nullptr) {
        return E_INVALIDARG;
    }
    *ppTLibAttr =
        new (std::nothrow) TLIBATTR{m_table.libid,        m_table.lcid,         SYS_WIN64,
                                    m_table.majorVersion, m_table.minorVersion, m_table.libFlags};
    return *ppTLibAttr != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TableTypeLib::GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                       DWORD* pdwHelpContext, BSTR* pBstrHelpFile) {
    // Index -1 stands for the library itself, by the convention of ITypeLib; other negative values
    // are refused below.
    if (index == -1) {
        return Document(m_table.name, m_table.helpString, m_table.helpFile, pBstrName,
                        pBstrDocString, pdwHelpContext, pBstrHelpFile);
    }
    if (index < 0 || static_cast<UINT>(index) >= GetTypeInfoCount()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const TypeInfoEntry& entry = m_table.types[index];
    // Table entries have no help file of their own, so the library's is given for each type.
    return Document(entry.name, entry.helpString, m_table.helpFile, pBstrName, pBstrDocString,
                    pdwHelpContext, pBstrHelpFile);
}

void TableTypeLib::ReleaseTLibAttr(TLIBATTR* pTLibAttr) {
    delete pTLibAttr;
}

// Shared by the library and its type descriptions. Null out-pointers are skipped, so callers pay
// only for the strings they ask for, and each string returned is theirs to free with
// SysFreeString.
HRESULT TableTypeLib::Document(const char* name, const char* doc, const char* helpFile,
                               BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                               BSTR* pBstrHelpFile) {
    if (pBstrName != nullptr) {
        *pBstrName = NewString(name);
    }
    if (pBstrDocString != nullptr) {
        *pBstrDocString = NewString(doc);
    }
    // The table's help contexts are not modelled, so this is always 0.
    if (pdwHelpContext != nullptr) {
        *pdwHelpContext = 0;
    }
    if (pBstrHelpFile != nullptr) {
        *pBstrHelpFile = NewString(helpFile);
    }
    return S_OK;
}

// On success the library takes over the module. On failure no library exists to free it, so the
// module remains the caller's responsibility, as LoadTypeLib relies on.
HRESULT CreateTypeLibFromTable(const TypeLibTable& table, HMODULE module, ITypeLib** pptlib) {
    if (pptlib == nullptr) {
        return E_INVALIDARG;
    }
    auto* library = new (std::nothrow) TableTypeLib(table, module);
    *pptlib = library;
    if (library == nullptr) {
        return E_OUTOFMEMORY;
    }
    library->AddRef();
    return S_OK;
}

} // namespace kov
