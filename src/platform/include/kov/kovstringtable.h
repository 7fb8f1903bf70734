// The string table of a module: the numbered texts that LoadStringA reads (the language
// libraries, a module's own texts). A module exports it as the data object `kovStringTable`;
// the size of that object in the dynamic symbol table is the size of the table, so that the
// reader checks every count and length against it before it reads a byte.
//
// Layout (numbers little-endian, no alignment, no padding):
//   magic      8 bytes   "KOVSTRT1"
//   count      4 bytes   number of strings
//   then count times:
//     id       4 bytes   string number, greater than the one before
//     length   4 bytes   number of text bytes
//     text     length bytes of Windows-1252 text, none of them zero
//     0        1 byte    terminator
//   and nothing after the last string.
// A table that breaks any of these rules is not read at all (LoadStringA: ERROR_INVALID_DATA).
//
// A C++ source of a module makes its table with the builder below, checked while it compiles:
//
//   #include "kov/kovstringtable.h"
//   constexpr kov::StringTableEntry kStrings[] = {
//       {261, "Please insert the disc."},
//       {1189, "KOVDVD2.SET"},
//   };
//   KOV_DEFINE_STRING_TABLE(kStrings)
//
// The texts are the code page's bytes: a character beyond ASCII is written as its \xNN escape
// ("Men\xFC" for "Menü"), so a generator that turns a plain text file into such a list only
// converts the text to Windows-1252 and escapes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kov {

struct StringTableEntry {
    std::uint32_t id;
    std::string_view text;
};

inline constexpr char kStringTableMagic[8] = {'K', 'O', 'V', 'S', 'T', 'R', 'T', '1'};
inline constexpr std::size_t kStringTableHeaderBytes = 12;  // magic and count
inline constexpr std::size_t kStringTableEntryOverhead = 9; // id, length and terminator
inline constexpr const char* kStringTableSymbol = "kovStringTable";

// The size of the table of these entries.
template <std::size_t N>
constexpr std::size_t StringTableBytes(const StringTableEntry (&entries)[N]) {
    std::size_t size = kStringTableHeaderBytes;
    for (const StringTableEntry& entry : entries) {
        size += kStringTableEntryOverhead + entry.text.size();
    }
    return size;
}

namespace detail {

constexpr std::size_t PutLe32(unsigned char* out, std::size_t at, std::uint64_t value) {
    if (value > 0xFFFFFFFFu) {
        throw "a string table number does not fit in 32 bits";
    }
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
    return at + 4;
}

} // namespace detail

// The table's bytes. Ids out of ascending order and texts with a zero byte stop the build.
template <const auto& Entries> consteval auto BuildStringTable() {
    std::array<unsigned char, StringTableBytes(Entries)> table{};
    std::size_t at = 0;
    for (char c : kStringTableMagic) {
        table[at++] = static_cast<unsigned char>(c);
    }
    at = detail::PutLe32(table.data(), at, std::size(Entries));
    bool first = true;
    std::uint32_t previous = 0;
    for (const StringTableEntry& entry : Entries) {
        if (!first && entry.id <= previous) {
            throw "string table ids must ascend";
        }
        first = false;
        previous = entry.id;
        at = detail::PutLe32(table.data(), at, entry.id);
        at = detail::PutLe32(table.data(), at, entry.text.size());
        for (char c : entry.text) {
            if (c == '\0') {
                throw "a string table text holds a zero byte";
            }
            table[at++] = static_cast<unsigned char>(c);
        }
        table[at++] = 0;
    }
    return table;
}

} // namespace kov

// Defines the module's exported table from a constexpr array of kov::StringTableEntry (at
// least one). Use it once per module, at namespace scope.
#define KOV_DEFINE_STRING_TABLE(entries)                                                           \
    extern "C" __attribute__((visibility("default"))) constexpr auto kovStringTable =              \
        ::kov::BuildStringTable<entries>();
