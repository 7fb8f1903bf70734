/*
 * Finds the module state in effect on the calling thread and reads or changes its handles.
 */
#include "framework/CModuleState.h"

#include "winbase.h"

namespace {

CModuleState& ProgramState() {
    // Built on first use, so it is ready even for callers that run during static initialization.
    static CModuleState state(::GetModuleHandleA(nullptr));
    return state;
}

thread_local CModuleState* current = nullptr; // null: the program's

} // namespace

CModuleState* CModuleState::MakeCurrent(CModuleState* state) {
    // The result may be null; passing it back later restores the program's state.
    CModuleState* previous = current;
    current = state;
    return previous;
}

CModuleState* AfxGetModuleState() {
    return current != nullptr ? current : &ProgramState();
}

HINSTANCE AfxGetInstanceHandle() {
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE resources) {
    AfxGetModuleState()->m_hCurrentResourceHandle = resources;
}
