// The set file's scrambling key and the line limits of the configuration files. The key only
// scrambles, it protects nothing; every reader and writer of set files takes it from here.
#pragma once

#include "windef.h"

#include <cstddef>

constexpr BYTE SET_FILE_KEY = 0xA5;

// A line ends at a line feed, at the end of the file or after this many characters.
constexpr int SET_FILE_LINE_LIMIT = 260;
constexpr int PLAIN_FILE_LINE_LIMIT = 255;

// The readers take a set file into memory whole. A set file is small (a thousand entries take
// some 200 KB); of a larger file only this many bytes are read, as if the file ended there, so
// that no file can exhaust the memory of the host.
constexpr std::size_t SET_FILE_READ_LIMIT = 16 * 1024 * 1024;

// The buffer every string accessor of the set reads into: values are cut at 259 characters.
constexpr DWORD SET_VALUE_BUFFER = 260;

// The character at position j of a set-file line is stored XOR this key.
constexpr BYTE SetFileKeyAt(int position) {
    return static_cast<BYTE>((SET_FILE_KEY + position) % 256);
}
