// The string-table format: what the builder writes and what the reader accepts.
#include "platform/core/StringTable.h"
#include "kov/kovstringtable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The entries are a template argument of the builder, so they need static storage and constant
// values. The table's bytes are then made at compile time.
constexpr kov::StringTableEntry kOne[] = {{5, "ab"}};
constexpr auto kOneTable = kov::BuildStringTable<kOne>();

// The ids ascend, as the reader demands, and the middle text is empty on purpose. The byte offsets
// used by the mutations further down follow from these text lengths, so changing a text means
// working them out again.
constexpr kov::StringTableEntry kThree[] = {{7, "seven"}, {261, ""}, {1189, "KOVDVD2.SET"}};
constexpr auto kThreeTable = kov::BuildStringTable<kThree>();

using Bytes = std::vector<unsigned char>;

// Gives a fresh copy on each call, so one mutation cannot leak into the next case.
Bytes ThreeTable() {
    return Bytes(kThreeTable.begin(), kThreeTable.end());
}

// The result refers to the caller's bytes. Keep the vector alive for as long as texts are read
// from the table; a temporary will do only where nothing but success is checked.
std::optional<kov::StringTable> Parse(const Bytes& bytes) {
    return kov::StringTable::Parse(std::span(bytes.data(), bytes.size()));
}

TEST(StringTableFormat, TheBuilderWritesTheDocumentedLayout) {
    // Eight bytes of magic, the count, then for each string its id, its length, the text and a
    // zero byte. Numbers take four bytes, lowest first. The length leaves out the terminator, so
    // "ab" has length 2 and the table is 12 + 4 + 4 + 2 + 1 = 23 bytes long.
    const Bytes expected = {'K', 'O', 'V', 'S', 'T', 'R', 'T', '1', 1,   0,   0, 0, //
                            5,   0,   0,   0,   2,   0,   0,   0,   'a', 'b', 0};
    EXPECT_EQ(Bytes(kOneTable.begin(), kOneTable.end()), expected);
}

TEST(StringTableFormat, AValidTableFindsEachStringAndNoOther) {
    const Bytes bytes = ThreeTable(); // the table's texts are views into these
    const auto table = Parse(bytes);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Count(), 3u);
    EXPECT_EQ(table->Find(7), "seven");
    EXPECT_EQ(table->Find(261), ""); // present and empty
    EXPECT_EQ(table->Find(1189), "KOVDVD2.SET");
    // Neighbours of the stored ids and both ends of the range, to catch a search that settles for
    // the nearest entry.
    for (std::uint32_t missing : {0u, 6u, 8u, 262u, 1190u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(table->Find(missing)) << missing;
    }
    const Bytes empty = {'K', 'O', 'V', 'S', 'T', 'R', 'T', '1', 0, 0, 0, 0};
    const auto none = Parse(empty);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0u);
}

// Offsets in the three-string table: header 12; "seven" at 12 (id, length, text at 20,
// terminator at 25); "" at 26 (terminator at 34); "KOVDVD2.SET" at 35 (text at 43).
void SetLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // Lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

TEST(StringTableFormat, ATableThatBreaksARuleIsRefusedAsAWhole) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> mutate;
    };
    // The count is at 8, the first length at 16 and the second id at 26; the whole table has 55
    // bytes. A count of 4 asks for a string at 55, where nothing is left, while a count of 2
    // leaves the bytes from 35 on unused. A length of 4 for "seven" puts the expected terminator
    // at 24, where the "n" is.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"magic only", [](Bytes& b) { b.resize(8); }},
        {"other magic", [](Bytes& b) { b[7] = '2'; }},
        {"count past the end", [](Bytes& b) { SetLe32(b, 8, 4); }},
        {"count of four billion", [](Bytes& b) { SetLe32(b, 8, 0xFFFFFFFF); }},
        {"bytes after the last string", [](Bytes& b) { SetLe32(b, 8, 2); }},
        {"length past the end", [](Bytes& b) { SetLe32(b, 16, 1000); }},
        {"length short of the text", [](Bytes& b) { SetLe32(b, 16, 4); }},
        {"missing terminator", [](Bytes& b) { b[25] = 'x'; }},
        {"last terminator cut off", [](Bytes& b) { b.pop_back(); }},
        {"zero byte in a text", [](Bytes& b) { b[22] = 0; }},
        {"repeated id", [](Bytes& b) { SetLe32(b, 26, 7); }},
        {"descending ids", [](Bytes& b) { SetLe32(b, 26, 3); }},
    };
    // The untouched table has to pass first; otherwise the refusals below would prove nothing
    // about the mutations.
    ASSERT_TRUE(Parse(ThreeTable()));
    for (const Case& c : cases) {
        Bytes bytes = ThreeTable();
        c.mutate(bytes);
        EXPECT_FALSE(Parse(bytes)) << c.what;
    }
}

// Some cuts fall exactly between two strings, for example at 26 or 35. Those are refused too,
// because the count in the header still promises three.
TEST(StringTableFormat, EveryCutOfATableIsRefused) {
    const Bytes whole = ThreeTable();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // A copy of exactly that size, so that a read past it is caught by the sanitizers.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(Parse(cut)) << size;
    }
}

} // namespace
