// Makes a module's state the one in effect on this thread for the life of the scope, and puts
// the previous one back after it (also when the scope is left by an exception). Every entry into
// a component (its interface methods, its window procedures) opens one, so that its strings
// come from its own resources whoever called it.
#pragma once

#include "framework/CModuleState.h"

class CModuleStateScope {
public:
    explicit CModuleStateScope(CModuleState* state)
        : m_previous(CModuleState::MakeCurrent(state)) {}
    ~CModuleStateScope() { CModuleState::MakeCurrent(m_previous); }

    CModuleStateScope(const CModuleStateScope&) = delete;
    CModuleStateScope& operator=(const CModuleStateScope&) = delete;

private:
    CModuleState* m_previous;
};

#define AFX_MANAGE_STATE(state) CModuleStateScope afxModuleStateScope_(state)
