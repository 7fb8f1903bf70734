// Files read and written whole by the tool: inputs must be regular files (a folder or a pipe is
// refused at once, not read as empty or waited on), and an output is replaced only once its new
// content is safely on disk, so a failed write leaves the old output as it was.
#pragma once

#include <optional>
#include <string>

class CWholeFile {
public:
    // The file's bytes; nullopt with `error` set ("a folder", "not a regular file", or the
    // system's reason) when it cannot be read.
    static std::optional<std::string> Read(const std::string& path, std::string& error);

    // Writes a temporary file beside `path`, syncs it and renames it over `path`. A symbolic link
    // is written through to its final target; an existing file keeps its mode and, where allowed,
    // its owner. An existing output that is a device or a pipe is written where it is, since
    // nothing can take its place. False with `error` set on failure.
    static bool Replace(const std::string& path, const std::string& bytes, std::string& error);
};
