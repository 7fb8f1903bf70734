/*
 * Ties a module object to its module state and drives it through attach and detach. The
 * constructor stores the object in m_pCurrentWinApp, where RunDllMain and AfxGetApp look for it,
 * so it must exist before the attach call for InitInstance to run. m_bInitialized carries the
 * outcome of InitInstance over to the detach call.
 */
#include "framework/COleControlModule.h"

#include "framework/AfxWaitCursor.h"
#include "framework/CModuleStateScope.h"
#include "winbase.h"

IMPLEMENT_DYNAMIC(COleControlModule, CCmdTarget)

COleControlModule::COleControlModule(CModuleState* module, LPCSTR appName)
    : m_strAppName(appName != nullptr ? appName : ""), m_module(module) {
    m_module->m_pCurrentWinApp = this;
}

COleControlModule::~COleControlModule() {
    // A newer module object may have taken the place; destroying the older one must not unregister
    // it.
    if (m_module->m_pCurrentWinApp == this) {
        m_module->m_pCurrentWinApp = nullptr;
    }
}

BOOL COleControlModule::InitInstance() {
    return TRUE;
}

int COleControlModule::ExitInstance() {
    return 0;
}

void COleControlModule::DoWaitCursor(int nCode) {
    AfxDoWaitCursor(nCode);
}

BOOL COleControlModule::RunDllMain(CModuleState* module, HINSTANCE instance, DWORD reason) {
    COleControlModule* app = module->m_pCurrentWinApp;
    if (reason == DLL_PROCESS_ATTACH) {
        // Set before the null test, so a module without a module object gets its handles too.
        module->m_hCurrentInstanceHandle = instance;
        module->m_hCurrentResourceHandle = instance;
        if (app == nullptr) {
            return TRUE;
        }
        AFX_MANAGE_STATE(module);
        app->m_hInstance = instance;
        app->m_bInitialized = app->InitInstance() != FALSE;
        return app->m_bInitialized ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH && app != nullptr && app->m_bInitialized) {
        AFX_MANAGE_STATE(module);
        // False also after a failed InitInstance, so ExitInstance runs at most once per successful
        // start.
        app->m_bInitialized = false;
        app->ExitInstance();
    }
    if (reason == DLL_PROCESS_DETACH) {
        // A library may come from the module being unloaded: it goes while the module is there.
        for (const std::unique_ptr<CTypeLibCache>& cache : module->m_typeLibCaches) {
            cache->Empty();
        }
    }
    return TRUE;
}

COleControlModule* AfxGetApp() {
    return AfxGetModuleState()->m_pCurrentWinApp;
}

void AfxEnableControlContainer() {
    AfxGetModuleState()->m_bControlContainerEnabled = true;
}

bool AfxIsControlContainerEnabled() {
    return AfxGetModuleState()->m_bControlContainerEnabled;
}
