// One type description of a table type library: what its entry says, nothing of its members.
#pragma once

#include "kov/ComObject.h"
#include "kov/ComPtr.h"
#include "kov/TypeLibTable.h"

namespace kov {

class TableTypeInfo : public ComObject<ITypeInfo> {
public:
    // Keeps the library (and so the table) alive.
    TableTypeInfo(ITypeLib* library, const TypeLibTable& table, UINT index);

    HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                             DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override;
    HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override;

private:
    void* FindInterface(REFIID riid) override;

    ComPtr<ITypeLib> m_library;
    const TypeLibTable& m_table;
    UINT m_index;
};

} // namespace kov
