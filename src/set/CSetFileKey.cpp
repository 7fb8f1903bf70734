#include "set/CSetFileKey.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The key of each position of a line, and beyond the limit as far as 16 characters are read.
struct KeyTable {
    unsigned char at[SET_FILE_LINE_LIMIT + 16];
};

constexpr KeyTable MakeKeyTable() {
    KeyTable table{};
    for (std::size_t j = 0; j < sizeof(table.at); ++j) {
        table.at[j] = SetFileKeyAt(static_cast<int>(j));
    }
    return table;
}

constexpr KeyTable kKeys = MakeKeyTable();

// Unscrambles the 16 bytes at `bytes`, which stand at `position` of their line, into `out`;
// gives the number of them before the first NUL (16 when there is none).
std::size_t Unscramble16(const unsigned char* bytes, std::size_t position, char* out) {
#if defined(__SSE2__)
    const __m128i text =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeys.at + position)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), text);
    const auto nuls =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_setzero_si128())));
    return nuls == 0 ? 16 : static_cast<unsigned>(std::countr_zero(nuls));
#else
    std::size_t beforeNul = 16;
    for (std::size_t k = 16; k > 0; --k) {
        out[k - 1] = static_cast<char>(bytes[k - 1] ^ kKeys.at[position + k - 1]);
        beforeNul = out[k - 1] == '\0' ? k - 1 : beforeNul;
    }
    return beforeNul;
#endif
}

} // namespace

CSetFileKey::CSetFileKey(std::string_view key) {
    if (key.empty() || key.front() == '[' ||
        key.size() + 1 > static_cast<std::size_t>(SET_FILE_LINE_LIMIT)) {
        return;
    }
    // One pass, the first word put together in a register as it goes: the thumbnail pass makes
    // five keys for every entry.
    std::uint64_t head = 0;
    std::uint64_t headMask = 0;
    for (std::size_t j = 0; j <= key.size(); ++j) {
        const char c = j < key.size() ? key[j] : '=';
        if (j < key.size() && (c == '=' || c == '\n' || c == '\0')) {
            return;
        }
        const auto scrambled = static_cast<unsigned char>(c ^ kKeys.at[j]);
        m_scrambled[j] = scrambled;
        if (j < sizeof(head)) {
            const std::size_t shift =
                8 * (std::endian::native == std::endian::little ? j : sizeof(head) - 1 - j);
            head |= std::uint64_t{scrambled} << shift;
            headMask |= std::uint64_t{0xFF} << shift;
        }
    }
    m_length = key.size() + 1;
    m_head = head;
    m_headMask = headMask;
}

std::string_view CSetFileKey::ValueAfter(const CSetFileImage& image, const SetFileLine& line,
                                         std::size_t keyLength, ValueText& value) {
    // The image and the text both have room for the 16 characters past the line's last.
    const unsigned char* bytes = image.Data() + line.offset;
    const std::size_t length = line.length - keyLength;
    for (std::size_t done = 0; done < length; done += 16) {
        const std::size_t beforeNul =
            Unscramble16(bytes + keyLength + done, keyLength + done, value.text + done);
        if (beforeNul < 16) {
            return {value.text, std::min(length, done + beforeNul)};
        }
    }
    return {value.text, length};
}
