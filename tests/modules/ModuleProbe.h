// What the test modules' DllMain saw, for the tests that load them.
#pragma once

#include "windef.h"

#include <vector>

struct ProbeCall {
    HINSTANCE module;
    DWORD reason;
    LPVOID reserved;
    bool foundOwnExport; // GetProcAddress on itself worked inside DllMain
};

std::vector<ProbeCall>& ProbeCalls();

// How the next DllMain(DLL_PROCESS_ATTACH) of a test module answers.
enum class ProbeAttach { Succeed, Fail, Throw };
void ProbeSetAttach(ProbeAttach answer);
ProbeAttach ProbeAttachAnswer();

// Resets the calls and the answer.
void ProbeReset();
