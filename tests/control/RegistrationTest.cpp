// What DllRegisterServer of KOVDVD2.OCX writes, value by value, and the class-level answers of
// its class objects that the registration is made from.
#include "RegistrationFixture.h"
#include "framework/CModuleStateScope.h"
#include "framework/COleControlFactory.h"
#include "framework/CTypeLibCache.h"
#include "oleauto.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using kovtest::ClassesValue;
using kovtest::GuidText;
using kovtest::kCtrlKey;
using kovtest::kLibKey;
using kovtest::kOcxDosPath;
using kovtest::kPageKey;

const std::string kCtrlProgIdKey = "KOVDVD2.Kovdvd2Ctrl.1";

// GuidText keeps the braces, so the result has the form "Interface\{...}", which is how the key is
// named in the registry.
std::string InterfaceKey(REFIID iid) {
    return "Interface\\" + GuidText(iid);
}

// Key names compare without regard to case.
std::string UpperCase(const std::string& name) {
    // Changes only a to z and leaves other bytes as they are, so the result does not depend on the
    // locale.
    std::string upper = name;
    for (char& c : upper) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return upper;
}

// The keys an exported .reg text holds below HKEY_CLASSES_ROOT, in upper case.
std::set<std::string> ExportedKeys(const std::string& text) {
    const std::string root = "[HKEY_CLASSES_ROOT";
    std::set<std::string> keys;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline cuts at the line feed and leaves the carriage return of a CRLF line. Left in
        // place, it would hide the closing bracket from the test below and no key would be found.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The backslash after the root is required, so the line of the root key itself is left
        // out, as are value lines.
        if (line.rfind(root + "\\", 0) == 0 && line.back() == ']') {
            // Cuts off the root, the backslash and the closing bracket.
            // "[HKEY_CLASSES_ROOT\CLSID]" has 25 characters and the root 18, so 5 characters from
            // position 19 give "CLSID".
            keys.insert(UpperCase(line.substr(root.size() + 1, line.size() - root.size() - 2)));
        }
    }
    return keys;
}

class Registration : public kovtest::RegistrationFixture {};

TEST_F(Registration, RegisteringWritesEachValueOfTheControlThePageAndTheLibrary) {
    ASSERT_EQ(Register(), S_OK);

    struct Expected {
        std::string key;
        const char* name; // null: the default value
        std::string text;
    };
    const std::string path = kOcxDosPath;
    const std::string libid = GuidText(LIBID_KOVDVD2Lib);
    const std::string proxyStub = "{00020424-0000-0000-C000-000000000046}";
    // The status bits are written as a decimal string: 131473 is 0x20191, the number that
    // GetMiscStatus of the class object returns in a later test.
    const Expected table[] = {
        {kCtrlKey, nullptr, "Kovdvd2 Control"},
        {kCtrlKey + "\\ProgID", nullptr, "KOVDVD2.Kovdvd2Ctrl.1"},
        {kCtrlKey + "\\InprocServer32", nullptr, path},
        {kCtrlKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kCtrlKey + "\\ToolboxBitmap32", nullptr, path + ", 1200"},
        {kCtrlKey + "\\MiscStatus", nullptr, "0"},
        {kCtrlKey + "\\MiscStatus\\1", nullptr, "131473"},
        {kCtrlKey + "\\TypeLib", nullptr, libid},
        {kCtrlKey + "\\Version", nullptr, "1.0"},
        {kCtrlKey + "\\Verb\\0", nullptr, "&Properties,0,2"},
        {kCtrlProgIdKey, nullptr, "Kovdvd2 Control"},
        {kCtrlProgIdKey + "\\CLSID", nullptr, GuidText(CLSID_Kovdvd2)},
        {kPageKey, nullptr, "Kovdvd2 Property Page"},
        {kPageKey + "\\InprocServer32", nullptr, path},
        {kLibKey + "\\1.0", nullptr, "kovdvd2 ActiveX Control module"},
        {kLibKey + "\\1.0\\FLAGS", nullptr, "2"},
        {kLibKey + "\\1.0\\HELPDIR", nullptr, "M:"},
        {kLibKey + "\\1.0\\409\\linux", nullptr, path},
        {InterfaceKey(IID__DKovdvd2), nullptr, "_DKovdvd2"},
        {InterfaceKey(IID__DKovdvd2Events), nullptr, "_DKovdvd2Events"},
        {InterfaceKey(IID_IChannel), nullptr, "IChannel"},
    };
    for (const Expected& row : table) {
        // Value returns an empty optional for a missing key or value, which is unequal to every
        // row. The type is compared along with the text, so the right text under a type other than
        // REG_SZ fails too.
        EXPECT_EQ(Value(row.key, row.name), (ClassesValue{REG_SZ, row.text}))
            << row.key << " " << (row.name != nullptr ? row.name : "@");
    }
    // The three interfaces share the same proxy, library and version, so these rows are made in a
    // loop instead of being repeated in the table.
    for (const IID& iid : {IID__DKovdvd2, IID__DKovdvd2Events, IID_IChannel}) {
        const std::string key = InterfaceKey(iid);
        EXPECT_EQ(Value(key + "\\ProxyStubClsid32"), (ClassesValue{REG_SZ, proxyStub})) << key;
        EXPECT_EQ(Value(key + "\\TypeLib"), (ClassesValue{REG_SZ, libid})) << key;
        EXPECT_EQ(Value(key + "\\TypeLib", "Version"), (ClassesValue{REG_SZ, "1.0"})) << key;
    }
    // Neither a ProgID nor a threading model for the page.
    EXPECT_EQ(Value(kPageKey + "\\InprocServer32", "ThreadingModel"), std::nullopt);

    // Every key written, and no other: the control is not insertable, the page has no ProgID
    // key of its own and the coclass is no interface.
    const std::set<std::string> keys = {
        "CLSID",
        kCtrlKey,
        kCtrlKey + "\\Control",
        kCtrlKey + "\\InprocServer32",
        kCtrlKey + "\\MiscStatus",
        kCtrlKey + "\\MiscStatus\\1",
        kCtrlKey + "\\ProgID",
        kCtrlKey + "\\ToolboxBitmap32",
        kCtrlKey + "\\TypeLib",
        kCtrlKey + "\\Verb",
        kCtrlKey + "\\Verb\\0",
        kCtrlKey + "\\Version",
        kPageKey,
        kPageKey + "\\InprocServer32",
        "Interface",
        InterfaceKey(IID__DKovdvd2),
        InterfaceKey(IID__DKovdvd2) + "\\ProxyStubClsid32",
        InterfaceKey(IID__DKovdvd2) + "\\TypeLib",
        InterfaceKey(IID__DKovdvd2Events),
        InterfaceKey(IID__DKovdvd2Events) + "\\ProxyStubClsid32",
        InterfaceKey(IID__DKovdvd2Events) + "\\TypeLib",
        InterfaceKey(IID_IChannel),
        InterfaceKey(IID_IChannel) + "\\ProxyStubClsid32",
        InterfaceKey(IID_IChannel) + "\\TypeLib",
        kCtrlProgIdKey,
        kCtrlProgIdKey + "\\CLSID",
        "TypeLib",
        kLibKey,
        kLibKey + "\\1.0",
        kLibKey + "\\1.0\\409",
        kLibKey + "\\1.0\\409\\linux",
        kLibKey + "\\1.0\\FLAGS",
        kLibKey + "\\1.0\\HELPDIR",
    };
    // Both sides are put in upper case, because the case in which a key is exported has no
    // meaning.
    std::set<std::string> expected;
    for (const std::string& key : keys) {
        expected.insert(UpperCase(key));
    }
    // Comparing whole sets finds a key too many as well as one too few. It also covers keys
    // without a row in the value table, such as "Control", and parents such as "Verb". A key added
    // to the registration must be added to the list above.
    EXPECT_EQ(ExportedKeys(ExportClassesRoot()), expected);
}

TEST_F(Registration, TheProgIdLookupsFindTheControlOnly) {
    ASSERT_EQ(Register(), S_OK);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_Kovdvd2, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"KOVDVD2.Kovdvd2Ctrl.1");
    EXPECT_EQ(std::u16string(progId).size(), 21u);
    // The string was allocated for the caller, who frees it. The pointer is then set to null so
    // that the check after the failing lookup does not see the old address.
    CoTaskMemFree(progId);
    progId = nullptr;
    EXPECT_TRUE(FAILED(ProgIDFromCLSID(CLSID_Kovdvd2PropPage, &progId)));
    EXPECT_EQ(progId, nullptr);
    CLSID clsid{};
    EXPECT_TRUE(FAILED(CLSIDFromProgID(u"KOVDVD2.Kovdvd2PropPage.1", &clsid)));
}

TEST_F(Registration, TheControlsClassObjectGivesTheClassLevelAnswers) {
    // The pointer is borrowed: ClassObject has already given its reference back, so the tests must
    // not release it. It is null when the export fails or the object is of another class, hence
    // the check before use.
    auto* control = ClassObject<COleControlFactory>(CLSID_Kovdvd2);
    ASSERT_NE(control, nullptr);
    auto* page = ClassObject<COleObjectFactory>(CLSID_Kovdvd2PropPage);
    ASSERT_NE(page, nullptr);
    // The page's class object is only the base kind, without the control's type library, verbs or
    // status bits.
    EXPECT_EQ(dynamic_cast<COleControlFactory*>(page), nullptr);

    struct Number {
        const char* name;
        unsigned long actual;
        unsigned long expected;
    };
    // The version row packs major and minor into one number, so 1.0 becomes 1 << 16 | 0, which is
    // 0x10000.
    const Number numbers[] = {
        {"control type name string", control->GetUserTypeNameID(), 1183},
        {"page type name string", page->GetUserTypeNameID(), 1184},
        {"status bits", control->GetMiscStatus(), 0x20191},
        {"toolbox bitmap", control->GetToolboxBitmapID(), 1200},
        {"registration flags", static_cast<unsigned long>(control->GetRegFlags()),
         static_cast<unsigned long>(afxRegApartmentThreading)},
        {"type descriptions", control->GetTypeInfoCount(), 1},
        {"type library version",
         static_cast<unsigned long>(control->GetTypeLibMajorVersion()) << 16 |
             control->GetTypeLibMinorVersion(),
         0x10000},
    };
    for (const Number& n : numbers) {
        EXPECT_EQ(n.actual, n.expected) << n.name;
    }
    EXPECT_TRUE(IsEqualGUID(control->GetTypeLibID(), LIBID_KOVDVD2Lib));
    // From the module's own string table, whatever module is current for the caller.
    EXPECT_EQ(control->GetUserTypeName(), "Kovdvd2 Control");
    EXPECT_EQ(page->GetUserTypeName(), "Kovdvd2 Property Page");

    // These fields are the parts of the registered verb: the key "Verb\0" holds the number, and
    // its text "&Properties,0,2" the name, the menu flags and the attributes.
    const std::vector<AfxControlVerb> verbs = control->GetVerbs();
    ASSERT_EQ(verbs.size(), 1u);
    EXPECT_EQ(verbs[0].number, 0);
    EXPECT_EQ(verbs[0].name, "&Properties");
    EXPECT_EQ(verbs[0].menuFlags, 0u);
    EXPECT_EQ(verbs[0].attributes, 2u); // on the container's menu
}

TEST_F(Registration, ThePropertyPageListIsMadeOnceAndHoldsThePage) {
    auto* control = ClassObject<COleControlFactory>(CLSID_Kovdvd2);
    ASSERT_NE(control, nullptr);
    // Bound by reference, because the test compares addresses. Copies would differ even if the
    // list were made once.
    const std::vector<CLSID>& first = control->GetPropPageIDs();
    const std::vector<CLSID>& again = control->GetPropPageIDs();
    EXPECT_EQ(&first, &again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(IsEqualCLSID(again[0], CLSID_Kovdvd2PropPage));
}

TEST_F(Registration, TheTypeLibraryIsTheRegisteredOne) {
    auto* control = ClassObject<COleControlFactory>(CLSID_Kovdvd2);
    ASSERT_NE(control, nullptr);
    // Starts as a pointer that is not null and must not be used, so the null check below shows
    // that the failing call cleared it.
    ITypeLib* library = reinterpret_cast<ITypeLib*>(this);
    // Nothing has been registered in this prefix yet, so the lookup has to fail. The same call
    // succeeds after Register.
    EXPECT_EQ(control->GetTypeLib(0x409, &library), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(library, nullptr);

    ASSERT_EQ(Register(), S_OK);
    ASSERT_EQ(control->GetTypeLib(0x409, &library), S_OK);
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, LIBID_KOVDVD2Lib));
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    // The attributes belong to the library and go back to it before the library itself is
    // released.
    library->ReleaseTLibAttr(attributes);
    library->Release();
}

TEST_F(Registration, TheTypeLibraryCacheIsTheModulesOwnForItsLibrary) {
    auto* control = ClassObject<COleControlFactory>(CLSID_Kovdvd2);
    ASSERT_NE(control, nullptr);
    CTypeLibCache* cache = control->GetTypeLibCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(IsEqualGUID(cache->GetLibID(), LIBID_KOVDVD2Lib));
    EXPECT_EQ(control->GetTypeLibCache(), cache);

    // The caller's own state has a cache of its own for the same library: the answer is not it,
    // whichever state is current for the caller, and the question makes none there.
    EXPECT_NE(AfxGetTypeLibCache(&LIBID_KOVDVD2Lib), cache);
    // A second module state, made by the test, stands in for a caller with its own state. The
    // scope makes it current for the inner block only.
    CModuleState caller(nullptr);
    {
        CModuleStateScope scope(&caller);
        EXPECT_EQ(control->GetTypeLibCache(), cache);
    }
    // Had the question been answered from the current state, a cache would have been added to this
    // list.
    EXPECT_TRUE(caller.m_typeLibCaches.empty());

    // It keeps the registered library for the module.
    ASSERT_EQ(Register(), S_OK);
    ITypeLib* library = nullptr;
    ASSERT_EQ(control->GetTypeLib(0x409, &library), S_OK);
    ASSERT_EQ(cache->Cache(0x409, library), TRUE);
    // Gives back the test's own reference. The lookup that follows must then be served from the
    // cache's reference.
    library->Release();
    ITypeLib* kept = nullptr;
    ASSERT_EQ(control->GetTypeLibCache()->Lookup(0x409, &kept), TRUE);
    EXPECT_EQ(kept, library);
    // Lookup hands out a reference of its own, so it is released here, apart from the one the
    // cache holds.
    kept->Release();
    cache->Empty(); // the library holds the module: it goes before the module is freed
}

} // namespace
