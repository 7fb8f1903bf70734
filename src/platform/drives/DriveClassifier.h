// What kind of drive a mapping is and whether it is ready, from the mapping, the registry's
// drive settings, the kernel's optical drives and the mount table.
#pragma once

#include "platform/drives/DriveTable.h"
#include "platform/drives/OpticalMediaScanner.h"
#include "winbase.h"

namespace kov {

class DriveClassifier {
public:
    explicit DriveClassifier(OpticalMediaScanner scanner = OpticalMediaScanner());

    // A DRIVE_ type. In this order: the type configured in the registry; CD-ROM for a drive found
    // by itself, for a device that is an optical drive or anything but a block device (a disc
    // image), and for a folder that is the mount point of an optical drive or of a disc file
    // system; DRIVE_NO_ROOT_DIR for a missing folder; DRIVE_REMOTE for a network file system;
    // else DRIVE_FIXED.
    UINT TypeOf(const DriveMapping& drive) const;
    bool IsCdrom(const DriveMapping& drive) const { return TypeOf(drive) == DRIVE_CDROM; }

    // Whether the drive's files can be reached. A CD-ROM drive is not ready when its folder is
    // missing or an empty folder that nothing is mounted on, or, for a drive that has only a
    // device, when the device cannot be opened (no medium, no access). Other drives are ready
    // when their folder exists.
    bool IsReady(const DriveMapping& drive) const;

    const OpticalMediaScanner& Scanner() const { return scanner_; }

    static bool IsFolder(const std::string& path);

private:
    bool IsDiscDevice(const std::string& device) const;
    static bool IsEmptyFolder(const std::string& path);
    static bool IsNetworkFileSystem(const std::string& path);
    static bool CanOpenForReading(const std::string& path);

    OpticalMediaScanner scanner_;
};

} // namespace kov
