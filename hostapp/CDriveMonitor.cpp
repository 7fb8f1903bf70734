/*
 * Follows the channel's disc drive: which letter it has, what is in it, and when a disc comes or
 * goes. ChannelDrive takes the letter from the registry, else from the first CD-ROM drive, else D.
 * DiscPath and OnDeviceChange ask it anew on each call, so a changed registry value counts without
 * a restart. Volume events are logged for each letter they name, but only the channel's own drive
 * reaches the m_tell callback.
 */
#include "CDriveMonitor.h"

#include "dbt.h"
#include "kov/kovdrives.h"
#include "kov/kovplatform.h"
#include "winbase.h"
#include "winreg.h"
#include "winuser.h"

#include <cctype>
#include <filesystem>
#include <string>

namespace {

constexpr char kMainKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";

std::string RegistryCdPath() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return {};
    }
    char value[256] = {};
    // One byte less than the zeroed buffer, so the text stays terminated even when the stored
    // value has no zero of its own.
    DWORD size = sizeof value - 1;
    RegQueryValueExA(key, "CD Path", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return value;
}

char FirstCdromDrive() {
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        const char root[] = {static_cast<char>('A' + i), ':', '\\', '\0'};
        // Bit i stands for the letter 'A' + i: a mask of 0x8 has bit 3 set, which is D.
        if ((drives & (DWORD{1} << i)) != 0 && GetDriveTypeA(root) == DRIVE_CDROM) {
            return root[0];
        }
    }
    return '\0';
}

} // namespace

CDriveMonitor::CDriveMonitor(CHostLog& log, std::function<void(Change)> tell)
    : m_log(log), m_tell(std::move(tell)) {}

char CDriveMonitor::ChannelDrive() {
    const std::string cdPath = RegistryCdPath();
    if (!cdPath.empty() && std::isalpha(static_cast<unsigned char>(cdPath[0]))) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(cdPath[0])));
    }
    const char first = FirstCdromDrive();
    return first != '\0' ? first : 'D';
}

std::optional<std::string> CDriveMonitor::DiscPath() {
    const char drive = ChannelDrive();
    const char root[] = {drive, ':', '\\', '\0'};
    char label[64] = {};
    // An empty drive has no volume to describe.
    if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) {
        return std::nullopt;
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
    // For drive D this is the dosdevices entry "d::" of the prefix. If it is a readable link, its
    // target is the answer; otherwise the Unix path of the drive's root is.
    const std::filesystem::path device =
        std::filesystem::path(kov::PrefixPath()) / "dosdevices" / (std::string(1, lower) + "::");
    std::error_code ec;
    if (std::filesystem::is_symlink(device, ec)) {
        const std::filesystem::path target = std::filesystem::read_symlink(device, ec);
        if (!ec) {
            // A relative target counts from the folder holding the link, not from the process's
            // working directory.
            return target.is_absolute() ? target.string()
                                        : (device.parent_path() / target).string();
        }
    }
    return kov::DosToUnixPath(root);
}

void CDriveMonitor::OnDeviceChange(WPARAM event, LPARAM data) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) {
        return;
    }
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    // The unit mask exists only in the volume form of the message, so the type in the common
    // header must be checked before the cast below.
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_VOLUME) {
        return;
    }
    const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(data);
    const char drive = ChannelDrive();
    const bool arrival = event == DBT_DEVICEARRIVAL;
    // One message can name several drives: 0x18 is D and E, both logged, and with D as the
    // channel's drive m_tell is called once.
    for (int i = 0; i < 26; ++i) {
        if ((volume->dbcv_unitmask & (DWORD{1} << i)) == 0) {
            continue;
        }
        const char letter = static_cast<char>('A' + i);
        m_log.Write(std::string("drive ") + letter + ": " + (arrival ? "arrival" : "removal") +
                    (letter == drive ? "" : " (not the channel's drive)"));
        if (letter == drive) {
            m_tell(arrival ? Change::Inserted : Change::Ejected);
        }
    }
}

void CDriveMonitor::LookNow() {
    kov::PollDrivesNow();
}
