/*
 * Reads and changes drive letters as symlinks in the dosdevices folder, keeping no copy in memory.
 * Letters are normalised first, LinkPath turns them into link names, and ReadLinkTarget resolves
 * what a link points to. Lookup combines the folder and device links of one letter, and Mappings
 * repeats that from A to Z.
 */
#include "platform/DriveTable.h"

#include "platform/Prefix.h"
#include "platform/kovplatform.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kov {

char DriveTable::NormalizeLetter(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        return static_cast<char>(letter - 'a' + 'A');
    }
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

// Needs a valid letter, which callers check first. 'D' gives "d:" for the folder and "d::" for the
// device, since the links have lower-case names.
std::string DriveTable::LinkPath(char letter, bool device) {
    const char lower = static_cast<char>(NormalizeLetter(letter) - 'A' + 'a');
    return Prefix::DosDevicesPath() + "/" + lower + (device ? "::" : ":");
}

// A relative target counts from the dosdevices folder, as the link itself does.
std::string DriveTable::ReadLinkTarget(const std::string& linkPath) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing is still read.
    if (!fs::is_symlink(fs::symlink_status(linkPath, ec))) {
        return {};
    }
    fs::path target = fs::read_symlink(linkPath, ec);
    if (ec) {
        return {};
    }
    if (target.is_relative()) {
        // For example, "../drive_c" in <prefix>/dosdevices becomes <prefix>/drive_c. The path is
        // normalised as text, without checking that it exists.
        target = fs::path(linkPath).parent_path() / target;
    }
    return target.lexically_normal().string();
}

std::optional<DriveMapping> DriveTable::Lookup(char letter) {
    const char upper = NormalizeLetter(letter);
    if (upper == 0) {
        return std::nullopt;
    }
    DriveMapping m;
    m.letter = upper;
    m.folder = ReadLinkTarget(LinkPath(upper, false));
    m.device = ReadLinkTarget(LinkPath(upper, true));
    // One of the two links is enough, so a device without a folder still counts as mapped.
    if (m.folder.empty() && m.device.empty()) {
        return std::nullopt;
    }
    return m;
}

std::vector<DriveMapping> DriveTable::Mappings() {
    std::vector<DriveMapping> result;
    for (char l = 'A'; l <= 'Z'; ++l) {
        if (auto m = Lookup(l)) {
            result.push_back(*m);
        }
    }
    return result;
}

bool DriveTable::Map(char letter, const std::string& unixFolder) {
    if (NormalizeLetter(letter) == 0 || unixFolder.empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(Prefix::DosDevicesPath(), ec);
    const std::string link = LinkPath(letter, false);
    // Creating a symlink fails if the name is taken, so the old link goes first; remove deletes
    // the link, not the folder behind it. The device link is left alone.
    fs::remove(link, ec);
    fs::create_directory_symlink(unixFolder, link, ec);
    // Each call resets ec, so this reports the symlink creation alone.
    return !ec;
}

bool DriveTable::Unmap(char letter) {
    if (NormalizeLetter(letter) == 0) {
        return false;
    }
    std::error_code ec;
    // Both removals run before the results are combined; joining the calls with || would skip the
    // device link once the folder link was removed.
    const bool folder = fs::remove(LinkPath(letter, false), ec);
    const bool device = fs::remove(LinkPath(letter, true), ec);
    return folder || device;
}

bool MapDrive(char letter, const std::string& unixFolder) {
    return DriveTable::Map(letter, unixFolder);
}

bool UnmapDrive(char letter) {
    return DriveTable::Unmap(letter);
}

} // namespace kov
