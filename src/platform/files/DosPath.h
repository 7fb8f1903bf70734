// Translation between DOS paths (C:\Dir\File.txt, 8-bit Windows-1252) and Unix paths (UTF-8).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kov {

class DosPath {
public:
    // Each component is looked up without regard to case, because discs authored on Windows
    // mix case freely; components that do not exist keep their spelling. On a CD-ROM drive a
    // path that a symbolic link leads off the drive's folder has no Unix path: a link on a disc
    // (Rock Ridge) may point anywhere on the machine. Other drives follow their links, as the
    // user made them (Z: is the whole machine anyway).
    static std::optional<std::string> ToUnix(const std::string& dosPath);
    static std::optional<std::string> FromUnix(const std::string& unixPath);

    // The components after "X:", split at both kinds of separator, "." and empty ones dropped
    // and ".." applied (never above the root).
    static std::vector<std::string> Components(const std::string& afterDrive);

private:
    static std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name);
    static bool StaysInFolder(const std::string& entry, const std::string& folder);
};

} // namespace kov
