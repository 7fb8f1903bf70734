#include "set/CThumbnailKeys.h"

#include "set/SetFileKey.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct FieldName {
    std::string_view name;
    std::string CThumbNail::*member;
};

// In the order of CThumbnailKeys::Field. No two names begin with the same letter.
constexpr FieldName kFieldNames[] = {
    {"name_", &CThumbNail::name},     {"label_", &CThumbNail::label}, {"html_", &CThumbNail::html},
    {"banner_", &CThumbNail::banner}, {"ver_", &CThumbNail::ver},
};

// Which field's key a line can hold, by its first byte as it stands scrambled.
struct FirstByteTable {
    unsigned char field[256];
};

constexpr FirstByteTable MakeFirstByteTable() {
    FirstByteTable table{};
    for (unsigned char& field : table.field) {
        field = CThumbnailKeys::kNoField;
    }
    for (std::size_t f = 0; f < std::size(kFieldNames); ++f) {
        const auto first = static_cast<unsigned char>(kFieldNames[f].name.front());
        table.field[first ^ SetFileKeyAt(0)] = static_cast<unsigned char>(f);
    }
    return table;
}

constexpr FirstByteTable kFieldByFirstByte = MakeFirstByteTable();

// Bit j is set when byte j of the 32 at `bytes` equals byte j of the 32 at `key`.
[[gnu::always_inline]] inline std::uint32_t EqualBytes32(const unsigned char* bytes,
                                                         const unsigned char* key) {
#if defined(__SSE2__)
    const auto equal16 = [](const unsigned char* a, const unsigned char* b) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                             _mm_load_si128(reinterpret_cast<const __m128i*>(b)))));
    };
    return equal16(bytes, key) | equal16(bytes + 16, key + 16) << 16;
#else
    std::uint32_t mask = 0;
    for (std::size_t j = 0; j < 32; ++j) {
        mask |= std::uint32_t{bytes[j] == key[j]} << j;
    }
    return mask;
#endif
}

// The names scrambled as they stand at the start of a line, made once.
struct ScrambledNames {
    unsigned char name[std::size(kFieldNames)][8];
};

constexpr ScrambledNames MakeScrambledNames() {
    ScrambledNames names{};
    for (std::size_t f = 0; f < std::size(kFieldNames); ++f) {
        for (std::size_t j = 0; j < kFieldNames[f].name.size(); ++j) {
            names.name[f][j] = static_cast<unsigned char>(kFieldNames[f].name[j]) ^
                               SetFileKeyAt(static_cast<int>(j));
        }
    }
    return names;
}

constexpr ScrambledNames kScrambledNames = MakeScrambledNames();

} // namespace

static_assert(CSetFileImage::kReadAhead >= 32, "a key's room is read past a line's end");

CThumbnailKeys::CThumbnailKeys(int entry) {
    char digits[16];
    const char* end = std::to_chars(digits, std::end(digits), entry).ptr;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    for (std::size_t f = 0; f < std::size(kFieldNames); ++f) {
        SetKey(static_cast<Field>(f), kScrambledNames.name[f], kFieldNames[f].name.size(), number);
    }
    const unsigned char count[8] = {'n' ^ SetFileKeyAt(0)};
    SetKey(kCount, count, 1, {});
    m_keys[kNoField].mask = 0;
    m_keys[kNoField].length = SET_FILE_LINE_LIMIT + 1;
}

// The scrambled name is copied whole (8 bytes), the number and the "=" scrambled after it one
// character at a time: put together first and scrambled as a whole, a key would keep the
// processor waiting for its own stores.
void CThumbnailKeys::SetKey(Field field, const unsigned char (&scrambledName)[8],
                            std::size_t nameLength, std::string_view number) {
    ScrambledKey& key = m_keys[field];
    std::memcpy(key.bytes, scrambledName, sizeof(scrambledName));
    std::size_t j = nameLength;
    for (const char digit : number) {
        key.bytes[j] = static_cast<unsigned char>(digit) ^ SetFileKeyAt(static_cast<int>(j));
        ++j;
    }
    key.bytes[j] = '=' ^ SetFileKeyAt(static_cast<int>(j));
    ++j;
    key.length = static_cast<std::uint32_t>(j);
    key.mask = (std::uint32_t{1} << j) - 1;
}

// An image can be read past its end, so the key's whole room is compared at once.
[[gnu::always_inline]] inline bool CThumbnailKeys::Heads(Field field, const unsigned char* line,
                                                         std::size_t length) const {
    const ScrambledKey& key = m_keys[field];
    return length >= key.length && (EqualBytes32(line, key.bytes) & key.mask) == key.mask;
}

CThumbnailKeys::Field CThumbnailKeys::FindNext(CSetFileLines& lines, const CSetFileImage& image,
                                               SetFileLine& line) const {
    while (lines.Next(line)) {
        const unsigned char* bytes = image.Data() + line.offset;
        if (Heads(kCount, bytes, line.length)) {
            return kCount;
        }
        const auto field = static_cast<Field>(kFieldByFirstByte.field[bytes[0]]);
        if (Heads(field, bytes, line.length)) {
            return field;
        }
    }
    return kNoField;
}

std::string CThumbNail::*CThumbnailKeys::Member(Field field) {
    return kFieldNames[field].member;
}
