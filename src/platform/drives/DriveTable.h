// The drive letters of the prefix: <prefix>/dosdevices/<letter>: is a symlink to the Unix
// folder a drive stands for, <letter>:: to the device or image file behind it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kov {

struct DriveMapping {
    char letter = 0;       // upper case
    std::string folder;    // the Unix folder of the drive's root; empty if it has none
    std::string device;    // the device or image file named by <letter>::, or empty
    bool detected = false; // an optical drive of the machine, found by itself, not in dosdevices
};

class DriveTable {
public:
    // Every drive in letter order. Read afresh each time: the folder is small, a user may
    // change it and discs come and go while the system runs. When no mapped drive is a CD-ROM
    // drive, the machine's optical drives (with their media where mounted) are added on the
    // first free letters from D:, so that a disc needs no configuration.
    static std::vector<DriveMapping> Mappings();
    static std::optional<DriveMapping> Lookup(char letter);

    static bool Map(char letter, const std::string& unixFolder);
    static bool MapDevice(char letter, const std::string& deviceOrImage);
    static bool Unmap(char letter);

    // Upper-case letter for 'a'..'z' or 'A'..'Z', else 0.
    static char NormalizeLetter(char letter);

private:
    static std::optional<DriveMapping> LookupMapped(char letter);
    static std::vector<DriveMapping> MappedDrives();
    static void AddDetectedDrives(std::vector<DriveMapping>& drives);
    static bool ReplaceLink(const std::string& target, const std::string& link, bool directory);
    static std::string LinkPath(char letter, bool device);
    static std::string ReadLinkTarget(const std::string& linkPath);
};

} // namespace kov
