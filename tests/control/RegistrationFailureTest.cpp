// Each step of KOVDVD2.OCX's registration and its removal made to fail by a key the registry
// refuses to change: the result of the export, and the classes root it leaves behind, compared
// whole with what it should hold.
#include "RegistrationFixture.h"
#include "oleauto.h"
#include "olectl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kovtest::GuidText;
using kovtest::kCtrlKey;
using kovtest::kLibKey;
using kovtest::kPageKey;

// The parts of a registration, each a set of trees below HKEY_CLASSES_ROOT.
enum Part : unsigned {
    kLibrary = 1,    // TypeLib\{library}
    kInterfaces = 2, // Interface\{...} of the library's three interfaces
    kControl = 4,    // CLSID\{control}
    kProgId = 8,     // KOVDVD2.Kovdvd2Ctrl.1
    kPage = 16,      // CLSID\{page}
};
constexpr unsigned kEverything = kLibrary | kInterfaces | kControl | kProgId | kPage;

std::vector<std::string> KeysOf(Part part) {
    switch (part) {
    case kLibrary:
        return {kLibKey};
    case kInterfaces:
        return {"Interface\\" + GuidText(IID__DKovdvd2),
                "Interface\\" + GuidText(IID__DKovdvd2Events),
                "Interface\\" + GuidText(IID_IChannel)};
    case kControl:
        return {kCtrlKey};
    case kProgId:
        return {"KOVDVD2.Kovdvd2Ctrl.1"};
    case kPage:
        return {kPageKey};
    }
    return {};
}

std::string Classes(const char* subKey) {
    return std::string("HKEY_CLASSES_ROOT\\") + subKey;
}
std::string Classes(const std::string& subKey) {
    return "HKEY_CLASSES_ROOT\\" + subKey;
}

class RegistrationFailure : public kovtest::RegistrationFixture {
protected:
    // A prefix of its own for one case, with the module's drive, and keys beside the
    // component's in each tree its registration writes to, as a machine's registry has them.
    struct CasePrefix {
        CasePrefix() {
            EXPECT_TRUE(kov::MapDrive('m', KOV_MODULE_DIR));
            for (const char* tree : {"CLSID", "TypeLib", "Interface"}) {
                const std::string path =
                    std::string(tree) + "\\{00000000-0000-0000-0000-0000000000AA}";
                HKEY key = nullptr;
                EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr),
                          ERROR_SUCCESS);
                RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("beside"), 7);
                RegCloseKey(key);
            }
        }
        kovtest::TempPrefix prefix;
    };

    // The classes root of a complete registration with only these parts left.
    std::string RegistrationWith(unsigned parts) {
        CasePrefix reference;
        EXPECT_EQ(Register(), S_OK);
        for (Part part : {kLibrary, kInterfaces, kControl, kProgId, kPage}) {
            if ((parts & part) == 0) {
                for (const std::string& key : KeysOf(part)) {
                    RemoveClassesKey(key);
                }
            }
        }
        return ExportClassesRoot();
    }

    static void Deny(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            ASSERT_TRUE(kov::DenyRegistryWrites(key)) << key;
        }
    }
};

TEST_F(RegistrationFailure, EachRefusedStepOfRegisteringGivesItsResultAndKeepsWhatWentBefore) {
    struct Case {
        const char* name;
        std::vector<std::string> readOnly;
        HRESULT result;
        unsigned left; // the parts registered after the failure
    };
    const Case cases[] = {
        {"the library's key", {Classes(kLibKey)}, SELFREG_E_TYPELIB, 0},
        {"the whole TypeLib tree", {Classes("TypeLib")}, SELFREG_E_TYPELIB, 0},
        // The library's key is written before its interfaces, and stays.
        {"the interfaces' tree", {Classes("Interface")}, SELFREG_E_TYPELIB, kLibrary},
        {"the control's class key", {Classes(kCtrlKey)}, SELFREG_E_CLASS, kLibrary | kInterfaces},
        // What the control's registration wrote before its ProgID is taken back.
        {"the control's ProgID key",
         {Classes("KOVDVD2.Kovdvd2Ctrl.1")},
         SELFREG_E_CLASS,
         kLibrary | kInterfaces},
        {"a key below the control's",
         {Classes(kCtrlKey + "\\Verb")},
         SELFREG_E_CLASS,
         kLibrary | kInterfaces},
        // The control's class object comes first and keeps its registration.
        {"the page's class key",
         {Classes(kPageKey)},
         SELFREG_E_CLASS,
         kLibrary | kInterfaces | kControl | kProgId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = RegistrationWith(c.left);
        const std::string complete = RegistrationWith(kEverything);
        CasePrefix prefix;
        Deny(c.readOnly);
        EXPECT_EQ(Register(), c.result);
        EXPECT_EQ(ExportClassesRoot(), expected);

        // Once the keys may be written again, registering completes over what was left.
        kov::ResetRegistryState();
        EXPECT_EQ(Register(), S_OK);
        EXPECT_EQ(ExportClassesRoot(), complete);
    }
}

TEST_F(RegistrationFailure, EachRefusedStepOfUnregisteringGivesItsResultAndKeepsWhatIsLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> readOnly;
        HRESULT result;
        unsigned left; // the parts still registered after the failure
    };
    const Case cases[] = {
        // The interfaces go before the library's own key, which then cannot.
        {"the library's key",
         {Classes(kLibKey)},
         SELFREG_E_TYPELIB,
         kLibrary | kControl | kProgId | kPage},
        // The control's ProgID is removed even when its class key cannot be.
        {"the control's class key", {Classes(kCtrlKey)}, SELFREG_E_CLASS, kControl | kPage},
        {"a key below the control's",
         {Classes(kCtrlKey + "\\InprocServer32")},
         SELFREG_E_CLASS,
         kControl | kPage},
        {"the page's class key", {Classes(kPageKey)}, SELFREG_E_CLASS, kPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = RegistrationWith(c.left);
        CasePrefix prefix;
        ASSERT_EQ(Register(), S_OK);
        Deny(c.readOnly);
        EXPECT_EQ(Unregister(), c.result);
        EXPECT_EQ(ExportClassesRoot(), expected);
    }
}

TEST_F(RegistrationFailure, AnUnregisteredLibraryLeavesBothClassesRegistered) {
    const std::string expected = RegistrationWith(kControl | kProgId | kPage);
    CasePrefix prefix;
    ASSERT_EQ(Register(), S_OK);
    ASSERT_EQ(UnRegTypeLib(LIBID_KOVDVD2Lib, 1, 0, 0, SYS_WIN64), S_OK);
    EXPECT_EQ(Unregister(), SELFREG_E_TYPELIB);
    EXPECT_EQ(ExportClassesRoot(), expected);
}

TEST_F(RegistrationFailure, NothingRegisteredCannotBeUnregistered) {
    CasePrefix prefix;
    const std::string before = ExportClassesRoot();
    EXPECT_EQ(Unregister(), SELFREG_E_TYPELIB);
    EXPECT_EQ(ExportClassesRoot(), before);
}

TEST_F(RegistrationFailure, ARegistryFileThatIsNoRegistryIsLeftAsItIs) {
    CasePrefix prefix;
    const std::string file = kov::PrefixPath() + "/system.reg";
    const std::string garbage = "this is not a registry file\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << garbage;
    kov::ResetRegistryState();
    EXPECT_EQ(Register(), SELFREG_E_TYPELIB);
    EXPECT_EQ(Unregister(), SELFREG_E_TYPELIB);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), garbage);
}

} // namespace
