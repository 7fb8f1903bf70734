// What GetVolumeInformationA reports about the medium behind a drive.
#pragma once

#include "platform/drives/DriveTable.h"
#include "windef.h"

#include <string>

namespace kov {

struct VolumeDetails {
    DWORD error = 0; // ERROR_SUCCESS, or why there is nothing to report
    std::string label;
    DWORD serialNumber = 0;
    DWORD maximumComponentLength = 255;
    DWORD flags = 0;
    std::string fileSystem;
};

class VolumeInformation {
public:
    // The file at the root of a plain folder used as a disc that holds the disc's label: its
    // first line, in UTF-8.
    static constexpr const char* kLabelFileName = ".kov-label";

    // The label comes from, in this order: the device or image the drive names (<letter>::);
    // the device mounted on the drive's folder; the label file; else it is empty. A drive
    // whose device cannot be read, or a CD-ROM drive that is not ready, gives ERROR_NOT_READY;
    // a drive whose folder is missing ERROR_PATH_NOT_FOUND.
    static VolumeDetails Query(const DriveMapping& drive);

private:
    static VolumeDetails FromDevice(const std::string& device);
    static VolumeDetails FromFolder(const std::string& folder, bool cdrom);
    static std::string ReadLabelFile(const std::string& folder);
};

} // namespace kov
