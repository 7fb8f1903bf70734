/*
 * Control hosting is enabled only after the base module has started successfully.
 */
#include "control/CKovdvd2App.h"

BOOL CKovdvd2App::InitInstance() {
    const BOOL result = COleControlModule::InitInstance();
    if (result) {
        AfxEnableControlContainer();
    }
    return result;
}

int CKovdvd2App::ExitInstance() {
    return COleControlModule::ExitInstance();
}
