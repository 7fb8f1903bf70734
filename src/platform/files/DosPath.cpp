/*
 * Maps DOS paths to Unix paths and back by way of the drive table. ToUnix walks down from the
 * drive's folder one component at a time, matching each against the real directory entries until
 * one is missing. FromUnix goes the other way: it resolves the path and picks the mapped folder
 * that lies closest above it. Text is converted between UTF-8 and the code page at this border, so
 * file system calls see UTF-8 and DOS strings see code page bytes.
 */
#include "platform/files/DosPath.h"

#include "kov/kovplatform.h"
#include "platform/core/Cp1252.h"
#include "platform/drives/DriveClassifier.h"
#include "platform/drives/DriveTable.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace kov {

std::vector<std::string> DosPath::Components(const std::string& afterDrive) {
    std::vector<std::string> parts;
    std::string current;
    // Ends the component collected so far. For "\A\.\B\..\C" the parts become A, then A and B,
    // then A again, then A and C.
    auto flush = [&] {
        if (current == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!current.empty() && current != ".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (char c : afterDrive) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            current += c;
        }
    }
    // The last component has no separator after it, so the loop has not stored it yet.
    flush();
    return parts;
}

// An exact match wins; otherwise the first entry equal without regard to case in the code page.
std::string DosPath::FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    struct stat st {};
    const std::string exact = folder + "/" + name;
    // lstat, unlike stat, also finds a link whose target is missing, so such a link counts as an
    // existing entry.
    if (lstat(exact.c_str(), &st) == 0) {
        return name;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) {
        return {};
    }
    // Both names are compared in the code page, since the comparison without regard to case works
    // on its bytes. An empty result means that no entry matched or the folder could not be opened.
    const std::string wanted = Cp1252::FromUtf8(name);
    while (const dirent* e = readdir(dir.get())) {
        if (Cp1252::EqualIgnoringCase(Cp1252::FromUtf8(e->d_name), wanted)) {
            return e->d_name;
        }
    }
    return {};
}

std::optional<std::string> DosPath::ToUnix(const std::string& dosPath) {
    if (dosPath.size() < 2 || dosPath[1] != ':') {
        return std::nullopt;
    }
    const auto drive = DriveTable::Lookup(dosPath[0]);
    if (!drive || drive->folder.empty()) {
        return std::nullopt;
    }
    std::string path = drive->folder;
    // The deepest entry of the path that exists; below it nothing does, so no link either.
    std::string deepestEntry;
    // Once a component is missing, nothing below it can exist, so the rest are appended as given
    // without searching directories.
    bool exists = true;
    for (const std::string& part : Components(dosPath.substr(2))) {
        const std::string unixName = Cp1252::ToUtf8(part);
        std::string found = exists ? FindEntryIgnoringCase(path, unixName) : std::string();
        if (found.empty()) {
            exists = false;
            found = unixName;
        }
        // A drive folder of "/" already ends in a slash, and adding another would give "//home".
        path += (path.empty() || path.back() != '/') ? "/" + found : found;
        if (exists) {
            deepestEntry = path;
        }
    }
    // The deepest existing entry is tested instead of the whole path, because canonical fails on a
    // path whose end is missing. A path with no existing component has followed no link and needs
    // no test.
    if (!deepestEntry.empty() && !StaysInFolder(deepestEntry, drive->folder) &&
        DriveClassifier().IsCdrom(*drive)) {
        return std::nullopt;
    }
    return path;
}

// Where the entry really is, every link followed, must be the folder or below it. A link that
// points nowhere, or round in a loop, has no such place and does not stay.
bool DosPath::StaysInFolder(const std::string& entry, const std::string& folder) {
    std::error_code ec;
    const fs::path realFolder = fs::canonical(folder, ec);
    if (ec) {
        return false;
    }
    const fs::path realEntry = fs::canonical(entry, ec);
    if (ec) {
        return false;
    }
    // Compares whole path components, so "/mnt/cd2/x" is not taken to be inside "/mnt/cd", as a
    // comparison of characters would have it.
    return std::mismatch(realFolder.begin(), realFolder.end(), realEntry.begin(), realEntry.end())
               .first == realFolder.end();
}

std::optional<std::string> DosPath::FromUnix(const std::string& unixPath) {
    if (unixPath.empty() || unixPath.front() != '/') {
        return std::nullopt;
    }
    std::error_code ec;
    // weakly_canonical resolves links in the part that exists and accepts a missing end, so a file
    // yet to be created can be translated too.
    const fs::path wanted = fs::weakly_canonical(unixPath, ec);
    if (ec) {
        return std::nullopt;
    }
    const std::string wantedText = wanted.string();
    char bestLetter = 0;
    std::string bestRest;
    size_t bestLength = 0;
    for (const DriveMapping& m : DriveTable::Mappings()) {
        if (m.folder.empty()) {
            continue;
        }
        const std::string root = fs::weakly_canonical(m.folder, ec).string();
        if (ec) {
            continue;
        }
        // The character after the prefix must be a slash or the end; otherwise "/mnt/cd2" would
        // match a drive at "/mnt/cd".
        const bool isPrefix =
            wantedText.compare(0, root.size(), root) == 0 &&
            (wantedText.size() == root.size() || root == "/" || wantedText[root.size()] == '/');
        if (isPrefix && (bestLetter == 0 || root.size() > bestLength)) {
            bestLetter = m.letter;
            bestLength = root.size();
            bestRest = wantedText.substr(root == "/" ? 1 : root.size());
        }
    }
    if (bestLetter == 0) {
        return std::nullopt;
    }
    std::string dos = std::string(1, bestLetter) + ":";
    // Below the root folder "/" the rest is "home/u" with no leading slash, so the backslash is
    // added here. For other folders the rest starts with its own slash.
    if (!bestRest.empty() && bestRest.front() != '/') {
        dos += '\\';
    }
    for (char c : Cp1252::FromUtf8(bestRest)) {
        dos += c == '/' ? '\\' : c;
    }
    // The drive's folder itself has an empty rest. "C:" alone would mean the current directory of
    // C:, so it becomes "C:\".
    if (dos.size() == 2) {
        dos += '\\';
    }
    return dos;
}

std::optional<std::string> DosToUnixPath(const std::string& dosPath) {
    return DosPath::ToUnix(dosPath);
}

std::optional<std::string> UnixToDosPath(const std::string& unixPath) {
    return DosPath::FromUnix(unixPath);
}

} // namespace kov
