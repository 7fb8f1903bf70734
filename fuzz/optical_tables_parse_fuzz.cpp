// libFuzzer target: the readers of the kernel's CD-ROM list and of the mount table take any
// bytes; drive names they return are plain names.
#include "platform/drives/OpticalMediaScanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : kov::OpticalMediaScanner::ParseDriveNames(text)) {
        if (name.empty() || name.find('/') != std::string::npos) {
            std::abort();
        }
    }
    for (const auto& mount : kov::OpticalMediaScanner::ParseMounts(text)) {
        if (mount.source.size() > size || mount.mountPoint.size() > size) {
            std::abort();
        }
    }
    return 0;
}
