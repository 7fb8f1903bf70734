// Finds the optical drives of this machine and where their media are mounted, from the kernel's
// CD-ROM list (/proc/sys/dev/cdrom/info) and the mount table (/proc/self/mounts).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct OpticalDrive {
    std::string device;     // "/dev/sr0"
    std::string mountPoint; // where its medium is mounted; empty when it is not
};

// Where the scanner reads the system's tables; tests point it at files of their own.
struct SystemTables {
    std::string cdromInfo = "/proc/sys/dev/cdrom/info";
    std::string mounts = "/proc/self/mounts";
    std::string deviceFolder = "/dev";
};

class OpticalMediaScanner {
public:
    struct Mount {
        std::string source;
        std::string mountPoint;
        std::string fsType;
    };

    // On the tables in use: the system's, unless a test replaced them.
    OpticalMediaScanner();
    explicit OpticalMediaScanner(SystemTables tables);

    // Replaces the system's tables for every scanner made afterwards (tests); a platform reset
    // restores them.
    static void OverrideTables(SystemTables tables);
    static void ClearTablesOverride();

    // The kernel's optical drives in its order, then file systems of disc format (ISO 9660,
    // UDF) mounted from other devices, such as disc images on a loop device.
    std::vector<OpticalDrive> Scan() const;
    // Whether the folder is the mount point of an optical drive or of a disc file system.
    bool IsOpticalMountPoint(const std::string& folder) const;
    // Whether the device (or a link to it) is one of the kernel's optical drives.
    bool IsOpticalDevice(const std::string& device) const;

    // What is mounted on the folder itself (the last mount there, the one visible), if anything.
    std::optional<Mount> MountOn(const std::string& folder) const;

    // The parsing itself, on the texts of the two tables.
    static std::vector<std::string> ParseDriveNames(std::string_view cdromInfo);
    static std::vector<Mount> ParseMounts(std::string_view mounts);

private:
    std::vector<std::string> DriveDevices() const;
    std::vector<Mount> Mounts() const;
    bool IsDiscFileSystem(const std::string& fsType) const;
    bool SameDevice(const std::string& a, const std::string& b) const;

    SystemTables tables_;
};

} // namespace kov
