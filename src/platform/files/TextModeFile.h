// Streams for DOS paths with the Windows runtime library's read modes.
#pragma once

#include <cstdio>
#include <string>

namespace kov {

class TextModeFile {
public:
    // The name is found as PathResolver finds it. "rt"/"r": a carriage return directly before a
    // line feed is dropped while reading. Modes with "b" pass through unchanged. The reading
    // modes open only a regular file (RegularFile). Null when the name or mode is unusable.
    static FILE* Open(const char* dosPath, const char* mode);

private:
    static std::string UnixMode(const char* mode);
    static FILE* OpenForReading(const std::string& unixPath);
    static FILE* WrapForTextReading(FILE* inner);
};

} // namespace kov
