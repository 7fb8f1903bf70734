/*
 * Turns the links in the prefix's dosdevices folder into drive mappings, and creates or removes
 * those links on request. Mappings collects the linked drives first and then lets
 * AddDetectedDrives add the machine's optical ones. Lookup tries the letter's own links before it
 * builds that whole list. The mappings are not kept between calls, so a changed link shows at the
 * next one.
 */
#include "platform/drives/DriveTable.h"

#include "kov/kovplatform.h"
#include "platform/core/Prefix.h"
#include "platform/drives/DriveClassifier.h"

#include <algorithm>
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

// Gives ".../dosdevices/d:" for the folder of D: and ".../dosdevices/d::" for its device. The
// letter must be valid; the callers reject others first.
std::string DriveTable::LinkPath(char letter, bool device) {
    const char lower = static_cast<char>(NormalizeLetter(letter) - 'A' + 'a');
    return Prefix::DosDevicesPath() + "/" + lower + (device ? "::" : ":");
}

// A relative target counts from the dosdevices folder, as the link itself does.
std::string DriveTable::ReadLinkTarget(const std::string& linkPath) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(linkPath, ec))) {
        return {};
    }
    fs::path target = fs::read_symlink(linkPath, ec);
    if (ec) {
        return {};
    }
    if (target.is_relative()) {
        target = fs::path(linkPath).parent_path() / target;
    }
    // Works on the text alone, so a target that does not exist still gives a path:
    // <prefix>/dosdevices/../drive_c becomes <prefix>/drive_c.
    return target.lexically_normal().string();
}

std::optional<DriveMapping> DriveTable::LookupMapped(char letter) {
    const char upper = NormalizeLetter(letter);
    if (upper == 0) {
        return std::nullopt;
    }
    DriveMapping m;
    m.letter = upper;
    m.folder = ReadLinkTarget(LinkPath(upper, false));
    m.device = ReadLinkTarget(LinkPath(upper, true));
    // Either link is enough: a drive with only a device is mapped too, with an empty folder.
    if (m.folder.empty() && m.device.empty()) {
        return std::nullopt;
    }
    return m;
}

std::vector<DriveMapping> DriveTable::MappedDrives() {
    std::vector<DriveMapping> result;
    for (char l = 'A'; l <= 'Z'; ++l) {
        if (auto m = LookupMapped(l)) {
            result.push_back(*m);
        }
    }
    return result;
}

void DriveTable::AddDetectedDrives(std::vector<DriveMapping>& drives) {
    const DriveClassifier classifier;
    for (const DriveMapping& m : drives) {
        if (classifier.IsCdrom(m)) {
            return;
        }
    }
    auto isTaken = [&](char letter) {
        for (const DriveMapping& m : drives) {
            if (m.letter == letter) {
                return true;
            }
        }
        return false;
    };
    // The letter is not advanced after a drive is added; isTaken sees the grown list and passes
    // over it in the next round. With C:, D: and F: mapped, two optical drives get E: and G:. Once
    // Z: is passed, the remaining drives are left out.
    char next = 'D';
    for (const OpticalDrive& optical : classifier.Scanner().Scan()) {
        while (next <= 'Z' && isTaken(next)) {
            ++next;
        }
        if (next > 'Z') {
            break;
        }
        drives.push_back(DriveMapping{next, optical.mountPoint, optical.device, true});
    }
    // A detected drive may have filled a gap before a mapped letter, so the list is put back in
    // letter order.
    std::sort(drives.begin(), drives.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
}

std::vector<DriveMapping> DriveTable::Mappings() {
    std::vector<DriveMapping> drives = MappedDrives();
    AddDetectedDrives(drives);
    return drives;
}

std::optional<DriveMapping> DriveTable::Lookup(char letter) {
    // A mapped letter is answered from its links alone, without looking for optical drives.
    if (auto mapped = LookupMapped(letter)) {
        return mapped;
    }
    const char upper = NormalizeLetter(letter);
    for (const DriveMapping& m : Mappings()) {
        if (m.letter == upper) {
            return m;
        }
    }
    return std::nullopt;
}

bool DriveTable::ReplaceLink(const std::string& target, const std::string& link, bool directory) {
    std::error_code ec;
    fs::create_directories(Prefix::DosDevicesPath(), ec);
    // Creating a symlink fails where something already exists, so the old link goes first; this
    // removes the link itself, not what it points to. Each call sets the error code anew, so the
    // result tells only whether the new link was made.
    fs::remove(link, ec);
    if (directory) {
        fs::create_directory_symlink(target, link, ec);
    } else {
        fs::create_symlink(target, link, ec);
    }
    return !ec;
}

bool DriveTable::Map(char letter, const std::string& unixFolder) {
    if (NormalizeLetter(letter) == 0 || unixFolder.empty()) {
        return false;
    }
    return ReplaceLink(unixFolder, LinkPath(letter, false), true);
}

bool DriveTable::MapDevice(char letter, const std::string& deviceOrImage) {
    if (NormalizeLetter(letter) == 0 || deviceOrImage.empty()) {
        return false;
    }
    return ReplaceLink(deviceOrImage, LinkPath(letter, true), false);
}

bool DriveTable::Unmap(char letter) {
    if (NormalizeLetter(letter) == 0) {
        return false;
    }
    std::error_code ec;
    // Both removals run before the results are joined; inside the || a removed folder link would
    // leave the device link in place. A missing link counts as false, so the answer is true when
    // at least one was removed.
    const bool folder = fs::remove(LinkPath(letter, false), ec);
    const bool device = fs::remove(LinkPath(letter, true), ec);
    return folder || device;
}

bool MapDrive(char letter, const std::string& unixFolder) {
    return DriveTable::Map(letter, unixFolder);
}

bool MapDriveDevice(char letter, const std::string& deviceOrImage) {
    return DriveTable::MapDevice(letter, deviceOrImage);
}

bool UnmapDrive(char letter) {
    return DriveTable::Unmap(letter);
}

} // namespace kov
