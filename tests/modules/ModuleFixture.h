// A prefix whose drive M: is the folder of the test modules, and the probe of their DllMain.
#pragma once

#include "kov/kovplatform.h"
#include "support/TempPrefix.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace kovtest {

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kov::MapDrive('m', KOV_TEST_MODULE_DIR)); }

    static std::string ModuleFile(const std::string& name) {
        return std::string(KOV_TEST_MODULE_DIR) + "/" + name;
    }
    // Whether the dynamic loader still holds the file, whoever loaded it.
    static bool IsLoaded(const std::string& name) {
        void* handle = dlopen(ModuleFile(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) {
            dlclose(handle);
        }
        return handle != nullptr;
    }

    TempPrefix prefix;
};

} // namespace kovtest
