#include "set/CPathMacros.h"

namespace {
constexpr std::string_view kInstallMacro = "{i}";
constexpr std::string_view kCDMacro = "{cd}";
} // namespace

std::string CPathMacros::Expand(std::string_view value, const std::string& installPath,
                                const std::string& cdPath) {
    if (value.starts_with(kInstallMacro)) {
        return installPath + std::string(value.substr(kInstallMacro.size()));
    }
    if (value.starts_with(kCDMacro)) {
        return cdPath + std::string(value.substr(kCDMacro.size()));
    }
    return std::string(value);
}
