// What the framework knows of the module that runs: its instance and the module whose string
// table its resources come from (AfxLoadString). Each thread has one state in effect: the
// program's, whose instance and resources are the program itself, unless a CModuleStateScope
// makes another one current (a component's, for the calls that enter it).
#pragma once

#include "framework/CTypeLibCache.h"
#include "windef.h"

#include <atomic>
#include <memory>
#include <vector>

class CModuleStateScope;
class COleControlModule;
class COleObjectFactory;

class CModuleState {
public:
    explicit CModuleState(HINSTANCE instance)
        : m_hCurrentInstanceHandle(instance), m_hCurrentResourceHandle(instance) {}

    CModuleState(const CModuleState&) = delete;
    CModuleState& operator=(const CModuleState&) = delete;

    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;

    // A component module's own parts: its module object, its class objects (in construction
    // order), the count of its live objects and server locks that keeps it loaded, and whether
    // its windows may hold controls.
    COleControlModule* m_pCurrentWinApp = nullptr;
    std::vector<COleObjectFactory*> m_factories;
    std::atomic<long> m_nObjectCount{0};
    bool m_bControlContainerEnabled = false;
    // The module's type library caches, one per library identifier (AfxGetTypeLibCache).
    std::vector<std::unique_ptr<CTypeLibCache>> m_typeLibCaches;

private:
    // Makes the state (null: the program's) current on this thread; returns the one before.
    static CModuleState* MakeCurrent(CModuleState* state);
    friend class CModuleStateScope;
};

// The state in effect on this thread.
CModuleState* AfxGetModuleState();
HINSTANCE AfxGetInstanceHandle();
// The module that string resources are loaded from, in the state in effect.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);

// The state of the module the calling code is built into. A component module defines it once
// with IMPLEMENT_MODULE_STATE() in one of its sources; it is hidden, so each module that is
// loaded keeps its own. Its instance is set when the module is attached (AfxDllMain).
__attribute__((visibility("hidden"))) CModuleState* AfxGetStaticModuleState();

#define IMPLEMENT_MODULE_STATE()                                                                   \
    __attribute__((visibility("hidden"))) CModuleState* AfxGetStaticModuleState() {                \
        static CModuleState state(nullptr);                                                        \
        return &state;                                                                             \
    }
