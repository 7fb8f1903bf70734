// What the framework knows of the module that runs: its instance and the module whose string
// table its resources come from (AfxLoadString). Each thread has one state in effect: the
// program's, whose instance and resources are the program itself, unless a CModuleStateScope
// makes another one current (a component's, for the calls that enter it).
#pragma once

#include "windef.h"

class CModuleStateScope;

class CModuleState {
public:
    explicit CModuleState(HINSTANCE instance)
        : m_hCurrentInstanceHandle(instance), m_hCurrentResourceHandle(instance) {}

    CModuleState(const CModuleState&) = delete;
    CModuleState& operator=(const CModuleState&) = delete;

    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;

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
