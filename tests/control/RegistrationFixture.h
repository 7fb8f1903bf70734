// The built KOVDVD2.OCX loaded in a fresh prefix from drive M:, as a registration tool or a
// host loads it, with what a test of its registration reads back: the classes root as an
// exported .reg text, single values with their types, and the module's class objects.
#pragma once

#include "combaseapi.h"
#include "control/Kovdvd2Ids.h"
#include "kov/kovplatform.h"
#include "kov/kovregistry.h"
#include "support/TempPrefix.h"
#include "winbase.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kovtest {

inline constexpr char kOcxDosPath[] = "M:\\KOVDVD2.OCX";

inline std::string GuidText(REFGUID guid) {
    OLECHAR wide[39] = {};
    StringFromGUID2(guid, wide, 39);
    return std::string(wide, wide + 38); // the text is ASCII
}

inline const std::string kCtrlKey = "CLSID\\" + GuidText(CLSID_Kovdvd2);
inline const std::string kPageKey = "CLSID\\" + GuidText(CLSID_Kovdvd2PropPage);
inline const std::string kLibKey = "TypeLib\\" + GuidText(LIBID_KOVDVD2Lib);

// A string value below HKEY_CLASSES_ROOT with its type.
struct ClassesValue {
    DWORD type = REG_NONE;
    std::string text;
    bool operator==(const ClassesValue&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ClassesValue& value) {
    return out << "type " << value.type << " \"" << value.text << "\"";
}

class RegistrationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kov::MapDrive('m', KOV_MODULE_DIR));
        m_module = LoadLibraryA(kOcxDosPath);
        ASSERT_NE(m_module, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }

    HRESULT CallExport(const char* name) const {
        const FARPROC entry = GetProcAddress(m_module, name);
        return entry != nullptr ? reinterpret_cast<HRESULT (*)()>(entry)() : E_FAIL;
    }
    HRESULT Register() const { return CallExport("DllRegisterServer"); }
    HRESULT Unregister() const { return CallExport("DllUnregisterServer"); }

    // The module's class object of clsid as the framework's class it is, or null.
    template <typename Factory> Factory* ClassObject(REFCLSID clsid) const {
        using Entry = HRESULT (*)(REFCLSID, REFIID, void**);
        const auto entry = reinterpret_cast<Entry>(GetProcAddress(m_module, "DllGetClassObject"));
        IClassFactory* factory = nullptr;
        if (entry == nullptr ||
            FAILED(entry(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
            return nullptr;
        }
        factory->Release(); // the module owns its class objects
        return dynamic_cast<Factory*>(factory);
    }

    std::string ExportClassesRoot() const {
        const std::string file = m_prefix.Scratch() + "/classes.reg";
        if (kov::ExportRegFile(file, "HKEY_CLASSES_ROOT") != ERROR_SUCCESS) {
            return "(nothing)";
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::optional<ClassesValue> Value(const std::string& subKey,
                                             const char* name = nullptr) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        char text[1024] = {};
        DWORD size = sizeof text - 1;
        ClassesValue value;
        const LONG result = RegQueryValueExA(key, name, nullptr, &value.type,
                                             reinterpret_cast<LPBYTE>(text), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) {
            return std::nullopt;
        }
        value.text = text;
        return value;
    }
    static bool KeyExists(const std::string& subKey) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }
    static void RemoveClassesKey(const std::string& subKey) {
        ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, subKey.c_str()), ERROR_SUCCESS) << subKey;
    }

    TempPrefix m_prefix;
    HMODULE m_module = nullptr;
};

} // namespace kovtest
