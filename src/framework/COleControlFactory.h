// The class object of a control: besides making the control, it gives the answers that belong
// to the control's class rather than to one control (its type name, status bits, toolbox
// picture, type library and its cache, property pages and verbs), and its registration writes
// them.
#pragma once

#include "framework/AfxOleRegistration.h"
#include "framework/COleObjectFactory.h"
#include "framework/CTypeLibCache.h"
#include "oleauto.h"

#include <string>
#include <vector>

class COleControlFactory : public COleObjectFactory {
    DECLARE_DYNAMIC(COleControlFactory)

public:
    using COleObjectFactory::COleObjectFactory;

    // The string resource of the control's user type name: every control has one.
    UINT GetUserTypeNameID() const override = 0;
    // The control's OLEMISC status bits.
    virtual DWORD GetMiscStatus() const = 0;
    // The bitmap resource of the control's toolbox picture.
    virtual UINT GetToolboxBitmapID() const = 0;
    // The afxReg flags of the registration; the base: apartment threading, not insertable.
    virtual int GetRegFlags() const;

    // The type library that describes the control, and its version.
    virtual REFGUID GetTypeLibID() const = 0;
    virtual WORD GetTypeLibMajorVersion() const { return 1; }
    virtual WORD GetTypeLibMinorVersion() const { return 0; }
    // How many type descriptions the control's class has in it: its coclass.
    UINT GetTypeInfoCount() const { return 1; }
    // The registered library (LoadRegTypeLib), so it fails before the library is registered.
    HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) const;
    // The cache of the control's module for that library (AfxGetTypeLibCache), taken with the
    // module's state current whoever asks.
    virtual CTypeLibCache* GetTypeLibCache() = 0;

    // The class IDs of the control's property pages, in the order they are shown.
    virtual const std::vector<CLSID>& GetPropPageIDs() = 0;
    // The control's verbs; the base: AfxPropertiesVerb() alone.
    virtual std::vector<AfxControlVerb> GetVerbs() const;

    // Registers the control with the answers above (AfxOleRegisterControlClass), or removes
    // its class and ProgID.
    BOOL UpdateRegistry(BOOL bRegister) override;
};
