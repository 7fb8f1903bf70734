// Opening a file for reading when the file comes from outside (a disc, a page's link, a
// configuration file): only a regular file opens, and a FIFO or a device never holds the
// caller up. Every open of a file for reading in the platform goes through here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kov {

class RegularFile {
public:
    // A descriptor open for reading (close-on-exec, blocking reads), or -1 with errno: EISDIR
    // for a folder, EACCES for anything else that is not a regular file (a FIFO, a device, a
    // socket), or what open(2) reports. The open does not wait for a FIFO's writer, and the
    // kind is checked on the open descriptor, so a name swapped meanwhile cannot slip through.
    static int OpenForReading(const std::string& unixPath);

    // The first maxBytes bytes of the regular file (all of it when shorter), read at once.
    // Nothing when it cannot be opened or a read fails.
    static std::optional<std::string> ReadAtMost(const std::string& unixPath, std::size_t maxBytes);
};

} // namespace kov
