// The drive letters of the prefix: <prefix>/dosdevices/<letter>: is a symlink to the Unix
// folder a drive stands for, <letter>:: to the device or image file behind it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kov {

struct DriveMapping {
    char letter = 0;    // upper case
    std::string folder; // the Unix folder of the drive's root; empty if it has none
    std::string device; // the device or image file named by <letter>::, or empty
};

class DriveTable {
public:
    // Every mapped drive in letter order. Read afresh each time: the folder is small and a
    // user may change it while the system runs.
    static std::vector<DriveMapping> Mappings();
    static std::optional<DriveMapping> Lookup(char letter);

    static bool Map(char letter, const std::string& unixFolder);
    static bool Unmap(char letter);

    // Upper-case letter for 'a'..'z' or 'A'..'Z', else 0.
    static char NormalizeLetter(char letter);

private:
    static std::string LinkPath(char letter, bool device);
    static std::string ReadLinkTarget(const std::string& linkPath);
};

} // namespace kov
