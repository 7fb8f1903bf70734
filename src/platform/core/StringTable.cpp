/*
 * Checks a module's string table in one pass and then finds strings by id. Parse moves a reader
 * over the magic, the count and the entries, and gives up at the first broken rule, so a
 * StringTable exists only for bytes that passed as a whole. The entries hold views, not copies, so
 * the bytes must outlive the table and the texts found in it.
 */
#include "platform/core/StringTable.h"

#include "kov/kovstringtable.h"

#include <algorithm>
#include <cstring>

namespace kov {

namespace {

// Reads the table front to back; every read is checked against what is left.
class TableReader {
public:
    explicit TableReader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    bool Skip(std::span<const unsigned char>& out, std::size_t count) {
        // Compared with what is left, not as m_at + count, which could overflow. m_at never passes
        // the size, so the subtraction cannot wrap: at 8 of 10 bytes a count of 4 exceeds 2 and
        // fails.
        if (count > m_bytes.size() - m_at) {
            return false;
        }
        out = m_bytes.subspan(m_at, count);
        m_at += count;
        return true;
    }
    bool Le32(std::uint32_t& value) {
        std::span<const unsigned char> raw;
        if (!Skip(raw, 4)) {
            return false;
        }
        // Least significant byte first, whatever the machine's own order: 2C 01 00 00 reads as
        // 300.
        value = static_cast<std::uint32_t>(raw[0]) | static_cast<std::uint32_t>(raw[1]) << 8 |
                static_cast<std::uint32_t>(raw[2]) << 16 | static_cast<std::uint32_t>(raw[3]) << 24;
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    std::span<const unsigned char> m_bytes;
    std::size_t m_at = 0;
};

bool HasMagic(TableReader& reader) {
    std::span<const unsigned char> magic;
    return reader.Skip(magic, sizeof(kStringTableMagic)) &&
           std::memcmp(magic.data(), kStringTableMagic, sizeof(kStringTableMagic)) == 0;
}

} // namespace

std::optional<StringTable> StringTable::Parse(std::span<const unsigned char> bytes) {
    TableReader reader(bytes);
    std::uint32_t count = 0;
    if (!HasMagic(reader) || !reader.Le32(count)) {
        return std::nullopt;
    }
    // The count is not trusted for an allocation: entries are added as they are found.
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        std::span<const unsigned char> text;
        std::span<const unsigned char> terminator;
        if (!reader.Le32(id) || !reader.Le32(length) || !reader.Skip(text, length) ||
            !reader.Skip(terminator, 1) || terminator[0] != 0) {
            return std::nullopt;
        }
        // A zero inside the text would make it end early for a caller that reads it as a C string.
        if (std::find(text.begin(), text.end(), 0) != text.end()) {
            return std::nullopt;
        }
        // Ids must rise strictly, which rules out duplicates and gives Find the order its binary
        // search needs.
        if (!entries.empty() && id <= entries.back().id) {
            return std::nullopt;
        }
        entries.push_back(
            Entry{id, std::string_view(reinterpret_cast<const char*>(text.data()), text.size())});
    }
    if (!reader.AtEnd()) {
        return std::nullopt;
    }
    return StringTable(std::move(entries));
}

std::optional<std::string_view> StringTable::Find(std::uint32_t id) const {
    // Gives the first entry whose id is not below the one sought, so the id must still be
    // compared: among 3, 7 and 9 a search for 5 stops at 7.
    auto it =
        std::lower_bound(m_entries.begin(), m_entries.end(), id,
                         [](const Entry& entry, std::uint32_t key) { return entry.id < key; });
    if (it == m_entries.end() || it->id != id) {
        return std::nullopt;
    }
    return it->text;
}

} // namespace kov
