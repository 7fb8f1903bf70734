// Streams for DOS paths with the Windows runtime library's read modes.
#pragma once

#include <cstdio>

namespace kov {

class TextModeFile {
public:
    // "rt"/"r": a carriage return directly before a line feed is dropped while reading.
    // Modes with "b" pass through unchanged. Null when the path or mode is unusable.
    static FILE* Open(const char* dosPath, const char* mode);

private:
    static FILE* WrapForTextReading(FILE* inner);
};

} // namespace kov
