/*
 * Turns the kernel's CD-ROM list and the mount table into a list of optical drives, and answers
 * whether a folder or device belongs to one. The static parsers work on text alone; the member
 * functions read the files, parse them and match device names through their canonical paths. A
 * scanner keeps just the table paths it was built with and reads the files again on each query, so
 * its answers follow discs as they are mounted and unmounted. The override of those paths is
 * shared by the whole process and guarded by a mutex.
 */
#include "platform/drives/OpticalMediaScanner.h"

#include "kov/kovplatform.h"
#include "platform/core/PlatformState.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace kov {

namespace {

// Reads to the end of the stream and not by file size, because files under /proc report a size of
// zero. A file that cannot be opened gives an empty text, which the parsers turn into an empty
// list.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines are views into the text, so the text must outlive them. A final line feed adds no
// empty line: "a\nb\n" gives "a" and "b", while blank lines in between are kept.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) {
            break;
        }
        // The last field has no blank after it, so the search gives npos; the minimum turns that
        // into the end of the line and lets the loop finish.
        const std::size_t end = std::min(line.find_first_of(" \t", pos), line.size());
        fields.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The mount table writes blanks, backslashes and line feeds in names as "\ooo".
std::string UnescapeMountField(std::string_view field) {
    std::string result;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three octal digits must follow the backslash within the field, else it is copied as it
        // is. For "\040" the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            result += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                        (field[i + 3] - '0'));
            i += 3;
        } else {
            result += field[i];
        }
    }
    return result;
}

// sr0 before sr1 before sr10, whatever order the kernel lists them in.
bool NaturalLess(const std::string& a, const std::string& b) {
    // The shorter name goes first and only equal lengths compare as text, as plain text order
    // would put sr10 before sr2.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Device links (/dev/cdrom, /dev/disk/by-label/...) resolved; mount sources that are no path
// ("tmpfs", "proc") stay as they are.
std::string CanonicalPath(const std::string& path) {
    // realpath would look up a bare name in the working directory, where a file called "proc"
    // could match by chance.
    if (!path.starts_with('/')) {
        return path;
    }
    // With a null buffer realpath allocates the result, which must be released with free. A path
    // that does not resolve, such as a device that is gone, is returned unchanged.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

namespace {

std::mutex tablesMutex;
std::optional<SystemTables> tablesOverride;

const ResetHookRegistration forgetTablesOverride{&OpticalMediaScanner::ClearTablesOverride};

SystemTables TablesInUse() {
    // The copy is made under the lock, so a scanner keeps its own tables when another thread
    // changes the override later.
    std::lock_guard lock(tablesMutex);
    return tablesOverride.value_or(SystemTables{});
}

} // namespace

OpticalMediaScanner::OpticalMediaScanner() : tables_(TablesInUse()) {}

OpticalMediaScanner::OpticalMediaScanner(SystemTables tables) : tables_(std::move(tables)) {}

void OpticalMediaScanner::OverrideTables(SystemTables tables) {
    std::lock_guard lock(tablesMutex);
    tablesOverride = std::move(tables);
}

void OpticalMediaScanner::ClearTablesOverride() {
    std::lock_guard lock(tablesMutex);
    tablesOverride.reset();
}

void OverrideSystemTables(const std::string& cdromInfoFile, const std::string& mountsFile,
                          const std::string& deviceFolder) {
    OpticalMediaScanner::OverrideTables(SystemTables{cdromInfoFile, mountsFile, deviceFolder});
}

std::vector<std::string> OpticalMediaScanner::ParseDriveNames(std::string_view cdromInfo) {
    constexpr std::string_view kDriveNameLabel = "drive name:";
    std::vector<std::string> names;
    for (std::string_view line : SplitLines(cdromInfo)) {
        if (!line.starts_with(kDriveNameLabel)) {
            continue;
        }
        for (std::string& name : SplitFields(line.substr(kDriveNameLabel.size()))) {
            // A device name is a plain name; anything else is not the kernel's list.
            if (name.find('/') == std::string::npos && name != "." && name != "..") {
                names.push_back(std::move(name));
            }
        }
        // Only the first line with the label counts; later ones are not looked at.
        break;
    }
    // Sorting must come before the removal of duplicates, since std::unique drops only neighbours
    // that are equal.
    std::sort(names.begin(), names.end(), NaturalLess);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<OpticalMediaScanner::Mount> OpticalMediaScanner::ParseMounts(std::string_view mounts) {
    std::vector<Mount> result;
    for (std::string_view line : SplitLines(mounts)) {
        const std::vector<std::string> fields = SplitFields(line);
        // The first three fields are source, mount point and type. A shorter line is skipped, and
        // the fields after them are ignored.
        if (fields.size() < 3) {
            continue;
        }
        // Unescaping has to follow the splitting: "/media/My\040Disc" unescaped first would fall
        // apart into two fields at its blank.
        result.push_back(Mount{UnescapeMountField(fields[0]), UnescapeMountField(fields[1]),
                               UnescapeMountField(fields[2])});
    }
    return result;
}

std::vector<std::string> OpticalMediaScanner::DriveDevices() const {
    std::vector<std::string> devices;
    for (const std::string& name : ParseDriveNames(ReadWholeFile(tables_.cdromInfo))) {
        devices.push_back(CanonicalPath(tables_.deviceFolder + "/" + name));
    }
    return devices;
}

std::vector<OpticalMediaScanner::Mount> OpticalMediaScanner::Mounts() const {
    return ParseMounts(ReadWholeFile(tables_.mounts));
}

bool OpticalMediaScanner::IsDiscFileSystem(const std::string& fsType) const {
    return fsType == "iso9660" || fsType == "udf";
}

bool OpticalMediaScanner::SameDevice(const std::string& a, const std::string& b) const {
    // Equal names are settled without touching the file system; the links are resolved only when
    // the texts differ.
    return a == b || CanonicalPath(a) == CanonicalPath(b);
}

bool OpticalMediaScanner::IsOpticalDevice(const std::string& device) const {
    const std::vector<std::string> devices = DriveDevices();
    return std::any_of(devices.begin(), devices.end(),
                       [&](const std::string& d) { return SameDevice(d, device); });
}

std::vector<OpticalDrive> OpticalMediaScanner::Scan() const {
    const std::vector<Mount> mounts = Mounts();
    std::vector<OpticalDrive> drives;
    auto alreadyListed = [&](const std::string& device) {
        return std::any_of(drives.begin(), drives.end(),
                           [&](const OpticalDrive& d) { return SameDevice(d.device, device); });
    };
    for (const std::string& device : DriveDevices()) {
        OpticalDrive drive{device, {}};
        for (const Mount& mount : mounts) {
            // For a device mounted in several places the first entry of the table gives the mount
            // point. Without a match it stays empty and the drive is still listed.
            if (SameDevice(mount.source, device)) {
                drive.mountPoint = mount.mountPoint;
                break;
            }
        }
        drives.push_back(std::move(drive));
    }
    for (const Mount& mount : mounts) {
        // The check sees the drives added so far, by this loop too. So a disc in a kernel drive is
        // not listed again, and an image device mounted twice appears once, with its first mount
        // point.
        if (IsDiscFileSystem(mount.fsType) && !alreadyListed(mount.source)) {
            drives.push_back(OpticalDrive{mount.source, mount.mountPoint});
        }
    }
    return drives;
}

std::optional<OpticalMediaScanner::Mount>
OpticalMediaScanner::MountOn(const std::string& folder) const {
    // A link to the mount point or a trailing slash would otherwise never equal the table's entry.
    const std::string canonicalFolder = CanonicalPath(folder);
    const std::vector<Mount> mounts = Mounts();
    // The table's mount points are canonical already.
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
        if (it->mountPoint == canonicalFolder) {
            return *it;
        }
    }
    return std::nullopt;
}

bool OpticalMediaScanner::IsOpticalMountPoint(const std::string& folder) const {
    const std::optional<Mount> mount = MountOn(folder);
    // Either test is enough: the type catches a disc image on a loop device, the source catches a
    // kernel drive whose medium has another file system. The kernel's list is read only when the
    // type does not decide.
    return mount && (IsDiscFileSystem(mount->fsType) || IsOpticalDevice(mount->source));
}

} // namespace kov
