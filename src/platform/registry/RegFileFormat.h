// The .reg text format: reading a file's sections into a registry tree and writing a tree out.
#pragma once

#include "platform/registry/RegistryKey.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

// A larger file is refused as a whole rather than read in part.
constexpr std::size_t kMaxRegFileSize = 64 * 1024 * 1024;

struct RegParseError {
    std::size_t line = 0; // 1-based line of the fault in the decoded text, 0 for the whole file
    std::string message;
};

class RegFileFormat {
public:
    static constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
    static constexpr std::string_view kHeaderVersion4 = "REGEDIT4";

    // Applies a file's keys, values and deletions to `top`, whose subkeys are the stored roots.
    // The file may be 8-bit (Windows-1252), UTF-16 with a byte-order mark, or UTF-8 with one.
    // On an error, what came before it has been applied: callers parse into a scratch tree.
    static std::optional<RegParseError> Apply(std::string_view fileBytes, RegistryKey& top);

    // The whole tree below `top` as an 8-bit version 5 file.
    static std::string Serialize(const RegistryKey& top);

    // `key` and everything below it, its section named `sectionName`, as a file.
    static std::string SerializeSubtree(const RegistryKey& key, const std::string& sectionName);
};

} // namespace kov
