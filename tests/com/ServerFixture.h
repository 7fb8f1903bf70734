// A fresh prefix whose drive M: is the folder of the test servers, with the registry calls and
// loader checks that the COM library's tests share.
#pragma once

#include "kov/kovplatform.h"
#include "support/TempPrefix.h"
#include "winbase.h"
#include "winreg.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kovtest {

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kov::MapDrive('m', KOV_TEST_SERVER_DIR)); }

    static std::string ServerFile(const std::string& name) {
        return std::string(KOV_TEST_SERVER_DIR) + "/" + name;
    }
    // Whether the dynamic loader still holds the file, whoever loaded it.
    static bool IsLoaded(const std::string& name) {
        void* handle = dlopen(ServerFile(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) {
            dlclose(handle);
        }
        return handle != nullptr;
    }

    // Runs an export of the test server (DllRegisterServer, DllUnregisterServer) as a
    // registration tool would: loaded for the call only.
    static HRESULT CallServerExport(const char* name) {
        const HMODULE module = LoadLibraryA("M:\\testserver.dll");
        if (module == nullptr) {
            return E_FAIL;
        }
        using Entry = HRESULT (*)();
        const FARPROC entry = GetProcAddress(module, name);
        const HRESULT result = entry != nullptr ? reinterpret_cast<Entry>(entry)() : E_FAIL;
        FreeLibrary(module);
        return result;
    }

    static void SetClassesString(const std::string& subKey, const char* name,
                                 const std::string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static std::optional<std::string> ClassesString(const std::string& subKey,
                                                    const char* name = nullptr) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        char value[512] = {};
        DWORD size = sizeof value - 1;
        const LONG result =
            RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return std::string(value);
    }
    static bool ClassesKeyExists(const std::string& subKey) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

    TempPrefix prefix;
};

} // namespace kovtest
