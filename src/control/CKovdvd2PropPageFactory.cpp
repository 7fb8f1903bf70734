/*
 * Ties the page's class id to CKovdvd2PropPage::Create and routes its registration to the
 * framework's registry functions.
 */
#include "control/CKovdvd2PropPageFactory.h"

#include "control/CKovdvd2PropPage.h"
#include "control/Kovdvd2Ids.h"
#include "framework/AfxOleRegistration.h"

// The page's ProgID names the class object; only the control's ProgID is registered.
CKovdvd2PropPageFactory::CKovdvd2PropPageFactory()
    : COleObjectFactory(CLSID_Kovdvd2PropPage, &CKovdvd2PropPage::Create, FALSE,
                        kKovdvd2PropPageProgId) {}

UINT CKovdvd2PropPageFactory::GetUserTypeNameID() const {
    return IDS_KOVDVD2_PPG;
}

BOOL CKovdvd2PropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) {
        // With a null ProgID only the tree below CLSID is removed, which is all that registration
        // writes for a page.
        return AfxOleUnregisterClass(GetClassID(), nullptr);
    }
    return AfxOleRegisterPropertyPageClass(GetModuleInstance(), GetClassID(), GetUserTypeNameID());
}
