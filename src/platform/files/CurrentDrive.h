// The process's current drive and the current directory on each drive, as the runtime library
// keeps them for _getdrive, _chdrive, _getdcwd and _chdir.
#pragma once

#include <optional>
#include <string>

namespace kov {

class CurrentDrive {
public:
    // 1 for A: to 26 for Z:; 3 (C:) until changed.
    static int Number();
    // Fails, leaving the current drive, for a drive that does not exist or is not ready.
    static bool Change(int drive);
    // "D:\" or "D:\sub" for a drive that exists (0 is the current drive).
    static std::optional<std::string> Directory(int drive);
    // Makes an existing folder the current directory of its drive, and that drive current.
    static bool ChangeDirectory(const std::string& dosPath);
    // A DOS path made absolute: "X:rel" from X:'s current directory, "\rel" from the current
    // drive's root, "rel" from the current directory. Nothing for an empty path, a bad drive
    // or a network path.
    static std::optional<std::string> Absolute(const std::string& dosPath);
    // Back to C: with every drive at its root.
    static void Forget();

private:
    static bool DriveExists(int drive);
};

} // namespace kov
