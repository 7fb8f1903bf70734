// Objects of in-process servers: found through the class registry, the module loaded once and
// kept while objects live, unloaded by CoFreeUnusedLibraries, and the failures on the way.
#include "ServerFixture.h"
#include "TestServerIds.h"
#include "combaseapi.h"
#include "kov/ComPtr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The bare file name, as IsLoaded expects it; the loader calls use the same file through drive M:.
constexpr char kServer[] = "testserver.dll";

// Each test starts with the server registered but not loaded for any object, and must end with
// every object and lock released, or the check in TearDown fails.
class InprocServer : public kovtest::ServerFixture {
protected:
    // The base must run first: it maps drive M:, from which CallServerExport loads the server.
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_EQ(CallServerExport("DllRegisterServer"), S_OK);
    }
    // Runs after the test body has returned, so the interface pointers held in its local variables
    // are already released and the module can go.
    void TearDown() override {
        CoFreeUnusedLibraries();
        EXPECT_FALSE(IsLoaded(kServer)) << "the last object is gone, so is the module";
    }

    // Uses EXPECT because an ASSERT cannot leave a function that returns a value. After a failure
    // the pointer comes back empty, so callers check it before they use it.
    static kov::ComPtr<ITestThing> Create(REFCLSID clsid) {
        kov::ComPtr<ITestThing> thing;
        EXPECT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing, thing.PutVoid()),
            S_OK);
        return thing;
    }
};

TEST_F(InprocServer, CreatesByClassId) {
    const kov::ComPtr<ITestThing> thing = Create(CLSID_TestThing);
    ASSERT_TRUE(thing);
    EXPECT_EQ(thing->Answer(), 42);
}

TEST_F(InprocServer, CreatesByProgIdAndByItsCurrentVersion) {
    for (const char16_t* progId : {u"KovTest.Thing.1", u"KovTest.Thing"}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_TRUE(clsid == CLSID_TestThing);
        const kov::ComPtr<ITestThing> thing = Create(clsid);
        ASSERT_TRUE(thing);
        EXPECT_EQ(thing->Answer(), 42);
    }
}

// The dynamic loader counts loads. Were a second load left over from the second object, the file
// would still be held after the last object is gone and the unused libraries are freed.
TEST_F(InprocServer, ModuleIsLoadedOnceAndStaysWhileAnObjectLives) {
    kov::ComPtr<ITestThing> first = Create(CLSID_TestThing);
    kov::ComPtr<ITestThing> second = Create(CLSID_TestThing);
    ASSERT_TRUE(first && second);
    // One more load and its free leave exactly the cache's own load.
    const HMODULE module = LoadLibraryA("M:\\testserver.dll");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(FreeLibrary(module));

    first.Reset();
    // The server is asked through its DllCanUnloadNow whether it may go, and the second object
    // makes it refuse. Calling Answer afterwards shows that its code is still there.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(IsLoaded(kServer)) << "one object still lives";
    EXPECT_EQ(second->Answer(), 42);
    second.Reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsLoaded(kServer));
    // And it comes back on demand.
    EXPECT_TRUE(Create(CLSID_TestThing));
}

// The lock is counted by the server, not by the factory it was set through. It therefore outlasts
// the release of that factory and keeps the module loaded with no object alive.
TEST_F(InprocServer, LockedServerStaysLoadedWithoutObjects) {
    kov::ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.PutVoid()),
              S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(IsLoaded(kServer));

    // Another request for the class object is enough to undo the lock.
    ASSERT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.PutVoid()),
              S_OK);
    // Without this the module would stay loaded, and TearDown would report it.
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
}

TEST_F(InprocServer, FailuresOfCreation) {
    // {5D3E9AFF-...}: classes that the test registers by hand.
    constexpr CLSID kHandMade = {
        0x5D3E9AFF, 0x7C41, 0x4B2E, {0x9F, 0x10, 0x2A, 0x6B, 0x3C, 0x4D, 0x5E, 0x01}};
    // The text form of kHandMade. If the two drift apart, the paths are registered for a class
    // that no row asks for, and the rows end in REGDB_E_CLASSNOTREG.
    constexpr char kHandMadeKey[] = "CLSID\\{5D3E9AFF-7C41-4B2E-9F10-2A6B3C4D5E01}";
    // These files go into the servers' own folder, because that is what M: stands for. The folder
    // may be there from an earlier run, which create_directories accepts.
    kovtest::TempPrefix::WriteFile(ServerFile("notalib.dll"), "just some text\n");
    kovtest::TempPrefix::WriteFile(ServerFile("empty.dll"), "");
    std::filesystem::create_directories(ServerFile("folder.dll"));
    {
        // The start of a real library: its header promises what the file no longer holds.
        std::ifstream whole(ServerFile("testserver.dll"), std::ios::binary);
        std::string start(512, '\0');
        whole.read(start.data(), static_cast<std::streamsize>(start.size()));
        kovtest::TempPrefix::WriteFile(ServerFile("cutshort.dll"), start);
    }
    // Any object will do as an outer one.
    const kov::ComPtr<ITestThing> outerThing = Create(CLSID_TestThing);

    // The identifiers are held by reference, so a row may name only constants that outlive the
    // table.
    struct Case {
        const char* name;
        const CLSID& clsid;
        const char* modulePath; // registered for kHandMade; null: leave the registry alone
        bool aggregate;
        const IID& iid;
        CLSCTX context;
        HRESULT result;
    };
    // The order matters. The first row needs kHandMade unregistered, so it stands before the rows
    // with a path, each of which replaces the path of the one before. The rows then follow a
    // creation from registry to file, module start, entry point, class object and object.
    // "M:\\NoEntry" reaches noentry.dll: the extension is added and case is ignored. The last row
    // asks for a registered class, but in a context that an in-process server does not fit.
    const Case cases[] = {
        {"class not registered", kHandMade, nullptr, false, IID_ITestThing, CLSCTX_INPROC_SERVER,
         REGDB_E_CLASSNOTREG},
        {"empty module path", kHandMade, "", false, IID_ITestThing, CLSCTX_INPROC_SERVER,
         REGDB_E_CLASSNOTREG},
        {"no such file", kHandMade, "M:\\missing.dll", false, IID_ITestThing, CLSCTX_INPROC_SERVER,
         HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"path on no drive", kHandMade, "Q:\\server.dll", false, IID_ITestThing,
         CLSCTX_INPROC_SERVER, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"file that is no library", kHandMade, "M:\\notalib.dll", false, IID_ITestThing,
         CLSCTX_INPROC_SERVER, HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)},
        {"empty file", kHandMade, "M:\\empty.dll", false, IID_ITestThing, CLSCTX_INPROC_SERVER,
         HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)},
        {"library cut short", kHandMade, "M:\\cutshort.dll", false, IID_ITestThing,
         CLSCTX_INPROC_SERVER, HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)},
        {"folder", kHandMade, "M:\\folder.dll", false, IID_ITestThing, CLSCTX_INPROC_SERVER,
         HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
        {"module without DllGetClassObject", kHandMade, "M:\\noentry.dll", false, IID_ITestThing,
         CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
        {"the same, named without its extension", kHandMade, "M:\\NoEntry", false, IID_ITestThing,
         CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
        {"module whose start fails", kHandMade, "M:\\failstart.dll", false, IID_ITestThing,
         CLSCTX_INPROC_SERVER, HRESULT_FROM_WIN32(ERROR_DLL_INIT_FAILED)},
        {"class the module does not serve", kHandMade, "M:\\testserver.dll", false, IID_ITestThing,
         CLSCTX_INPROC_SERVER, CLASS_E_CLASSNOTAVAILABLE},
        {"class object that refuses", CLSID_RefusingThing, nullptr, false, IID_ITestThing,
         CLSCTX_INPROC_SERVER, kRefusal},
        {"aggregation refused", CLSID_TestThing, nullptr, true, IID_ITestThing,
         CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION},
        {"interface the object lacks", CLSID_TestThing, nullptr, false, IID_IClassFactory,
         CLSCTX_INPROC_SERVER, E_NOINTERFACE},
        {"no in-process context asked for", CLSID_TestThing, nullptr, false, IID_ITestThing,
         CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        // Null and "" differ: null leaves the registry as it is, while "" registers an empty path,
        // which counts as not registered.
        if (c.modulePath != nullptr) {
            SetClassesString(std::string(kHandMadeKey) + "\\InprocServer32", nullptr, c.modulePath);
        }
        // Any non-null value will do; each kind of failure has to clear it.
        void* object = this;
        // For the aggregation row the outer object is passed as the controlling IUnknown, and the
        // class refuses it.
        EXPECT_EQ(CoCreateInstance(c.clsid, c.aggregate ? outerThing.Get() : nullptr, c.context,
                                   c.iid, &object),
                  c.result)
            << c.name;
        EXPECT_EQ(object, nullptr) << c.name;
    }
    // A module that serves nothing is not kept.
    EXPECT_FALSE(IsLoaded("noentry.dll"));
    // Its DllMain refused the attach, so no load may remain. The test server itself is not checked
    // here, since outerThing still keeps it loaded.
    EXPECT_FALSE(IsLoaded("failstart.dll"));
    // A null result pointer is refused with E_INVALIDARG even though class and interface are
    // valid. No object may be left over from this call either, or TearDown would find the module
    // still loaded.
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing, nullptr),
        E_INVALIDARG);
}

} // namespace
