// A module without a DllMain that needs a library which has one (the probe).
#include "ModuleProbe.h"

extern "C" int NeedsProbeAnswer() {
    return static_cast<int>(ProbeCalls().size());
}
