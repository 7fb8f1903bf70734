// The volume in the drive of the set's CD path.
#include "set/CSet.h"

#include "set/CDiscProbe.h"

#include "winbase.h"

namespace {

constexpr std::size_t kRootLength = 100;
constexpr DWORD kVolumeBuffer = 100;

// The volume name of the first 100 characters of the CD path, or nothing when the query fails.
bool QueryVolumeName(const std::string& cdPath, std::string& volumeName) {
    // A shorter path is taken whole, and an empty one gives an empty root.
    const std::string root = cdPath.substr(0, kRootLength);
    char name[kVolumeBuffer] = {};
    char fileSystemName[kVolumeBuffer] = {};
    DWORD serial = 0;
    DWORD maxComponent = 0;
    DWORD flags = 0;
    if (!GetVolumeInformationA(root.c_str(), name, kVolumeBuffer, &serial, &maxComponent, &flags,
                               fileSystemName, kVolumeBuffer)) {
        return false;
    }
    // Written only on success, so a failed query leaves the caller's string as it was.
    volumeName = name;
    return true;
}

} // namespace

int CSet::CheckVolumeName(const std::string& name) {
    std::string volumeName;
    if (!QueryVolumeName(m_strCDPath, volumeName)) {
        return 0;
    }
    // An empty name accepts whatever volume is there, provided the query succeeded; otherwise the
    // match is exact, case included.
    return name.empty() || name == volumeName ? 1 : 0;
}

int CSet::GetVolumeNameFromDrive(std::string& label) {
    CDiscProbe probe;
    return probe.GetDriveVolumeName(m_strCDPath, label);
}

// SetPathName falls back on this when the registry gives no CD path. The lowest lettered CD drive
// wins, and "d:" stands when none is found.
std::string CSet::FindCDPathByDriveScan() {
    std::string cdPath = "d:";
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        // Bit i stands for the letter 'a' + i, so bit 4 is "e:". Should GetLogicalDrives fail, it
        // gives 0 and every letter is skipped.
        if ((drives & (DWORD{1} << i)) == 0) {
            continue;
        }
        const char root[] = {static_cast<char>('a' + i), ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_CDROM) {
            cdPath = std::string(1, root[0]) + ":";
            break;
        }
    }
    return cdPath;
}
