// Reads what identifies the file system on a device or an image file, with libblkid.
#pragma once

#include <optional>
#include <string>

namespace kov {

struct VolumeLabel {
    std::string label;  // in the system code page; empty when the volume has none
    std::string fsType; // libblkid's name: "iso9660", "udf", "vfat", ...
    std::string uuid;   // libblkid's UUID text; empty when the volume has none
};

class VolumeLabelReader {
public:
    // Nothing when the device cannot be opened (no medium, no access) or holds no file system
    // that libblkid knows. ISO 9660 discs report their Joliet name when they have one.
    static std::optional<VolumeLabel> Read(const std::string& deviceOrImage);
};

} // namespace kov
