// Reads the lines of the configuration files: scrambled set files and plain files.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class CLineReader {
public:
    // One line of a set file opened in byte mode, unscrambled: up to a line feed (dropped), the
    // end of the file or 260 characters. False when the stream was already at its end (or a
    // read failed) before the first byte, so that `while (ReadSetFileLine(...))` reads them all.
    static bool ReadSetFileLine(FILE* stream, std::string& line);

    // One line of a plain file opened in text mode: the same, without unscrambling, 255 at most.
    static bool ReadPlainLine(FILE* stream, std::string& line);

    // Reads set-file lines from the stream's position until the first line whose key is `key`
    // and gives its value as it stands. False at the end of the file.
    static bool FindSetFileValue(FILE* stream, std::string_view key, std::string& value);
    // The same over plain lines.
    static bool FindPlainValue(FILE* stream, std::string_view key, std::string& value);
};
