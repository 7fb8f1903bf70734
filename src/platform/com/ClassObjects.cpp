// Objects of in-process servers: CoGetClassObject, CoCreateInstance, CoFreeUnusedLibraries.
#include "combaseapi.h"
#include "kov/ComPtr.h"
#include "platform/com/ClassesRoot.h"
#include "platform/com/GuidText.h"
#include "platform/com/ServerModuleCache.h"
#include "winbase.h"

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

} // namespace

// Goes from the class's InprocServer32 value to a loaded module and asks that module's
// DllGetClassObject for the object. *ppv is null on every failure past the first check.
HRESULT CoGetClassObject(REFCLSID rclsid, CLSCTX dwClsContext, void* /*pvReserved*/, REFIID riid,
                         void** ppv) {
    if (ppv == nullptr) {
        return E_INVALIDARG;
    }
    *ppv = nullptr;
    // Other context bits may be set as well; what counts is that the in-process one is among them.
    if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    const std::optional<std::string> modulePath = kov::ClassesRoot::ReadString(
        "CLSID\\" + kov::GuidText::Format(rclsid) + "\\InprocServer32");
    if (!modulePath || modulePath->empty()) {
        return REGDB_E_CLASSNOTREG;
    }
    DWORD error = 0;
    const HMODULE module = kov::ServerModuleCache::Instance().Load(*modulePath, &error);
    if (module == nullptr) {
        // Wraps the loader's code as an HRESULT, for example 126 as 0x8007007E.
        return HRESULT_FROM_WIN32(error);
    }
    const FARPROC entry = GetProcAddress(module, "DllGetClassObject");
    if (entry == nullptr) {
        // Drops the cache's hold on a module that cannot serve classes; otherwise it would stay
        // loaded at least until a FreeUnused call.
        kov::ServerModuleCache::Instance().Forget(module);
        return CO_E_ERRORINDLL;
    }
    const HRESULT result = reinterpret_cast<GetClassObjectFunction>(entry)(rclsid, riid, ppv);
    if (FAILED(result)) {
        *ppv = nullptr;
    }
    return result;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, CLSCTX dwClsContext, REFIID riid,
                         void** ppv) {
    if (ppv == nullptr) {
        return E_INVALIDARG;
    }
    *ppv = nullptr;
    // The factory is needed for this one call; the smart pointer releases it on each return path,
    // and the created object lives on by itself.
    kov::ComPtr<IClassFactory> factory;
    const HRESULT found =
        CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.PutVoid());
    if (FAILED(found)) {
        return found;
    }
    const HRESULT created = factory->CreateInstance(pUnkOuter, riid, ppv);
    if (FAILED(created)) {
        *ppv = nullptr;
    }
    return created;
}

void CoFreeUnusedLibraries() {
    kov::ServerModuleCache::Instance().FreeUnused();
}
