// The set file's scrambling key and the line limits of the configuration files. The key only
// scrambles, it protects nothing; every reader and writer of set files takes it from here.
#pragma once

#include "windef.h"

constexpr BYTE SET_FILE_KEY = 0xA5;

// A line ends at a line feed, at the end of the file or after this many characters.
constexpr int SET_FILE_LINE_LIMIT = 260;
constexpr int PLAIN_FILE_LINE_LIMIT = 255;

// The buffer every string accessor of the set reads into: values are cut at 259 characters.
constexpr DWORD SET_VALUE_BUFFER = 260;

// The character at position j of a set-file line is stored XOR this key.
constexpr BYTE SetFileKeyAt(int position) {
    return static_cast<BYTE>((SET_FILE_KEY + position) % 256);
}
