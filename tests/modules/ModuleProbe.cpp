#include "ModuleProbe.h"

#include "winbase.h"

namespace {

ProbeAttach attachAnswer = ProbeAttach::Succeed;

} // namespace

std::vector<ProbeCall>& ProbeCalls() {
    static std::vector<ProbeCall> calls;
    return calls;
}

void ProbeSetAttach(ProbeAttach answer) {
    attachAnswer = answer;
}

ProbeAttach ProbeAttachAnswer() {
    return attachAnswer;
}

void ProbeReset() {
    ProbeCalls().clear();
    attachAnswer = ProbeAttach::Succeed;
}

// The probe's own entry point: a module that needs the probe but has no DllMain must not have
// this one called in its place.
extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    ProbeCalls().push_back(ProbeCall{module, reason, reserved, false});
    return TRUE;
}
