// A fresh prefix in a temporary folder for the life of a test: KOV_PREFIX points at it, the
// platform forgets what it knew about the previous one, and the machine's own optical drives
// and mounts stay out of sight.
#pragma once

#include "kov/kovplatform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kovtest {

class TempPrefix {
public:
    TempPrefix() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kovtest-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        if (const char* old = std::getenv("KOV_PREFIX")) {
            previous_ = old;
            hadPrevious_ = true;
        }
        setenv("KOV_PREFIX", (root_ + "/prefix").c_str(), 1);
        kov::ResetPlatformState();
        // No optical drive and nothing mounted, whatever the machine has, until a test says so.
        WriteFile(root_ + "/tables/cdrom-info", "");
        WriteFile(root_ + "/tables/mounts", "");
        std::filesystem::create_directories(root_ + "/dev");
        kov::OverrideSystemTables(root_ + "/tables/cdrom-info", root_ + "/tables/mounts",
                                  root_ + "/dev");
    }
    ~TempPrefix() {
        if (hadPrevious_) {
            setenv("KOV_PREFIX", previous_.c_str(), 1);
        } else {
            unsetenv("KOV_PREFIX");
        }
        kov::ResetPlatformState();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    // The prefix itself (created on first use by the platform).
    std::string Prefix() const { return root_ + "/prefix"; }
    // A scratch folder beside the prefix for the test's own files.
    std::string Scratch() const { return root_; }

    // Writes a file (creating its folders) and returns its path.
    static std::string WriteFile(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::string root_;
    std::string previous_;
    bool hadPrevious_ = false;
};

} // namespace kovtest
