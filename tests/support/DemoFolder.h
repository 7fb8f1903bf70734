// The bundled demo made as scripts/demo.sh makes it (discs, installation with the component
// registered, prefix), once per test program, in a temporary folder removed when the program
// ends. Needs SOURCE_DIR and BUILD_DIR defined by the test's build.
#pragma once

#include "tools/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kovtest {

// A folder removed with everything in it when the object goes.
struct TemporaryFolder {
    std::filesystem::path path;
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A new empty folder in the temporary folder whose name starts with name; empty on failure.
inline std::filesystem::path MakeTemporaryFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern)
                                              : std::filesystem::path();
}

// The demo's folder: demo-discs, demo-install (with KOVDVD2.OCX and its language libraries)
// and demo-prefix (the component registered in it).
inline const std::filesystem::path& DemoFolder() {
    static const TemporaryFolder folder{[] {
        const std::filesystem::path made = MakeTemporaryFolder("kovtest-demo");
        const std::string scripts = std::string(SOURCE_DIR) + "/scripts/";
        const ProgramLimits slow{.fileSize = -1, .timeoutSeconds = 120};
        const ProgramResult discs = RunProgram(scripts + "make-demo-discs.sh", {made}, slow);
        EXPECT_EQ(discs.status, 0) << discs.err;
        const ProgramResult prefix =
            RunProgram(scripts + "make-demo-prefix.sh", {BUILD_DIR, made}, slow);
        EXPECT_EQ(prefix.status, 0) << prefix.err;
        return made;
    }()};
    return folder.path;
}

} // namespace kovtest
