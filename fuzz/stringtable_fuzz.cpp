// The string-table reader on arbitrary bytes: a module's table is outside input. It must never
// read past the bytes, and every text it gives back must lie inside them, with its terminator.
#include "platform/core/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<kov::StringTable> table =
        kov::StringTable::Parse(std::span<const unsigned char>(data, size));
    if (!table) {
        return 0;
    }
    // A table stores each string number as four little-endian bytes, so asking for the number
    // read at every offset asks for every string the table holds.
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const auto last = first + size;
    std::set<std::uint32_t> found;
    for (std::size_t at = 0; at + 4 <= size; ++at) {
        const std::uint32_t id = static_cast<std::uint32_t>(data[at]) |
                                 static_cast<std::uint32_t>(data[at + 1]) << 8 |
                                 static_cast<std::uint32_t>(data[at + 2]) << 16 |
                                 static_cast<std::uint32_t>(data[at + 3]) << 24;
        const std::optional<std::string_view> text = table->Find(id);
        if (!text) {
            continue;
        }
        found.insert(id);
        const auto begin = reinterpret_cast<std::uintptr_t>(text->data());
        if (begin < first || begin + text->size() >= last) {
            std::abort(); // the text or its terminator outside the input
        }
        if (std::memchr(text->data(), 0, text->size()) != nullptr ||
            text->data()[text->size()] != 0) {
            std::abort(); // a zero inside the text, or no terminator after it
        }
    }
    if (found.size() != table->Count()) {
        std::abort(); // a string the table counts but cannot find, or the other way round
    }
    return 0;
}
