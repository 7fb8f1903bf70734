/*
 * Gives the control's class-level answers from the constants in Kovdvd2Ids.h; the one piece of
 * state is the property page list, which is handed out by reference.
 */
#include "control/CKovdvd2CtrlFactory.h"

#include "control/CKovdvd2Ctrl.h"
#include "control/Kovdvd2Ids.h"
#include "framework/CModuleStateScope.h"

CKovdvd2CtrlFactory::CKovdvd2CtrlFactory()
    : COleControlFactory(CLSID_Kovdvd2, RUNTIME_CLASS(CKovdvd2Ctrl), FALSE, kKovdvd2CtrlProgId) {}

UINT CKovdvd2CtrlFactory::GetUserTypeNameID() const {
    return IDS_KOVDVD2;
}

DWORD CKovdvd2CtrlFactory::GetMiscStatus() const {
    return kKovdvd2MiscStatus;
}

UINT CKovdvd2CtrlFactory::GetToolboxBitmapID() const {
    return IDB_KOVDVD2;
}

REFGUID CKovdvd2CtrlFactory::GetTypeLibID() const {
    return LIBID_KOVDVD2Lib;
}

CTypeLibCache* CKovdvd2CtrlFactory::GetTypeLibCache() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetTypeLibCache(&LIBID_KOVDVD2Lib);
}

const std::vector<CLSID>& CKovdvd2CtrlFactory::GetPropPageIDs() {
    // An empty list means it was not filled yet, so repeated calls never add the page twice.
    if (m_propPageIds.empty()) {
        m_propPageIds.push_back(CLSID_Kovdvd2PropPage);
    }
    return m_propPageIds;
}
