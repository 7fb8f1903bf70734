// A module with a DllMain that reports each call to the probe and answers attach as told.
#include "ModuleProbe.h"
#include "winbase.h"

#include <stdexcept>

extern "C" int WithMainAnswer() {
    return 42;
}

extern "C" BOOL DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    // A module call under the loader's lock must not wait for that lock.
    const bool found = GetProcAddress(self, "WithMainAnswer") != nullptr;
    ProbeCalls().push_back(ProbeCall{self, reason, reserved, found});
    if (reason != DLL_PROCESS_ATTACH) {
        return TRUE;
    }
    switch (ProbeAttachAnswer()) {
    case ProbeAttach::Fail:
        return FALSE;
    case ProbeAttach::Throw:
        throw std::runtime_error("initialisation failed");
    default:
        return TRUE;
    }
}
