// The control's class object: it makes CKovdvd2Ctrl objects and gives the control's
// class-level answers, which its registration writes.
#pragma once

#include "framework/COleControlFactory.h"

#include <vector>

class CKovdvd2CtrlFactory : public COleControlFactory {
public:
    CKovdvd2CtrlFactory();

    UINT GetUserTypeNameID() const override;
    DWORD GetMiscStatus() const override;
    UINT GetToolboxBitmapID() const override;
    REFGUID GetTypeLibID() const override;
    CTypeLibCache* GetTypeLibCache() override;
    // The property page alone; the list is made on the first question and kept.
    const std::vector<CLSID>& GetPropPageIDs() override;

private:
    std::vector<CLSID> m_propPageIds;
};
