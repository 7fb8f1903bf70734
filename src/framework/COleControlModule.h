// The module object of a component: one static object per module, whose InitInstance runs when
// the module is attached to the process and whose ExitInstance runs when it is detached. The
// module's exported DllMain hands its calls to AfxDllMain, so a FALSE from InitInstance makes
// the loading of the module fail.
#pragma once

#include "framework/CCmdTarget.h"
#include "framework/CModuleState.h"
#include "windef.h"

#include <string>

class COleControlModule : public CCmdTarget {
    DECLARE_DYNAMIC(COleControlModule)

public:
    // Becomes the module object of the module the constructing code is built into.
    explicit COleControlModule(LPCSTR appName = nullptr)
        : COleControlModule(AfxGetStaticModuleState(), appName) {}
    COleControlModule(CModuleState* module, LPCSTR appName);
    ~COleControlModule() override;

    // The base succeeds and does nothing else.
    virtual BOOL InitInstance();
    // Runs only after an InitInstance that succeeded; the base returns 0.
    virtual int ExitInstance();

    // The application's wait cursor: 1 begins one, -1 ends one, 0 shows it again while one is
    // begun (after a dialog or a message box changed the cursor). Nested begins count.
    virtual void DoWaitCursor(int nCode);

    CModuleState* GetModuleState() const { return m_module; }

    HINSTANCE m_hInstance = nullptr;
    std::string m_strAppName;

    // The work of a module's DllMain for that module's state: on attach it sets the module's
    // instance and resource handle and runs InitInstance with the module's state current; on
    // detach ExitInstance, and the module's type library caches let go of their libraries.
    // Other reasons succeed.
    static BOOL RunDllMain(CModuleState* module, HINSTANCE instance, DWORD reason);

private:
    CModuleState* m_module;
    bool m_bInitialized = false;
};

// What a component module's exported DllMain returns.
inline BOOL AfxDllMain(HINSTANCE instance, DWORD reason) {
    return COleControlModule::RunDllMain(AfxGetStaticModuleState(), instance, reason);
}

// The module object of the current module state, or null.
COleControlModule* AfxGetApp();

// Lets the windows of the current module hold controls (a web browser control, for one).
void AfxEnableControlContainer();
bool AfxIsControlContainerEnabled();
