#include "platform/drives/DriveClassifier.h"

#include "platform/drives/DriveSettings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>

namespace kov {

namespace {

// statfs magic numbers of the file systems that live on another machine.
constexpr std::array<long, 8> kNetworkFileSystems = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x73757245, // Coda
    0x5346414F, // AFS
    0x01021997, // 9P
    0x00C36400, // Ceph
};

} // namespace

DriveClassifier::DriveClassifier(OpticalMediaScanner scanner) : scanner_(std::move(scanner)) {}

bool DriveClassifier::IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DriveClassifier::IsEmptyFolder(const std::string& path) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), &closedir);
    if (!dir) {
        return true;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            return false;
        }
    }
    return true;
}

bool DriveClassifier::IsNetworkFileSystem(const std::string& path) {
    struct statfs fs {};
    if (statfs(path.c_str(), &fs) != 0) {
        return false;
    }
    for (long magic : kNetworkFileSystems) {
        if (static_cast<unsigned long>(fs.f_type) == static_cast<unsigned long>(magic)) {
            return true;
        }
    }
    return false;
}

bool DriveClassifier::CanOpenForReading(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

// An optical drive, or a disc image: anything but a block device of another kind. A device
// link that points nowhere is an image or drive that has gone, so still a CD-ROM drive.
bool DriveClassifier::IsDiscDevice(const std::string& device) const {
    struct stat st {};
    if (stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) {
        return true;
    }
    return scanner_.IsOpticalDevice(device);
}

UINT DriveClassifier::TypeOf(const DriveMapping& drive) const {
    if (const std::optional<UINT> configured = DriveSettings::ConfiguredType(drive.letter)) {
        return *configured;
    }
    if (drive.detected || (!drive.device.empty() && IsDiscDevice(drive.device))) {
        return DRIVE_CDROM;
    }
    if (drive.folder.empty()) {
        return DRIVE_UNKNOWN;
    }
    if (!IsFolder(drive.folder)) {
        return DRIVE_NO_ROOT_DIR;
    }
    if (scanner_.IsOpticalMountPoint(drive.folder)) {
        return DRIVE_CDROM;
    }
    return IsNetworkFileSystem(drive.folder) ? DRIVE_REMOTE : DRIVE_FIXED;
}

bool DriveClassifier::IsReady(const DriveMapping& drive) const {
    if (!IsCdrom(drive)) {
        return IsFolder(drive.folder);
    }
    if (drive.folder.empty()) {
        return CanOpenForReading(drive.device);
    }
    return IsFolder(drive.folder) &&
           (!IsEmptyFolder(drive.folder) || scanner_.IsOpticalMountPoint(drive.folder));
}

} // namespace kov
