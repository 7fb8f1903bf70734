// A tiny in-process server: one class with one interface, one class whose class object
// refuses, and the entry points a server exports. Its objects and locks keep it loaded.
#include "TestServerIds.h"
#include "combaseapi.h"
#include "kov/ComObject.h"
#include "kov/TypeLibTable.h"
#include "oleauto.h"
#include "winbase.h"
#include "winreg.h"

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>

// Built with hidden visibility, as a server module is, so only these entry points are exported
// (and the module can be unloaded: exported inline constants would pin it in memory).
#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Serves one COM class from a module and counts what keeps that module in use. DllGetClassObject
// makes a ThingFactory for either known class id, and its CreateInstance makes a TestThing or
// refuses, depending on the flag given at construction. Objects of both classes raise liveObjects
// when built and lower it when destroyed, LockServer moves serverLocks, and DllCanUnloadNow agrees
// to unloading when both are zero. DllMain has to store the module handle before DllRegisterServer
// asks for the module's path, which goes into the class keys and the type library registration.
HINSTANCE self = nullptr;
std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};

class TestThing : public kov::ComObject<ITestThing> {
public:
    TestThing() { ++liveObjects; }
    int Answer() override { return 42; }

private:
    // Private, so outside code can neither delete a thing nor put one on the stack; its life ends
    // through the reference count.
    ~TestThing() override { --liveObjects; }
    void* FindInterface(REFIID riid) override {
        return riid == IID_ITestThing ? static_cast<ITestThing*>(this) : nullptr;
    }
};

class ThingFactory : public kov::ComObject<IClassFactory> {
public:
    explicit ThingFactory(bool refuses) : m_refuses(refuses) { ++liveObjects; }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        // Tested before aggregation, so the refusing class answers kRefusal even when an outer
        // object is passed.
        if (m_refuses) {
            return kRefusal;
        }
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        auto* thing = new (std::nothrow) TestThing;
        if (thing == nullptr) {
            return E_OUTOFMEMORY;
        }
        // A new object's count starts at zero, so this reference holds it through QueryInterface.
        // On success the count goes 1, 2, 1 and the caller's reference is left; for an unknown
        // riid it goes 1, 0 and the thing is destroyed.
        thing->AddRef();
        const HRESULT result = thing->QueryInterface(riid, ppv);
        thing->Release();
        return result;
    }
    HRESULT LockServer(BOOL lock) override {
        // Each lock needs its unlock: DllCanUnloadNow compares with zero, so a surplus either way
        // keeps the module loaded.
        serverLocks += lock ? 1 : -1;
        return S_OK;
    }

private:
    ~ThingFactory() override { --liveObjects; }
    void* FindInterface(REFIID riid) override {
        return riid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
    }

    bool m_refuses;
};

// The order sets the index of each type: 0 for the dispatch interface, 1 for ITestThing, 2 for the
// coclass. TypeLibTest.cpp relies on it.
const kov::TypeInfoEntry kTypes[] = {
    {TKIND_DISPATCH, IID__DTestThing, "_DTestThing", "Dispatch interface for Test Thing",
     TYPEFLAG_FHIDDEN},
    {TKIND_INTERFACE, IID_ITestThing, "ITestThing", nullptr,
     TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
    {TKIND_COCLASS, CLSID_TestThing, "TestThing", "Test Thing Control",
     TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL},
};

std::string ClassKey(REFCLSID clsid) {
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    // The text form is 38 characters and a terminator, which fills the 39. Copying 38 leaves the
    // terminator out, and narrowing loses nothing because braces, hyphens and hex digits are
    // ASCII.
    return std::string("CLSID\\") + std::string(text, text + 38);
}

// Creates the key if it is missing, then writes one string value. A null name writes the key's
// default value.
bool SetString(const std::string& subKey, const char* name, const std::string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The size counts the terminating null, as REG_SZ data should: "Apartment" is written as 10
    // bytes.
    const LONG result =
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

KOV_TYPELIB_RESOURCE = {LIBID_TestThingLib,
                        1,
                        0,
                        0x409,
                        LIBFLAG_FCONTROL,
                        "TestThingLib",
                        "Test Thing module",
                        "testthing.hlp",
                        kTypes,
                        static_cast<UINT>(std::size(kTypes))};

SERVER_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
    }
    return TRUE;
}

SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (clsid != CLSID_TestThing && clsid != CLSID_RefusingThing) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // Asking for the refusing class still succeeds here; the refusal first shows in
    // CreateInstance.
    auto* factory = new (std::nothrow) ThingFactory(clsid == CLSID_RefusingThing);
    if (factory == nullptr) {
        return E_OUTOFMEMORY;
    }
    factory->AddRef();
    const HRESULT result = factory->QueryInterface(riid, ppv);
    factory->Release();
    return result;
}

SERVER_EXPORT HRESULT DllCanUnloadNow() {
    return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE;
}

SERVER_EXPORT HRESULT DllRegisterServer() {
    // Its presence alone decides, so an empty value makes registration fail too.
    if (std::getenv(kRegisterFailsVariable) != nullptr) {
        return kRegisterFailure;
    }
    char path[260];
    if (GetModuleFileNameA(self, path, sizeof path) == 0) {
        return E_FAIL;
    }
    const std::string thing = ClassKey(CLSID_TestThing);
    // Drops the six characters of "CLSID\" and keeps the braced id, which the ProgID keys point
    // back to.
    const std::string thingId = thing.substr(6);
    // The chain stops at the first write that fails, and the type library is then not registered.
    const bool classes =
        SetString(thing, nullptr, "Kov Test Thing") &&
        SetString(thing + "\\InprocServer32", nullptr, path) &&
        SetString(thing + "\\InprocServer32", "ThreadingModel", "Apartment") &&
        SetString(thing + "\\ProgID", nullptr, kTestThingProgId) &&
        SetString(thing + "\\VersionIndependentProgID", nullptr, kTestThingCurrentProgId) &&
        SetString(kTestThingProgId, nullptr, "Kov Test Thing") &&
        SetString(std::string(kTestThingProgId) + "\\CLSID", nullptr, thingId) &&
        SetString(kTestThingCurrentProgId, nullptr, "Kov Test Thing") &&
        SetString(std::string(kTestThingCurrentProgId) + "\\CurVer", nullptr, kTestThingProgId) &&
        SetString(ClassKey(CLSID_RefusingThing) + "\\InprocServer32", nullptr, path);
    if (!classes) {
        return E_FAIL;
    }
    ITypeLib* library = nullptr;
    const std::u16string widePath = Wide(path);
    HRESULT result = LoadTypeLib(widePath.c_str(), &library);
    if (SUCCEEDED(result)) {
        result = RegisterTypeLib(library, widePath.c_str(), nullptr);
        // Released whether or not the registration worked; the result returned is that of
        // RegisterTypeLib.
        library->Release();
    }
    return result;
}

SERVER_EXPORT HRESULT DllUnregisterServer() {
    // The caller gets this result, but the class and ProgID keys below are deleted whatever it is.
    const HRESULT result = UnRegTypeLib(LIBID_TestThingLib, 1, 0, 0, SYS_WIN64);
    for (const std::string& key :
         {ClassKey(CLSID_TestThing), ClassKey(CLSID_RefusingThing), std::string(kTestThingProgId),
          std::string(kTestThingCurrentProgId)}) {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    }
    return result;
}
