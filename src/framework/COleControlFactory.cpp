/*
 * Supplies a control class's default registration flags and verbs, looks up its type library and
 * writes or removes its registration. The values come from virtual getters, so a derived factory
 * changes what is registered by overriding them.
 */
#include "framework/COleControlFactory.h"

#include "oleauto.h"

IMPLEMENT_DYNAMIC(COleControlFactory, COleObjectFactory)

int COleControlFactory::GetRegFlags() const {
    return afxRegApartmentThreading;
}

HRESULT COleControlFactory::GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) const {
    return LoadRegTypeLib(GetTypeLibID(), GetTypeLibMajorVersion(), GetTypeLibMinorVersion(), lcid,
                          ppTypeLib);
}

std::vector<AfxControlVerb> COleControlFactory::GetVerbs() const {
    return {AfxPropertiesVerb()};
}

BOOL COleControlFactory::UpdateRegistry(BOOL bRegister) {
    // Removal needs only the class ID and ProgID; the type library's identifier and version are
    // passed only when registering.
    if (!bRegister) {
        return AfxOleUnregisterClass(GetClassID(), GetProgID());
    }
    return AfxOleRegisterControlClass(GetModuleInstance(), GetClassID(), GetProgID(),
                                      GetUserTypeNameID(), GetToolboxBitmapID(), GetRegFlags(),
                                      GetMiscStatus(), GetTypeLibID(), GetTypeLibMajorVersion(),
                                      GetTypeLibMinorVersion());
}
