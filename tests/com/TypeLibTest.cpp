// Table type libraries served by a module, and their registration under HKEY_CLASSES_ROOT.
#include "ServerFixture.h"
#include "TestServerIds.h"
#include "kov/ComPtr.h"
#include "kov/TypeLibTable.h"
#include "oleauto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks type libraries built from a module's table: loading and reading them, then writing,
// finding and removing their registry entries. LoadServerLibrary supplies the library of
// testserver.dll, and the registration tests pass it to RegisterTypeLib before they look at the
// keys named here. The expected names, flags, indexes and ids repeat the server's own table, so a
// change there has to be made here as well. Several out parameters start with a junk value, which
// shows whether a call really wrote to them.
constexpr char kLibKey[] = "TypeLib\\{5D3E9A05-7C41-4B2E-9F10-2A6B3C4D5E01}";
constexpr char kVersionKey[] = "TypeLib\\{5D3E9A05-7C41-4B2E-9F10-2A6B3C4D5E01}\\1.0";
constexpr char kDispatchKey[] = "Interface\\{5D3E9A04-7C41-4B2E-9F10-2A6B3C4D5E01}";
constexpr char kDualKey[] = "Interface\\{5D3E9A03-7C41-4B2E-9F10-2A6B3C4D5E01}";
// The coclass id placed under Interface, where registration must leave nothing.
constexpr char kCoclassKey[] = "Interface\\{5D3E9A01-7C41-4B2E-9F10-2A6B3C4D5E01}";

// Takes over the string and frees it, so each BSTR may be passed just once. A null one has length
// 0 and gives an empty string. Narrowing character by character suits the ASCII texts compared
// here.
std::string Text(BSTR text) {
    std::string out(text, text + SysStringLen(text));
    SysFreeString(text);
    return out;
}

class TypeLibs : public kovtest::ServerFixture {
protected:
    static kov::ComPtr<ITypeLib> LoadServerLibrary() {
        kov::ComPtr<ITypeLib> library;
        // ASSERT_EQ can't be used in a function that returns a value, so a failure is recorded and
        // the caller has to check the pointer.
        EXPECT_EQ(LoadTypeLib(u"M:\\testserver.dll", library.Put()), S_OK);
        return library;
    }
};

TEST_F(TypeLibs, ServesTheModulesTable) {
    const kov::ComPtr<ITypeLib> library = LoadServerLibrary();
    ASSERT_TRUE(library);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
    EXPECT_TRUE(attr->guid == LIBID_TestThingLib);
    EXPECT_EQ(attr->lcid, 0x409u);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->wLibFlags, LIBFLAG_FCONTROL);
    // The attributes belong to the library that gave them and must go back to it while it is still
    // held.
    library->ReleaseTLibAttr(attr);

    BSTR name = nullptr;
    BSTR doc = nullptr;
    BSTR helpFile = nullptr;
    DWORD context = 99;
    // Index -1 asks about the library itself and not one of its types. The context starts at 99,
    // so the 0 expected below must have been written by this call.
    ASSERT_EQ(library->GetDocumentation(-1, &name, &doc, &context, &helpFile), S_OK);
    EXPECT_EQ(Text(name), "TestThingLib");
    EXPECT_EQ(Text(doc), "Test Thing module");
    EXPECT_EQ(Text(helpFile), "testthing.hlp");
    EXPECT_EQ(context, 0u);

    ASSERT_EQ(library->GetTypeInfoCount(), 3u);
    TYPEKIND kind{};
    ASSERT_EQ(library->GetTypeInfoType(2, &kind), S_OK);
    EXPECT_EQ(kind, TKIND_COCLASS);
    // Not null and not a real type description: the test just compares it, to see that the failing
    // call cleared it.
    ITypeInfo* missing = reinterpret_cast<ITypeInfo*>(this);
    // With three types the last index is 2, so 3 is the first one out of range.
    EXPECT_EQ(library->GetTypeInfo(3, &missing), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(library->GetDocumentation(3, &name, nullptr, nullptr, nullptr),
              TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(library->GetTypeInfoOfGuid(IID_IClassFactory, &missing), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(TypeLibs, TypeInfoTellsItsEntry) {
    const kov::ComPtr<ITypeLib> library = LoadServerLibrary();
    ASSERT_TRUE(library);
    kov::ComPtr<ITypeInfo> info;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID_ITestThing, info.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(attr->guid == IID_ITestThing);
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
    EXPECT_EQ(attr->wTypeFlags, TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION);
    // The entry has no version of its own, and the library's 1.0 is not passed on to it.
    EXPECT_EQ(attr->wMajorVerNum, 0);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    info->ReleaseTypeAttr(attr);

    BSTR name = nullptr;
    BSTR doc = reinterpret_cast<BSTR>(this);
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(name), "ITestThing");
    // The table has nullptr as this entry's help string. The call must still succeed and replace
    // the junk pointer with null, not with an empty string.
    EXPECT_EQ(doc, nullptr) << "an entry without help string gives none";
    // The table describes types without their members, so a member id other than MEMBERID_NIL is
    // not found.
    EXPECT_EQ(info->GetDocumentation(1, &name, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);

    kov::ComPtr<ITypeLib> containing;
    UINT index = 99;
    ASSERT_EQ(info->GetContainingTypeLib(containing.Put(), &index), S_OK);
    // The same object is expected, not a second library made from the same table.
    EXPECT_EQ(containing.Get(), library.Get());
    EXPECT_EQ(index, 1u);
}

TEST_F(TypeLibs, ModuleStaysLoadedWhileItsLibraryLives) {
    kov::ComPtr<ITypeLib> library = LoadServerLibrary();
    kov::ComPtr<ITypeInfo> info;
    ASSERT_EQ(library->GetTypeInfo(0, info.Put()), S_OK);
    // From here the type description is the test's one remaining hold on the module, whose table
    // supplies the name read below.
    library.Reset();
    EXPECT_TRUE(IsLoaded("testserver.dll")) << "a type description holds its library";
    BSTR name = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(name), "_DTestThing");
    // Dropping the last reference must be enough: the test makes no further call before it expects
    // the module to be gone.
    info.Reset();
    EXPECT_FALSE(IsLoaded("testserver.dll"));
}

TEST_F(TypeLibs, ModulesThatServeNoLibrary) {
    kovtest::TempPrefix::WriteFile(ServerFile("notalib.dll"), "text\n");
    // One of these is the text file just written and the last path is empty. All four must give
    // the same error and a null library.
    for (const char16_t* path : {u"M:\\noentry.dll", u"M:\\notalib.dll", u"M:\\missing.dll", u""}) {
        // Set to junk again for each path, so a null left by the previous one can't pass for a
        // cleared pointer.
        ITypeLib* library = reinterpret_cast<ITypeLib*>(this);
        EXPECT_EQ(LoadTypeLib(path, &library), TYPE_E_CANTLOADLIBRARY);
        EXPECT_EQ(library, nullptr);
    }
    // A load that finds no library must not leave the module in memory.
    EXPECT_FALSE(IsLoaded("noentry.dll"));
}

TEST_F(TypeLibs, RegistrationWritesTheLibraryAndItsAutomationInterfaces) {
    const kov::ComPtr<ITypeLib> library = LoadServerLibrary();
    ASSERT_EQ(RegisterTypeLib(library.Get(), u"M:\\testserver.dll", nullptr), S_OK);
    EXPECT_EQ(ClassesString(kVersionKey), "Test Thing module");
    // The flags are written as a number in text: LIBFLAG_FCONTROL is 2.
    EXPECT_EQ(ClassesString(std::string(kVersionKey) + "\\FLAGS"), "2");
    // Without a help directory the module's own folder is taken, with no closing backslash:
    // "M:\testserver.dll" gives "M:".
    EXPECT_EQ(ClassesString(std::string(kVersionKey) + "\\HELPDIR"), "M:");
    // The locale key is hexadecimal without a prefix, so 0x409 becomes "409".
    EXPECT_EQ(ClassesString(std::string(kVersionKey) + "\\409\\linux"), "M:\\testserver.dll");

    for (const char* key : {kDispatchKey, kDualKey}) {
        EXPECT_EQ(ClassesString(std::string(key) + "\\TypeLib"),
                  "{5D3E9A05-7C41-4B2E-9F10-2A6B3C4D5E01}")
            << key;
        EXPECT_EQ(ClassesString(std::string(key) + "\\TypeLib", "Version"), "1.0") << key;
        EXPECT_EQ(ClassesString(std::string(key) + "\\ProxyStubClsid32"),
                  "{00020424-0000-0000-C000-000000000046}")
            << key;
    }
    EXPECT_EQ(ClassesString(kDispatchKey), "_DTestThing");
    EXPECT_EQ(ClassesString(kDualKey), "ITestThing");
    EXPECT_FALSE(ClassesKeyExists(kCoclassKey)) << "a coclass is no interface";

    // Registering again replaces what is there, and a help directory that is given wins over the
    // module's folder.
    ASSERT_EQ(RegisterTypeLib(library.Get(), u"M:\\testserver.dll", u"M:\\help"), S_OK);
    EXPECT_EQ(ClassesString(std::string(kVersionKey) + "\\HELPDIR"), "M:\\help");
    EXPECT_EQ(RegisterTypeLib(nullptr, u"M:\\testserver.dll", nullptr), E_INVALIDARG);
}

TEST_F(TypeLibs, RegisteredLibraryLoadsByItsIdentifier) {
    const kov::ComPtr<ITypeLib> library = LoadServerLibrary();
    ASSERT_EQ(RegisterTypeLib(library.Get(), u"M:\\testserver.dll", nullptr), S_OK);
    kov::ComPtr<ITypeLib> loaded;
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestThingLib, 1, 0, 0x409, loaded.Put()), S_OK);
    EXPECT_EQ(loaded->GetTypeInfoCount(), 3u);

    ITypeLib* missing = reinterpret_cast<ITypeLib*>(this);
    // The registered 1.0 does not satisfy a request for minor version 1.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestThingLib, 1, 1, 0x409, &missing), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestThingLib, 1, 0, 0x407, &missing), TYPE_E_LIBNOTREGISTERED)
        << "registered for 0x409 only";

    // A library registered for the neutral locale serves every locale.
    SetClassesString(std::string(kVersionKey) + "\\0\\linux", nullptr, "M:\\testserver.dll");
    // The same request for 0x407 failed above; the key for locale 0 is all that was added since.
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestThingLib, 1, 0, 0x407, loaded.Put()), S_OK);
}

TEST_F(TypeLibs, UnregistrationRemovesThatVersionOnly) {
    const kov::ComPtr<ITypeLib> library = LoadServerLibrary();
    ASSERT_EQ(RegisterTypeLib(library.Get(), u"M:\\testserver.dll", nullptr), S_OK);
    // Another version of the library and an interface of it, and another library's interface.
    SetClassesString(std::string(kLibKey) + "\\2.0", nullptr, "newer");
    // This interface names the same library but version 2.0, so removing 1.0 has to compare the
    // version as well as the library id.
    SetClassesString("Interface\\{00000000-0000-0000-0000-0000000000AA}\\TypeLib", nullptr,
                     "{5D3E9A05-7C41-4B2E-9F10-2A6B3C4D5E01}");
    SetClassesString("Interface\\{00000000-0000-0000-0000-0000000000AA}\\TypeLib", "Version",
                     "2.0");
    SetClassesString("Interface\\{00000000-0000-0000-0000-0000000000BB}\\TypeLib", nullptr,
                     "{00000000-0000-0000-0000-0000000000CC}");

    // Locale 0, as a module's unregistration passes it, removes the 0x409 registration.
    ASSERT_EQ(UnRegTypeLib(LIBID_TestThingLib, 1, 0, 0, SYS_WIN64), S_OK);
    EXPECT_FALSE(ClassesKeyExists(kVersionKey));
    EXPECT_FALSE(ClassesKeyExists(kDispatchKey));
    EXPECT_FALSE(ClassesKeyExists(kDualKey));
    // The library key has to stay as long as another version lies below it.
    EXPECT_TRUE(ClassesKeyExists(std::string(kLibKey) + "\\2.0"));
    EXPECT_TRUE(ClassesKeyExists("Interface\\{00000000-0000-0000-0000-0000000000AA}"));
    EXPECT_TRUE(ClassesKeyExists("Interface\\{00000000-0000-0000-0000-0000000000BB}"));

    // Nothing is left of 1.0, so removing it twice is an error and not a silent success.
    EXPECT_EQ(UnRegTypeLib(LIBID_TestThingLib, 1, 0, 0, SYS_WIN64), TYPE_E_REGISTRYACCESS);
    // The 2.0 key holds only a name and no locale below it, yet its removal succeeds and takes its
    // interface along.
    ASSERT_EQ(UnRegTypeLib(LIBID_TestThingLib, 2, 0, 0, SYS_WIN64), S_OK);
    EXPECT_FALSE(ClassesKeyExists(kLibKey)) << "no version left, no library key";
    EXPECT_FALSE(ClassesKeyExists("Interface\\{00000000-0000-0000-0000-0000000000AA}"));
}

} // namespace
