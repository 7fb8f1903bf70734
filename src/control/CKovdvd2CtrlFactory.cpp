#include "control/CKovdvd2CtrlFactory.h"

#include "control/CKovdvd2Ctrl.h"
#include "control/Kovdvd2Ids.h"
#include "framework/AfxOleRegistration.h"

CKovdvd2CtrlFactory::CKovdvd2CtrlFactory()
    : COleObjectFactory(CLSID_Kovdvd2, RUNTIME_CLASS(CKovdvd2Ctrl), FALSE, kKovdvd2CtrlProgId) {}

BOOL CKovdvd2CtrlFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) {
        return AfxOleUnregisterClass(GetClassID(), GetProgID());
    }
    return AfxOleRegisterControlClass(AfxGetInstanceHandle(), GetClassID(), GetProgID(),
                                      IDS_KOVDVD2, IDB_KOVDVD2, afxRegApartmentThreading,
                                      kKovdvd2MiscStatus, LIBID_KOVDVD2Lib, 1, 0);
}
