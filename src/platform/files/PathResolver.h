// The one way from a file name that the system gives to the Unix file that the platform opens,
// as the runtime library's fopen and CreateFileA find files on Windows: "X:\dir\file" as it is,
// "file" and "dir\file" from the current directory, "\dir\file" from the current drive's root,
// "X:file" from X:'s current directory (CurrentDrive); then through the drives (DosPath).
#pragma once

#include <optional>
#include <string>

namespace kov {

class PathResolver {
public:
    struct Resolved {
        std::string dosPath;  // absolute: "X:\..."
        std::string unixPath; // where the file is, or would be
    };

    // Nothing for an empty or network name, a drive that is not mapped, or a path that would
    // lead off a CD-ROM drive's disc.
    static std::optional<Resolved> Resolve(const std::string& fileName);
};

} // namespace kov
