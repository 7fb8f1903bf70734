/*
 * Resolves a file name in two steps, first to an absolute DOS path and then to a Unix path; if
 * either step fails, the lookup ends with no result. The free function serves callers that need
 * only the Unix path.
 */
#include "platform/files/PathResolver.h"

#include "kov/kovplatform.h"
#include "platform/files/CurrentDrive.h"
#include "platform/files/DosPath.h"

namespace kov {

std::optional<PathResolver::Resolved> PathResolver::Resolve(const std::string& fileName) {
    std::optional<std::string> dosPath = CurrentDrive::Absolute(fileName);
    if (!dosPath) {
        return std::nullopt;
    }
    std::optional<std::string> unixPath = DosPath::ToUnix(*dosPath);
    if (!unixPath) {
        return std::nullopt;
    }
    return Resolved{std::move(*dosPath), std::move(*unixPath)};
}

std::optional<std::string> ResolveDosFileName(const std::string& fileName) {
    const std::optional<PathResolver::Resolved> resolved = PathResolver::Resolve(fileName);
    return resolved ? std::optional<std::string>(resolved->unixPath) : std::nullopt;
}

} // namespace kov
