// A type library served from a module's table (kov/TypeLibTable.h).
#pragma once

#include "kov/ComObject.h"
#include "kov/TypeLibTable.h"

namespace kov {

class TableTypeLib : public ComObject<ITypeLib> {
public:
    // module, when not null, is freed with the last reference.
    TableTypeLib(const TypeLibTable& table, HMODULE module);

    UINT GetTypeInfoCount() override;
    HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override;
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) override;
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTInfo) override;
    HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) override;
    HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                             DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override;
    void ReleaseTLibAttr(TLIBATTR* pTLibAttr) override;

    // Fills each out-pointer given with a new string (null text gives a null string).
    static HRESULT Document(const char* name, const char* doc, const char* helpFile,
                            BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                            BSTR* pBstrHelpFile);

private:
    ~TableTypeLib() override;
    void* FindInterface(REFIID riid) override;

    const TypeLibTable& m_table;
    HMODULE m_module;
};

} // namespace kov
