#include "platform/drives/VolumeInformation.h"

#include "platform/core/Cp1252.h"
#include "platform/drives/DriveClassifier.h"
#include "platform/drives/VolumeLabelReader.h"
#include "platform/files/RegularFile.h"
#include "winbase.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>

namespace kov {

namespace {

// A label is short; the rest of an oversized label file is not read.
constexpr std::size_t kMaxLabelFileBytes = 256;

DWORD Fnv1a(const std::string& text) {
    DWORD hash = 2166136261u;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

bool IsHexText(const std::string& text) {
    for (unsigned char c : text) {
        if (!std::isxdigit(c)) {
            return false;
        }
    }
    return !text.empty();
}

// FAT volumes have a serial number ("1234-ABCD"), NTFS ones a 64-bit one of which Windows
// shows the low half; other file systems get one made from their UUID or, lacking that, label.
DWORD SerialFromVolume(const VolumeLabel& volume) {
    const std::string& uuid = volume.uuid;
    if (uuid.size() == 9 && uuid[4] == '-' && IsHexText(uuid.substr(0, 4)) &&
        IsHexText(uuid.substr(5))) {
        return static_cast<DWORD>(std::stoul(uuid.substr(0, 4) + uuid.substr(5), nullptr, 16));
    }
    if (uuid.size() == 16 && IsHexText(uuid)) {
        return static_cast<DWORD>(std::stoull(uuid, nullptr, 16) & 0xFFFFFFFFu);
    }
    return Fnv1a(uuid.empty() ? volume.fsType + ":" + volume.label : uuid);
}

// Windows' names for the file systems of Linux's names; plain folders read as NTFS.
std::string WindowsFileSystemName(const std::string& fsType) {
    if (fsType == "iso9660") {
        return "CDFS";
    }
    if (fsType == "udf") {
        return "UDF";
    }
    if (fsType == "vfat") {
        return "FAT32";
    }
    if (fsType == "exfat") {
        return "exFAT";
    }
    return "NTFS";
}

// A device, or an image file where the mount table names one (as some loop mounts do).
bool IsReadableSource(const std::string& path) {
    struct stat st {};
    return !path.empty() && path.front() == '/' && stat(path.c_str(), &st) == 0 &&
           (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode));
}

bool IsDiscFileSystem(const std::string& fsType) {
    return fsType == "iso9660" || fsType == "udf";
}

} // namespace

VolumeDetails VolumeInformation::FromDevice(const std::string& device) {
    VolumeDetails details;
    const std::optional<VolumeLabel> volume = VolumeLabelReader::Read(device);
    if (!volume) {
        details.error = ERROR_NOT_READY;
        return details;
    }
    details.label = volume->label;
    details.serialNumber = SerialFromVolume(*volume);
    details.fileSystem = WindowsFileSystemName(volume->fsType);
    details.flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    if (IsDiscFileSystem(volume->fsType)) {
        details.flags |= FILE_READ_ONLY_VOLUME;
    } else {
        details.flags |= FILE_CASE_SENSITIVE_SEARCH;
    }
    return details;
}

std::string VolumeInformation::ReadLabelFile(const std::string& folder) {
    const std::string text =
        RegularFile::ReadAtMost(folder + "/" + kLabelFileName, kMaxLabelFileBytes).value_or("");
    return Cp1252::FromUtf8(text.substr(0, text.find_first_of(std::string("\r\n\0", 3))));
}

VolumeDetails VolumeInformation::FromFolder(const std::string& folder, bool cdrom) {
    VolumeDetails details;
    details.label = ReadLabelFile(folder);
    struct statvfs fs {};
    if (statvfs(folder.c_str(), &fs) == 0) {
        details.serialNumber = static_cast<DWORD>(fs.f_fsid);
        details.maximumComponentLength = static_cast<DWORD>(fs.f_namemax);
    }
    if (details.serialNumber == 0) {
        details.serialNumber = Fnv1a(folder);
    }
    details.flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    details.flags |= cdrom ? FILE_READ_ONLY_VOLUME : FILE_CASE_SENSITIVE_SEARCH;
    details.fileSystem = cdrom ? "CDFS" : "NTFS";
    return details;
}

VolumeDetails VolumeInformation::Query(const DriveMapping& drive) {
    if (!drive.device.empty()) {
        return FromDevice(drive.device);
    }
    const DriveClassifier classifier;
    const bool cdrom = classifier.IsCdrom(drive);
    if (!classifier.IsReady(drive)) {
        VolumeDetails details;
        details.error = cdrom ? ERROR_NOT_READY : ERROR_PATH_NOT_FOUND;
        return details;
    }
    const auto mount = classifier.Scanner().MountOn(drive.folder);
    if (mount && IsReadableSource(mount->source)) {
        VolumeDetails details = FromDevice(mount->source);
        // A fixed drive on a device we may not read still has its folder to report.
        if (details.error == ERROR_SUCCESS || cdrom) {
            return details;
        }
    }
    return FromFolder(drive.folder, cdrom);
}

} // namespace kov
