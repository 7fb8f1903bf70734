#include "platform/core/Prefix.h"

#include "kov/kovplatform.h"
#include "platform/core/PlatformState.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace kov {

namespace {

std::mutex prefixMutex;
std::optional<std::string> cachedPrefix;

const ResetHookRegistration forgetPrefix{&Prefix::Forget};

} // namespace

std::string Prefix::Locate() {
    if (const char* env = std::getenv("KOV_PREFIX"); env != nullptr && *env != '\0') {
        return env;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.kov";
}

// C: is the prefix's own drive_c, Z: the whole file system, as a user of such a prefix expects.
// An existing dosdevices folder is left as its owner arranged it.
void Prefix::CreateDefaultLayout(const std::string& root) {
    std::error_code ec;
    fs::create_directories(fs::path(root) / "drive_c" / "windows", ec);
    const fs::path devices = fs::path(root) / "dosdevices";
    if (fs::exists(devices, ec)) {
        return;
    }
    fs::create_directories(devices, ec);
    fs::create_directory_symlink("../drive_c", devices / "c:", ec);
    fs::create_directory_symlink("/", devices / "z:", ec);
}

std::string Prefix::Path() {
    std::lock_guard lock(prefixMutex);
    if (!cachedPrefix) {
        std::string root = Locate();
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        CreateDefaultLayout(root);
        cachedPrefix = root;
    }
    return *cachedPrefix;
}

void Prefix::Forget() {
    std::lock_guard lock(prefixMutex);
    cachedPrefix.reset();
}

std::string PrefixPath() {
    return Prefix::Path();
}

} // namespace kov
