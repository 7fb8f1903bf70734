/*
 * Keeps one current drive and one current directory per drive for the whole process, guarded by a
 * single mutex. Change and ChangeDirectory check the drive table and the medium before they take
 * the lock, and store the new state only when the checks pass. ChangeDirectory runs its argument
 * through Absolute, which fills in the missing drive or directory from the same state. Directories
 * are stored without drive or leading backslash, so readers put "X:\" in front.
 */
#include "platform/files/CurrentDrive.h"

#include "platform/core/PlatformState.h"
#include "platform/drives/DriveClassifier.h"
#include "platform/drives/DriveTable.h"
#include "platform/files/DosPath.h"

#include <array>
#include <mutex>

namespace kov {

namespace {

constexpr int kDriveC = 3;
constexpr int kDriveCount = 26;

struct State {
    int current = kDriveC;
    // The folder below the root of each drive, components joined by backslashes; empty: root.
    std::array<std::string, kDriveCount> directories;
};

// Guards `state`. It is not recursive, so a method that holds it must not call another one that
// locks, such as Number.
std::mutex stateMutex;
State state;

const ResetHookRegistration forgetCurrentDrive{&CurrentDrive::Forget};

// Drive 1 gives 'A' and drive 3 gives 'C'. The number must already be in range.
char LetterOf(int drive) {
    return static_cast<char>('A' + drive - 1);
}

bool IsDriveNumber(int drive) {
    return drive >= 1 && drive <= kDriveCount;
}

// {"A", "B"} gives "A\B", and no components give an empty string, which stands for the root.
std::string JoinComponents(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) {
            joined += '\\';
        }
        joined += part;
    }
    return joined;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

bool CurrentDrive::DriveExists(int drive) {
    return IsDriveNumber(drive) && DriveTable::Lookup(LetterOf(drive)).has_value();
}

int CurrentDrive::Number() {
    std::lock_guard lock(stateMutex);
    return state.current;
}

bool CurrentDrive::Change(int drive) {
    if (!IsDriveNumber(drive)) {
        return false;
    }
    const std::optional<DriveMapping> mapping = DriveTable::Lookup(LetterOf(drive));
    if (!mapping || !DriveClassifier().IsReady(*mapping)) {
        return false;
    }
    std::lock_guard lock(stateMutex);
    state.current = drive;
    return true;
}

std::optional<std::string> CurrentDrive::Directory(int drive) {
    if (drive == 0) {
        // Number locks the mutex itself, so this has to come before the lock below.
        drive = Number();
    }
    if (!DriveExists(drive)) {
        return std::nullopt;
    }
    std::lock_guard lock(stateMutex);
    return std::string(1, LetterOf(drive)) + ":\\" + state.directories[drive - 1];
}

std::optional<std::string> CurrentDrive::Absolute(const std::string& dosPath) {
    // Network paths (\\server\share) have no drive.
    if (dosPath.empty() ||
        (dosPath.size() >= 2 && IsSeparator(dosPath[0]) && IsSeparator(dosPath[1]))) {
        return std::nullopt;
    }
    const bool hasDrive = dosPath.size() >= 2 && dosPath[1] == ':';
    // A path with both drive and root is returned as it stands: the letter is not checked here,
    // and "." and ".." remain in it.
    if (hasDrive && dosPath.size() >= 3 && IsSeparator(dosPath[2])) {
        return dosPath;
    }
    int drive = Number();
    std::string rest = dosPath;
    if (hasDrive) {
        const char letter = DriveTable::NormalizeLetter(dosPath[0]);
        if (letter == 0) {
            return std::nullopt;
        }
        // 'D' gives 4. From here on `drive` is between 1 and 26, which the array index below
        // relies on.
        drive = letter - 'A' + 1;
        rest = dosPath.substr(2);
    }
    const std::string root = std::string(1, LetterOf(drive)) + ":\\";
    // Covers "\x", which takes the current drive. "D:\x" has already been returned above.
    if (!rest.empty() && IsSeparator(rest.front())) {
        return root + rest.substr(1);
    }
    std::string directory;
    {
        std::lock_guard lock(stateMutex);
        directory = state.directories[drive - 1];
    }
    if (directory.empty()) {
        return root + rest;
    }
    // With D: in "SUB", "D:x" gives "D:\SUB\x" and "D:" alone gives "D:\SUB".
    return rest.empty() ? root + directory : root + directory + "\\" + rest;
}

bool CurrentDrive::ChangeDirectory(const std::string& dosPath) {
    const std::optional<std::string> absolute = Absolute(dosPath);
    if (!absolute) {
        return false;
    }
    // Like the drive itself, a directory on a drive without its medium cannot become current.
    const std::optional<DriveMapping> mapping = DriveTable::Lookup((*absolute)[0]);
    if (!mapping || !DriveClassifier().IsReady(*mapping)) {
        return false;
    }
    // The folder is tested through its Unix path, but the DOS spelling the caller gave is what
    // gets stored.
    const std::optional<std::string> unixPath = DosPath::ToUnix(*absolute);
    if (!unixPath || !DriveClassifier::IsFolder(*unixPath)) {
        return false;
    }
    const int drive = DriveTable::NormalizeLetter((*absolute)[0]) - 'A' + 1;
    std::lock_guard lock(stateMutex);
    // Components applies "." and "..", so "C:\A\..\B" is stored as "B". Directory and drive change
    // under one lock, so no other thread sees one without the other.
    state.directories[drive - 1] = JoinComponents(DosPath::Components(absolute->substr(2)));
    state.current = drive;
    return true;
}

void CurrentDrive::Forget() {
    std::lock_guard lock(stateMutex);
    state = State{};
}

} // namespace kov
