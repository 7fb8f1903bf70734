// The string table a module exports (format: kov/kovstringtable.h), checked as a whole before
// any string of it is read: a module is outside input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kov {

class StringTable {
public:
    // The table in the bytes, or nothing when they break a rule of the format anywhere.
    static std::optional<StringTable> Parse(std::span<const unsigned char> bytes);

    // The text of a string (a view into the parsed bytes), or nothing.
    std::optional<std::string_view> Find(std::uint32_t id) const;
    std::size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        std::uint32_t id;
        std::string_view text;
    };
    explicit StringTable(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    std::vector<Entry> m_entries; // ascending ids
};

} // namespace kov
