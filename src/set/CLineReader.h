// Reads the lines of the plain configuration files from a stream. (Set files are read whole:
// CSetFileImage and CSetFileLines.)
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class CLineReader {
public:
    // One line of a plain file opened in text mode: up to a line feed (dropped), the end of the
    // file or 255 characters. False when the stream was already at its end (or a read failed)
    // before the first byte, so that `while (ReadPlainLine(...))` reads them all.
    static bool ReadPlainLine(FILE* stream, std::string& line);

    // Reads plain lines from the stream's position until the first line whose key is `key` and
    // gives its value as it stands. False at the end of the file.
    static bool FindPlainValue(FILE* stream, std::string_view key, std::string& value);
};
