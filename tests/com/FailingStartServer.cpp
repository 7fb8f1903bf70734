// A server whose start fails: its DllMain refuses the process attach, so the module never
// loads. Its DllGetClassObject answers with a code of its own, which shows if it is reached.
#include "unknwn.h"
#include "winbase.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID, REFIID,
                                                                            void** ppv) {
    *ppv = nullptr;
    return static_cast<HRESULT>(0x8000FFFFu); // E_UNEXPECTED
}
