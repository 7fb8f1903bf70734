// Task memory and the per-thread initialisation count of the COM library.
#include "combaseapi.h"

#include <cstdlib>

void* CoTaskMemAlloc(std::size_t cb) {
    return cb == 0 ? nullptr : std::malloc(cb);
}

void CoTaskMemFree(void* pv) {
    std::free(pv);
}

namespace {
thread_local int initialisations = 0;
} // namespace

HRESULT CoInitialize(void* /*pvReserved*/) {
    return initialisations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (initialisations > 0) {
        --initialisations;
    }
}
