// The disc probe's questions to the drives.
#include "set/CDiscProbe.h"

#include "direct.h"
#include "winbase.h"

#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kRootLength = 100;
constexpr DWORD kVolumeBuffer = 100;
constexpr DWORD kDiscIdBuffer = 22;
constexpr char kIfoPattern[] = "*:\\VIDEO_TS\\VIDEO_TS.IFO";
constexpr char kDvdVideoMagic[] = "DVDVIDEO";
constexpr DWORD kMagicLength = 8;

// The current directory of the drive being tried, shared by the whole module as on the system
// the probe was written for; the search must not run on two threads at once.
char g_currentDirectory[MAX_PATH];

// The drive text to use: the one given, or the CD-ROM drive's letter and a colon; nothing when
// the search finds no CD-ROM drive (so no file of the current drive is taken for the disc's).
std::optional<std::string> DriveOrCDDrive(CDiscProbe& probe, const std::string& drive) {
    if (!drive.empty()) {
        return drive;
    }
    const char letter = probe.FindCDDrive();
    if (letter == 0) {
        return std::nullopt;
    }
    return std::string(1, letter) + ":";
}

} // namespace

char CDiscProbe::FindCDDrive() {
    const int remembered = _getdrive();
    char found = 0;
    for (int drive = 1; drive <= 26 && found == 0; ++drive) {
        if (_chdrive(drive) != 0) {
            continue;
        }
        if (_getdcwd(drive, g_currentDirectory, MAX_PATH) == nullptr) {
            continue;
        }
        if (GetDriveTypeA(g_currentDirectory) == DRIVE_CDROM) {
            found = static_cast<char>('A' + drive - 1);
        }
    }
    _chdrive(remembered);
    return found;
}

int CDiscProbe::IsDVDVideoDisc(char drive) {
    if (drive == 0) {
        drive = FindCDDrive();
    }
    std::string path;
    if (drive != 0) {
        path = kIfoPattern;
        path[0] = drive;
    }
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    char magic[kMagicLength] = {};
    DWORD read = 0;
    const BOOL ok = ReadFile(file, magic, kMagicLength, &read, nullptr);
    CloseHandle(file);
    return ok && read == kMagicLength && std::memcmp(magic, kDvdVideoMagic, kMagicLength) == 0 ? 1
                                                                                               : 0;
}

int CDiscProbe::ReadDiscID(const std::string& drive, std::string& identifier) {
    const std::optional<std::string> driveText = DriveOrCDDrive(*this, drive);
    char buffer[kDiscIdBuffer] = {};
    DWORD length = 0;
    if (driveText) {
        const std::string file = *driveText + "\\disc.id";
        length =
            GetPrivateProfileStringA("Marrowdeck", "id", "", buffer, kDiscIdBuffer, file.c_str());
    }
    if (length == 0) {
        identifier.clear();
        return 0;
    }
    identifier = buffer[0] == '&' ? std::string(buffer) : "&" + std::string(buffer);
    return 1;
}

int CDiscProbe::GetDriveVolumeName(const std::string& drive, std::string& label) {
    const std::optional<std::string> driveText = DriveOrCDDrive(*this, drive);
    const std::string root = driveText.value_or("").substr(0, kRootLength);
    char volumeName[kVolumeBuffer] = {};
    char fileSystemName[kVolumeBuffer] = {};
    DWORD serial = 0;
    DWORD maxComponent = 0;
    DWORD flags = 0;
    if (!driveText ||
        !GetVolumeInformationA(root.c_str(), volumeName, kVolumeBuffer, &serial, &maxComponent,
                               &flags, fileSystemName, kVolumeBuffer)) {
        label.clear();
        return 0;
    }
    label = volumeName;
    return 1;
}
