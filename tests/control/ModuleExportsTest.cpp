// The dynamic symbols that KOVDVD2.OCX defines, as nm lists them demangled: the COM entry points,
// the tables and resources the platform looks up by name and the members of CSet, which other
// programs of the installation call, are there; the classes the module is built from inside are
// not.
#include "tools/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "0000000000012345 T CSet::SetPathName(...)" to the name after the address and type.
std::vector<std::string> DefinedDynamicSymbols() {
    const ProgramResult nm = RunProgram(KOV_NM_PATH, {"-DC", "--defined-only", KOV_OCX_PATH});
    EXPECT_EQ(nm.status, 0) << nm.err;
    std::vector<std::string> names;
    std::istringstream lines(nm.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address;
        std::string type;
        fields >> address >> type;
        std::string name;
        std::getline(fields >> std::ws, name);
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

bool AnyStartsWith(const std::vector<std::string>& names, const std::string& prefix) {
    for (const std::string& name : names) {
        if (name.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

class ModuleExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() { symbols = DefinedDynamicSymbols(); }
    static std::vector<std::string> symbols;
};

std::vector<std::string> ModuleExports::symbols;

TEST_F(ModuleExports, TheEntryPointsTablesAndSetMembersAreExported) {
    ASSERT_FALSE(symbols.empty());
    // C linkage: the exact names.
    const char* const entries[] = {
        "DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow",
        "DllMain",           "KovTypeLibResource1", "kovStringTable"};
    for (const char* name : entries) {
        EXPECT_TRUE(std::find(symbols.begin(), symbols.end(), name) != symbols.end()) << name;
    }
    // C++ members: the start of the demangled name.
    const char* const members[] = {"CSet::CSet()",
                                   "CSet::~CSet()",
                                   "CSet::SetPathName(",
                                   "CSet::GetBackground",
                                   "CSet::GetProfileStringA(",
                                   "CSet::GetInt(",
                                   "CSet::GetEntryFromFile(",
                                   "CSet::GetIniCollections(",
                                   "CSet::GetThumbnail(",
                                   "CSet::GetAllThumbnails(",
                                   "CSet::GetMovieParam(",
                                   "CSet::IsService(",
                                   "typeinfo for CSet",
                                   "vtable for CSet",
                                   "CDib::GetRect()",
                                   "CDib::HitTest(POINT) const"};
    for (const char* prefix : members) {
        EXPECT_TRUE(AnyStartsWith(symbols, prefix)) << prefix;
    }
}

// The module's resources other than strings, each an object named after its type and name: the
// toolbox bitmap and the page's dialog, and no other.
TEST_F(ModuleExports, TheResourcesAreTheToolboxBitmapAndThePagesDialog) {
    ASSERT_FALSE(symbols.empty());
    std::vector<std::string> resources;
    for (const std::string& name : symbols) {
        if (name.rfind("kovResource_", 0) == 0) {
            resources.push_back(name);
        }
    }
    std::sort(resources.begin(), resources.end());
    EXPECT_EQ(resources, (std::vector<std::string>{"kovResource_2_1200",
                                                   "kovResource_5_IDD_PROPPAGE_KOVDVD"}));
}

// The bitmap library keeps the rest of CDib: the module defines none of it.
TEST_F(ModuleExports, OfCDibOnlyItsRectangleMembersAreTheModules) {
    ASSERT_FALSE(symbols.empty());
    const std::regex member("(^|[^A-Za-z0-9_])CDib(::|$)");
    std::vector<std::string> carried;
    for (const std::string& name : symbols) {
        if (std::regex_search(name, member)) {
            carried.push_back(name);
        }
    }
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(carried, (std::vector<std::string>{"CDib::GetRect()", "CDib::HitTest(POINT) const"}));
}

TEST_F(ModuleExports, TheClassesInsideTheModuleStayHidden) {
    ASSERT_FALSE(symbols.empty());
    // A symbol belongs to a class when it is a member of it or its type information or table:
    // "CWnd::..." or "... for CWnd". A parameter of that type ("CRect&") does not count.
    const char* const hidden[] = {
        "CChannelWindow", "CBrowserWindow",    "CBrowser",         "CPrintJob",   "CDiscProbe",
        "CKovdvd2Ctrl",   "CKovdvd2App",       "CKovdvd2PropPage", "COleControl", "CWnd",
        "CCmdTarget",     "COleObjectFactory", "CString",          "CThumbNail",  "kov"};
    std::vector<std::string> leaked;
    for (const char* owner : hidden) {
        const std::regex member(std::string("(^|[^A-Za-z0-9_])") + owner + "(::|$)");
        for (const std::string& name : symbols) {
            if (std::regex_search(name, member)) {
                leaked.push_back(name);
            }
        }
    }
    std::string list;
    for (const std::string& name : leaked) {
        list += "\n  " + name;
    }
    EXPECT_TRUE(leaked.empty()) << "exported:" << list;
}

} // namespace
