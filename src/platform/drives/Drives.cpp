// GetLogicalDrives, GetDriveTypeA and the drive settings of kovplatform.h.
#include "kov/kovplatform.h"
#include "platform/drives/DriveClassifier.h"
#include "platform/drives/DriveSettings.h"
#include "platform/drives/DriveTable.h"
#include "platform/files/CurrentDrive.h"
#include "winbase.h"

DWORD GetLogicalDrives() {
    DWORD mask = 0;
    for (const kov::DriveMapping& drive : kov::DriveTable::Mappings()) {
        // Bit 0 stands for A:, so a mapping for D sets bit 3 and adds 8 to the mask. The shift
        // relies on upper-case letters.
        mask |= DWORD{1} << (drive.letter - 'A');
    }
    return mask;
}

UINT GetDriveTypeA(LPCSTR rootPathName) {
    // A null root is taken as "\", the root of the current drive. The result starts with the drive
    // letter, which is what the lookup below takes from it.
    const std::optional<std::string> path =
        kov::CurrentDrive::Absolute(rootPathName != nullptr ? rootPathName : "\\");
    if (!path) {
        return DRIVE_NO_ROOT_DIR;
    }
    const std::optional<kov::DriveMapping> drive = kov::DriveTable::Lookup((*path)[0]);
    if (!drive) {
        return DRIVE_NO_ROOT_DIR;
    }
    return kov::DriveClassifier().TypeOf(*drive);
}

namespace kov {

bool MarkDriveAsCdrom(char letter, bool cdrom) {
    return DriveSettings::SetCdrom(letter, cdrom);
}

} // namespace kov
