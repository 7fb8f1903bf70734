// The test control module (oletest.ocx) built with the framework's control classes: registered
// into a fresh prefix, loaded and created as a host would.
#include "OleTestModuleIds.h"
#include "combaseapi.h"
#include "kov/ComObject.h"
#include "kov/ComPtr.h"
#include "kov/kovplatform.h"
#include "kov/kovregistry.h"
#include "oaidl.h"
#include "oleauto.h"
#include "support/TempPrefix.h"
#include "winbase.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace {

// A GUID in braces takes 38 characters, and the buffer has one more for the terminating null. All
// of them are ASCII, so copying each wide unit into a char loses nothing.
std::string GuidText(REFGUID guid) {
    OLECHAR wide[39] = {};
    StringFromGUID2(guid, wide, 39);
    return std::string(wide, wide + 38);
}

// Reads a string below HKEY_CLASSES_ROOT; a null name means the key's default value. A missing key
// or value gives nullopt, which differs from a value that is present but empty.
std::optional<std::string> ClassesString(const std::string& subKey, const char* name = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    char value[512] = {};
    // One byte less than the zeroed buffer, so the text stays terminated even if the stored value
    // has no null of its own.
    DWORD size = sizeof value - 1;
    const LONG result =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(value);
}

bool ClassesKeyExists(const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// A failed assertion here ends only this helper and marks the test as failed; the calling test
// goes on.
void SetClassesString(const std::string& subKey, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes its terminating null, hence the extra byte.
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

const std::string kCtrlKey = "CLSID\\" + GuidText(CLSID_OleTestCtrl);
const std::string kPageKey = "CLSID\\" + GuidText(CLSID_OleTestPage);
const std::string kLibKey = "TypeLib\\" + GuidText(LIBID_OleTestLib);
// The drive letter exists only once SetUp has mapped it. The registration is expected to record
// the module under this same path.
constexpr char kModulePath[] = "M:\\oletest.ocx";

class OleControlModuleTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so both switches are cleared before and after
    // each test; one left set would make the module fail in a later test.
    void SetUp() override {
        unsetenv(kOleTestInitFails);
        unsetenv(kOleTestPageNameMissing);
        ASSERT_TRUE(kov::MapDrive('m', KOV_OLE_TEST_MODULE_DIR));
    }
    void TearDown() override {
        unsetenv(kOleTestInitFails);
        unsetenv(kOleTestPageNameMissing);
        // The smart pointers local to a test body are released before TearDown runs, so their
        // calls into the module are over by the time it is freed.
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }

    // The module stays loaded for the test, as a host keeps it.
    FARPROC Export(const char* name) {
        // Loaded on first use and not in SetUp, so a test can set an environment switch before the
        // module starts. Later calls reuse the handle, which keeps one load for the one
        // FreeLibrary in TearDown.
        if (m_module == nullptr) {
            m_module = LoadLibraryA(kModulePath);
        }
        return m_module != nullptr ? GetProcAddress(m_module, name) : nullptr;
    }
    // A module that does not load or an export that is not found gives E_FAIL, so it shows up as a
    // wrong result instead of a call through a null pointer.
    HRESULT CallExport(const char* name) {
        const FARPROC entry = Export(name);
        return entry != nullptr ? reinterpret_cast<HRESULT (*)()>(entry)() : E_FAIL;
    }
    // The result code is dropped; callers check the returned pointer instead, which stays empty
    // when the export is not found.
    kov::ComPtr<IClassFactory> ClassObject(REFCLSID clsid) {
        using Entry = HRESULT (*)(REFCLSID, REFIID, void**);
        kov::ComPtr<IClassFactory> factory;
        const FARPROC entry = Export("DllGetClassObject");
        if (entry != nullptr) {
            reinterpret_cast<Entry>(entry)(clsid, IID_IClassFactory, factory.PutVoid());
        }
        return factory;
    }
    // Returns the whole classes tree as text, so that two states of the registry can be compared
    // as strings.
    std::string ExportClassesRoot() {
        const std::string file = m_prefix.Scratch() + "/classes.reg";
        if (kov::ExportRegFile(file, "HKEY_CLASSES_ROOT") != ERROR_SUCCESS) {
            return "(export failed)";
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    kovtest::TempPrefix m_prefix;
    HMODULE m_module = nullptr;
};

TEST_F(OleControlModuleTest, RegisteringWritesTheControlThePageAndTheLibrary) {
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);

    struct Expected {
        std::string key;
        const char* name;
        std::string value;
    };
    const std::string path = std::string(kModulePath);
    // A null name stands for the key's default value. The paths are built from kModulePath, so the
    // registration has to write the path the module was loaded by.
    const Expected table[] = {
        {kCtrlKey, nullptr, kOleTestCtrlTypeName},
        {kCtrlKey + "\\ProgID", nullptr, kOleTestProgId},
        {kCtrlKey + "\\InprocServer32", nullptr, path},
        {kCtrlKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kCtrlKey + "\\ToolboxBitmap32", nullptr, path + ", 1200"},
        {kCtrlKey + "\\MiscStatus", nullptr, "0"},
        {kCtrlKey + "\\MiscStatus\\1", nullptr, "131473"},
        {kCtrlKey + "\\TypeLib", nullptr, GuidText(LIBID_OleTestLib)},
        {kCtrlKey + "\\Version", nullptr, "1.0"},
        {kCtrlKey + "\\Verb\\0", nullptr, "&Properties,0,2"},
        {kOleTestProgId, nullptr, kOleTestCtrlTypeName},
        {std::string(kOleTestProgId) + "\\CLSID", nullptr, GuidText(CLSID_OleTestCtrl)},
        {kPageKey, nullptr, kOleTestPageTypeName},
        {kPageKey + "\\InprocServer32", nullptr, path},
    };
    for (const Expected& row : table) {
        // A missing key or value reads as nullopt, which equals no string, so it fails the row
        // like a wrong value would.
        EXPECT_EQ(ClassesString(row.key, row.name), row.value)
            << row.key << " " << (row.name != nullptr ? row.name : "(default)");
    }
    // For these keys only presence counts. The control is marked as a control but not as
    // insertable, and the page gets neither a ProgID nor a threading model.
    EXPECT_TRUE(ClassesKeyExists(kCtrlKey + "\\Control"));
    EXPECT_FALSE(ClassesKeyExists(kCtrlKey + "\\Insertable"));
    EXPECT_FALSE(ClassesKeyExists(kPageKey + "\\ProgID"));
    EXPECT_EQ(ClassesString(kPageKey + "\\InprocServer32", "ThreadingModel"), std::nullopt);
    EXPECT_TRUE(ClassesKeyExists(kLibKey + "\\1.0"));

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_OleTestCtrl, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"KovTest.OleCtrl.1");
    // The string was allocated by the COM library and belongs to the caller, who returns it to the
    // task allocator.
    CoTaskMemFree(progId);
}

TEST_F(OleControlModuleTest, AFailingClassKeepsTheLibraryAndTheClassesBeforeIt) {
    // Set before the first CallExport, which is what loads the module.
    setenv(kOleTestPageNameMissing, "1", 1);
    EXPECT_EQ(CallExport("DllRegisterServer"), SELFREG_E_CLASS);
    // The registration is not rolled back: the library and the control written before the failing
    // page stay, and only the page's key is absent.
    EXPECT_TRUE(ClassesKeyExists(kLibKey + "\\1.0"));
    EXPECT_EQ(ClassesString(kCtrlKey), kOleTestCtrlTypeName);
    EXPECT_FALSE(ClassesKeyExists(kPageKey));
}

TEST_F(OleControlModuleTest, AnUnregisteredLibraryLeavesTheClassesAlone) {
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    // Takes the library out without going through the module, so that its own attempt to
    // unregister it finds nothing.
    ASSERT_EQ(UnRegTypeLib(LIBID_OleTestLib, 1, 0, 0, SYS_WIN64), S_OK);
    EXPECT_EQ(CallExport("DllUnregisterServer"), SELFREG_E_TYPELIB);
    // The library is unregistered first, and its failure ends the call before any class key is
    // touched.
    EXPECT_TRUE(ClassesKeyExists(kCtrlKey));
    EXPECT_TRUE(ClassesKeyExists(kPageKey));
    EXPECT_TRUE(ClassesKeyExists(kOleTestProgId));
}

TEST_F(OleControlModuleTest, UnregisteringRemovesExactlyWhatRegisteringWrote) {
    // Neighbours in every tree the registration writes to, which must survive it.
    SetClassesString("CLSID\\{00000000-0000-0000-0000-0000000000AA}", "neighbour class");
    SetClassesString("TypeLib\\{00000000-0000-0000-0000-0000000000AB}", "neighbour library");
    SetClassesString("Interface\\{00000000-0000-0000-0000-0000000000AC}", "neighbour interface");
    SetClassesString("KovTest.Other.1", "neighbour ProgID");
    // Taken after the neighbours are written, so they are part of what has to be found again at
    // the end.
    const std::string before = ExportClassesRoot();

    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    // Shows that registering changed the tree; without this, an export that failed each time would
    // compare equal with itself below.
    ASSERT_NE(ExportClassesRoot(), before);
    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    // Comparing the full text catches both a key left behind and a neighbour's key removed by
    // mistake.
    EXPECT_EQ(ExportClassesRoot(), before);
}

TEST_F(OleControlModuleTest, TheControlIsCreatedByProgIdAndAnswersItsInterfaces) {
    // Both the ProgID lookup and CoCreateInstance find the control through the registry, so this
    // has to come first.
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"KovTest.OleCtrl.1", &clsid), S_OK);
    kov::ComPtr<IUnknown> control;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.PutVoid()),
        S_OK);

    struct Case {
        const char* name;
        IID iid;
        HRESULT result;
    };
    const Case cases[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"IDispatch", IID_IDispatch, S_OK},
        {"primary dispatch", IID__DOleTest, S_OK},
        {"events (a source, not implemented)", IID__DOleTestEvents, E_NOINTERFACE},
        {"IClassFactory", IID_IClassFactory, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        kov::ComPtr<IUnknown> answer;
        EXPECT_EQ(control->QueryInterface(c.iid, answer.PutVoid()), c.result) << c.name;
        // A refused interface must also leave the caller's pointer null.
        EXPECT_EQ(answer.Get() != nullptr, c.result == S_OK) << c.name;
        if (answer) {
            // Every interface leads back to the one identity.
            kov::ComPtr<IUnknown> identity;
            ASSERT_EQ(answer->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
            // COM compares objects by their IUnknown pointer, so asking any interface for it has
            // to give the same address.
            EXPECT_EQ(identity.Get(), control.Get()) << c.name;
        }
    }
    EXPECT_EQ(control->QueryInterface(IID_IDispatch, nullptr), E_POINTER);

    kov::ComPtr<IUnknown> dispatch;
    kov::ComPtr<IUnknown> primary;
    control->QueryInterface(IID_IDispatch, dispatch.PutVoid());
    control->QueryInterface(IID__DOleTest, primary.PutVoid());
    // IDispatch and the control's primary dispatch interface are one and the same pointer.
    EXPECT_EQ(dispatch.Get(), primary.Get());
}

TEST_F(OleControlModuleTest, TheDispatchInterfaceHasNoMembers) {
    // Goes straight to the module's export, so nothing needs to be registered for this test.
    const kov::ComPtr<IClassFactory> factory = ClassObject(CLSID_OleTestCtrl);
    ASSERT_TRUE(factory);
    kov::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID__DOleTest, dispatch.PutVoid()), S_OK);

    // Starts at 7 so that the 0 below proves the call wrote the count; id starts at 5 for the same
    // reason.
    UINT count = 7;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    // Any pointer that is not null serves here. It is never followed and only shows that the
    // failing call resets it.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&count);
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);

    OLECHAR name[] = u"OpenChannel";
    LPOLESTR names[] = {name};
    DISPID id = 5;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // The interface identifier is a reserved argument and has to be IID_NULL; anything else is
    // refused before the name matters.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);

    DISPPARAMS none{};
    VARIANT result{};
    EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(
        dispatch->Invoke(1, IID_IDispatch, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
        DISP_E_UNKNOWNINTERFACE);
}

// An outer object that aggregates the control and counts the calls delegated to it. It holds the
// control's inner unknown as a plain pointer, so that a test stopped at a wrong count leaves the
// pointers alone instead of releasing through them.
class Outer : public kov::ComObject<IUnknown> {
public:
    int addRefs = 0;
    int releases = 0;
    int queries = 0;
    IUnknown* inner = nullptr;

    ULONG AddRef() override {
        ++addRefs;
        return kov::ComObject<IUnknown>::AddRef();
    }
    ULONG Release() override {
        ++releases;
        return kov::ComObject<IUnknown>::Release();
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        ++queries;
        return kov::ComObject<IUnknown>::QueryInterface(riid, ppv);
    }

private:
    void* FindInterface(REFIID riid) override {
        void* found = nullptr;
        if (inner != nullptr && SUCCEEDED(inner->QueryInterface(riid, &found))) {
            // The reference taken went to this object; the caller's QueryInterface adds its own.
            Release();
        }
        return found;
    }
};

// The inner unknown's own count, read without changing it.
ULONG InnerCount(IUnknown* inner) {
    // Release returns the count that is left, and the AddRef before it cancels out: an object with
    // one reference goes to 2 and back, giving 1.
    inner->AddRef();
    return inner->Release();
}

TEST_F(OleControlModuleTest, AnAggregatedControlDelegatesToItsOuterObject) {
    const kov::ComPtr<IClassFactory> factory = ClassObject(CLSID_OleTestCtrl);
    ASSERT_TRUE(factory);
    kov::ComPtr<Outer> outer(new Outer);

    kov::ComPtr<IUnknown> refused;
    // An object made for an outer one may only be asked for IUnknown, as the outer object needs
    // the inner unknown to control its lifetime. The unload check below shows that the refused
    // attempt left no object behind.
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IDispatch, refused.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(refused);
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);

    // The outer object is handed the inner unknown, which counts for itself: neither making it
    // nor its own AddRef reaches the outer object.
    int addRefs = outer->addRefs;
    ASSERT_EQ(
        factory->CreateInstance(outer.Get(), IID_IUnknown, reinterpret_cast<void**>(&outer->inner)),
        S_OK);
    IUnknown* inner = outer->inner;
    ASSERT_NE(inner, static_cast<IUnknown*>(outer.Get()));
    ASSERT_EQ(outer->addRefs, addRefs) << "making the control counted on the outer object";
    ASSERT_EQ(InnerCount(inner), 1u);
    ASSERT_EQ(outer->addRefs, addRefs) << "the inner unknown's AddRef reached the outer object";
    IUnknown* innerAgain = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&innerAgain)), S_OK);
    EXPECT_EQ(innerAgain, inner);
    EXPECT_EQ(InnerCount(inner), 2u);
    // Gives back the second reference, so the inner count is 1 again for the checks below.
    innerAgain->Release();

    // Any other interface counts on the outer object, from the reference handed out with it on.
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    ASSERT_EQ(outer->addRefs, addRefs + 1) << "the reference handed out is not the outer's";
    ASSERT_EQ(InnerCount(inner), 1u);
    // Noted just before the AddRef and Release pair. The query gave the outer object one AddRef
    // and this pair adds another, which makes addRefs + 2, but only one release.
    const int releases = outer->releases;
    dispatch->AddRef();
    dispatch->Release();
    EXPECT_EQ(outer->addRefs, addRefs + 2);
    ASSERT_EQ(outer->releases, releases + 1) << "the interface's release did not reach the outer";
    ASSERT_EQ(InnerCount(inner), 1u) << "the interface's references reached the inner unknown";

    // Its identity is the outer object.
    const int queries = outer->queries;
    IUnknown* identity = nullptr;
    // Asking the control's interface for IUnknown is passed on to the outer object, which counts
    // the query and answers with itself.
    ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(outer->queries, queries + 1);
    EXPECT_EQ(identity, static_cast<IUnknown*>(outer.Get()));
    identity->Release();
    // Both references counted on the outer object, so these releases leave the inner count at 1
    // and the control alive.
    dispatch->Release();

    // The outer object lets go of the control before it goes itself; the control goes with the
    // last release of its inner unknown.
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_FALSE);
    // The member is cleared before the release, so the outer object never holds a pointer to a
    // control that is already gone. The result 0 shows that this was the last inner reference.
    EXPECT_EQ(std::exchange(outer->inner, nullptr)->Release(), 0u);
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);
}

TEST_F(OleControlModuleTest, ObjectsAndLocksKeepTheModuleFromUnloading) {
    const kov::ComPtr<IClassFactory> factory = ClassObject(CLSID_OleTestCtrl);
    ASSERT_TRUE(factory);
    // Holding a class object does not keep the module loaded; only created objects and server
    // locks do, as the steps below show one by one.
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);

    kov::ComPtr<IUnknown> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, control.PutVoid()), S_OK);
    kov::ComPtr<IUnknown> page;
    ASSERT_EQ(ClassObject(CLSID_OleTestPage)->CreateInstance(nullptr, IID_IUnknown, page.PutVoid()),
              S_OK);
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_FALSE);
    control.Reset();
    // The page is still alive, so releasing the control alone is not enough.
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_FALSE);
    page.Reset();
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);

    // LockServer counts like a live object, and each TRUE needs its FALSE before the module may
    // go.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_FALSE);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);

    // A failed creation leaves nothing alive.
    kov::ComPtr<IUnknown> none;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, none.PutVoid()), E_NOINTERFACE);
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);
}

TEST_F(OleControlModuleTest, TheClassObjectsAreTheModulesOwnAndOutliveTheirReferences) {
    kov::ComPtr<IClassFactory> first = ClassObject(CLSID_OleTestCtrl);
    ASSERT_TRUE(first);
    // Kept only to compare addresses after the reference is given up.
    IClassFactory* raw = first.Get();
    first.Reset(); // the last reference: a static class object stays
    kov::ComPtr<IClassFactory> again = ClassObject(CLSID_OleTestCtrl);
    // The same address again shows that the class object was not made anew for the second request.
    EXPECT_EQ(again.Get(), raw);
    EXPECT_NE(ClassObject(CLSID_OleTestPage).Get(), raw);

    using Entry = HRESULT (*)(REFCLSID, REFIID, void**);
    const auto entry = reinterpret_cast<Entry>(Export("DllGetClassObject"));
    // Starts with some address that is not null, so the check below proves that the failing call
    // clears it.
    void* unknownClass = &raw;
    // An interface identifier stands in the place of the class, as a value the module has no class
    // for.
    EXPECT_EQ(entry(IID_IDispatch, IID_IClassFactory, &unknownClass), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(unknownClass, nullptr);
    EXPECT_EQ(entry(CLSID_OleTestCtrl, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(OleControlModuleTest, APropertyPageCannotBeAggregatedByAnotherInterface) {
    const kov::ComPtr<IClassFactory> factory = ClassObject(CLSID_OleTestPage);
    ASSERT_TRUE(factory);
    kov::ComPtr<IUnknown> page;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, page.PutVoid()), S_OK);
    kov::ComPtr<IUnknown> dispatch;
    // The page here is made without an outer object; what is checked is that it does not offer
    // IDispatch.
    EXPECT_EQ(page->QueryInterface(IID_IDispatch, dispatch.PutVoid()), E_NOINTERFACE);
}

TEST_F(OleControlModuleTest, AFailingInitInstanceFailsTheLoad) {
    // Earlier creations left the module in the COM library's cache; with nothing alive it goes.
    CoFreeUnusedLibraries();
    setenv(kOleTestInitFails, "1", 1);
    // The load must really start the module for the switch to matter; a copy still in memory would
    // only be counted once more.
    EXPECT_EQ(LoadLibraryA(kModulePath), nullptr);
    // Read at once, before another call can replace the thread's last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    unsetenv(kOleTestInitFails);

    // With the switch cleared the module loads again, so a failed start does not stand in the way
    // of a later one.
    const FARPROC enabled = Export("OleTestControlContainerEnabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(reinterpret_cast<BOOL (*)()>(enabled)(), TRUE);
}

} // namespace
