/*
 * Replaces a macro at the start of a value with the matching path from the caller, and copies
 * other values unchanged.
 */
#include "set/CPathMacros.h"

namespace {
constexpr std::string_view kInstallMacro = "{i}";
constexpr std::string_view kCDMacro = "{cd}";

// Made in one piece: thumbnail passes expand thousands of values.
std::string Joined(const std::string& path, std::string_view rest) {
    std::string text;
    text.reserve(path.size() + rest.size());
    text.append(path);
    text.append(rest);
    return text;
}

} // namespace

std::string CPathMacros::Expand(std::string_view value, const std::string& installPath,
                                const std::string& cdPath) {
    // The inserted path is not expanded again. With the installation path "C:\Kov", "{i}\a.avi"
    // becomes "C:\Kov\a.avi".
    if (value.starts_with(kInstallMacro)) {
        return Joined(installPath, value.substr(kInstallMacro.size()));
    }
    if (value.starts_with(kCDMacro)) {
        return Joined(cdPath, value.substr(kCDMacro.size()));
    }
    return std::string(value);
}
