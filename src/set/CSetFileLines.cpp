#include "set/CSetFileLines.h"

#include "set/SetFileKey.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A stretch of the file is walked at a time, so that the lines kept in memory stay few.
constexpr std::size_t kStretchBytes = 256 * 1024;
// A part smaller than this does not pay for looking for its start.
constexpr std::size_t kBytesPerPart = 4096;
// How far a part's start is looked for from where it would fall.
constexpr std::size_t kStartSearchBytes = 512;

constexpr std::size_t kLimit = SET_FILE_LINE_LIMIT;

// The line feed as it stands scrambled at each position of a line, and beyond the limit as far
// as the masks below read.
struct LineFeedTable {
    alignas(16) unsigned char at[CSetFileImage::kReadAhead];
};

constexpr LineFeedTable MakeLineFeedTable() {
    LineFeedTable table{};
    for (std::size_t j = 0; j < CSetFileImage::kReadAhead; ++j) {
        table.at[j] = static_cast<unsigned char>('\n' ^ SetFileKeyAt(static_cast<int>(j)));
    }
    return table;
}

constexpr LineFeedTable kLineFeeds = MakeLineFeedTable();

#if defined(__SSE2__)
// Bit k is set when byte k of the 16 at `bytes` equals byte k of the 16 at `wanted`.
[[gnu::always_inline]] inline std::uint64_t EqualBytes16(const unsigned char* bytes,
                                                         const unsigned char* wanted) {
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i expected = _mm_load_si128(reinterpret_cast<const __m128i*>(wanted));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(data, expected)));
}
#endif

// Bit k is set when byte k of the 64 at `bytes` is the line feed of position `position` + k.
// `position` is a multiple of 64.
[[gnu::always_inline]] inline std::uint64_t LineFeedMask(const unsigned char* bytes,
                                                         std::size_t position) {
    const unsigned char* lineFeeds = kLineFeeds.at + position;
#if defined(__SSE2__)
    // Written out: the compiler does not unroll a loop here, and this is the hot path.
    return EqualBytes16(bytes, lineFeeds) | EqualBytes16(bytes + 16, lineFeeds + 16) << 16 |
           EqualBytes16(bytes + 32, lineFeeds + 32) << 32 |
           EqualBytes16(bytes + 48, lineFeeds + 48) << 48;
#else
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) {
        mask |= std::uint64_t{bytes[k] == lineFeeds[k]} << k;
    }
    return mask;
#endif
}

// Past the first 64 characters: kept apart so that the common short line stays quick.
[[gnu::noinline]] std::size_t LongLineFeedPosition(const unsigned char* line) {
    for (std::size_t position = 64; position < kLimit; position += 64) {
        std::uint64_t mask = LineFeedMask(line + position, position);
        if (kLimit - position < 64) {
            mask &= (std::uint64_t{1} << (kLimit - position)) - 1;
        }
        if (mask != 0) {
            return position + static_cast<unsigned>(std::countr_zero(mask));
        }
    }
    return kLimit;
}

// The position of the line feed that ends the line beginning at `line`, or the limit when none
// stands before it. It may lie past the end of the file.
[[gnu::always_inline]] inline std::size_t LineFeedPosition(const unsigned char* line) {
    const std::uint64_t mask = LineFeedMask(line, 0);
    if (mask != 0) [[likely]] {
        return static_cast<unsigned>(std::countr_zero(mask));
    }
    return LongLineFeedPosition(line);
}

// Cuts the line that begins at `start` and returns where the next one begins. Inlined: it is
// the step of every walk. The last line of the file comes out running on into the zeros after
// it; Walk::Step puts it right.
[[gnu::always_inline]] inline std::size_t CutLine(const unsigned char* bytes, std::size_t start,
                                                  SetFileLine& line) {
    const std::size_t lineFeed = LineFeedPosition(bytes + start);
    line = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(lineFeed)};
    return start + lineFeed + (lineFeed < kLimit ? 1 : 0);
}

bool IsTextCharacter(unsigned char c) {
    return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\r';
}

} // namespace

CSetFileLines::CSetFileLines(const CSetFileImage& image, const CSetFileKey* key, int parts)
    : m_key(key), m_bytes(image.Data()), m_size(image.Size()),
      m_parts(std::clamp(parts, 0, kMaxParts)) {}

std::string CSetFileLines::Text(const CSetFileImage& image, const SetFileLine& line) {
    std::string text(line.length, '\0');
    const unsigned char* bytes = image.Data() + line.offset;
    for (std::size_t j = 0; j < line.length; ++j) {
        text[j] = static_cast<char>(bytes[j] ^ SetFileKeyAt(static_cast<int>(j)));
    }
    return text;
}

bool CSetFileLines::FindMore() {
    m_next = 0;
    m_found.clear();
    while (m_found.empty() && m_position < m_size) {
        m_position = WalkStretch(m_position, std::min(m_size, m_position + kStretchBytes));
    }
    return !m_found.empty();
}

// The lines that begin from `from`, a line start, to `to` and the one that begins at `to` or
// later; returns where the next line begins.
std::size_t CSetFileLines::WalkStretch(std::size_t from, std::size_t to) {
    const int parts = PartsFor(to - from);
    std::size_t starts[kMaxParts + 1];
    starts[0] = from;
    for (int i = 1; i < parts; ++i) {
        const std::size_t guess = from + (to - from) * i / parts;
        const std::size_t next = from + (to - from) * (i + 1) / parts;
        starts[i] = std::max(LikelyLineStart(guess, next), starts[i - 1]);
    }
    starts[parts] = to;

    Walk walks[kMaxParts];
    for (int i = 0; i < kMaxParts; ++i) {
        std::vector<SetFileLine>& found = i == 0 ? m_found : m_partLines[i];
        found.clear();
        walks[i].Begin(i < parts ? starts[i] : to, i < parts ? starts[i + 1] : to, found,
                       m_key == nullptr);
    }
    // One line of each part in turn, on copies of the walks written out one by one so that they
    // stay in registers: the processor then looks for the ends of four lines at once.
    static_assert(kMaxParts == 4);
    const Reading reading{m_bytes, m_size, m_key};
    Walk first = walks[0];
    Walk second = walks[1];
    Walk third = walks[2];
    Walk fourth = walks[3];
    for (bool busy = true; busy;) {
        const bool firstBusy = first.Step(reading);
        const bool secondBusy = second.Step(reading);
        const bool thirdBusy = third.Step(reading);
        const bool fourthBusy = fourth.Step(reading);
        busy = firstBusy || secondBusy || thirdBusy || fourthBusy;
    }
    walks[0] = first;
    walks[1] = second;
    walks[2] = third;
    walks[3] = fourth;
    for (Walk& walk : walks) {
        walk.Finish();
    }

    std::size_t at = walks[0].position;
    for (int i = 1; i < parts; ++i) {
        const Walk& part = walks[i];
        if (at == part.start) {
            m_found.insert(m_found.end(), part.found->begin(), part.found->end());
            at = part.position;
            continue;
        }
        Walk alone;
        alone.Begin(at, part.stop, m_found, m_key == nullptr);
        while (alone.Step(reading)) {
        }
        alone.Finish();
        at = alone.position;
    }
    return at;
}

void CSetFileLines::Walk::Begin(std::size_t from, std::size_t to, std::vector<SetFileLine>& lines,
                                bool keepsAll) {
    start = from;
    position = from;
    stop = to;
    found = &lines;
    const std::size_t kept = lines.size();
    // Room for lines of some 24 characters, or for a few when only a key's are kept; it grows
    // when that is too little.
    lines.resize(kept + (keepsAll && to > from ? (to - from) / 24 : 0) + 16);
    next = lines.data() + kept;
    last = lines.data() + lines.size();
}

[[gnu::always_inline]] inline bool CSetFileLines::Walk::Step(const Reading& reading) {
    if (position >= stop) {
        return false;
    }
    SetFileLine line;
    position = CutLine(reading.bytes, position, line);
    if (position > reading.size) {
        line.length = static_cast<std::uint32_t>(reading.size - line.offset);
        position = reading.size;
    }
    if (reading.key == nullptr || reading.key->HeadsAt(reading.bytes + line.offset, line.length)) {
        if (next == last) {
            next = Grow(*found);
            last = found->data() + found->size();
        }
        *next++ = line;
    }
    return true;
}

// Doubles the room and gives where the next line goes. Static, so that a walk's own address never
// leaves the loop it is stepped in.
SetFileLine* CSetFileLines::Walk::Grow(std::vector<SetFileLine>& found) {
    const std::size_t kept = found.size();
    found.resize(2 * kept);
    return found.data() + kept;
}

void CSetFileLines::Walk::Finish() {
    found->resize(static_cast<std::size_t>(next - found->data()));
}

int CSetFileLines::PartsFor(std::size_t bytes) const {
    if (m_parts > 0) {
        return m_parts;
    }
    return static_cast<int>(std::clamp<std::size_t>(bytes / kBytesPerPart, 1, kMaxParts));
}

// The first place from `from` (and before `limit`) where two lines in a row read as text with
// an "=" and end with their line feeds: set files are such lines, and a place in the middle of
// one seldom reads so. `from` itself when there is none near.
std::size_t CSetFileLines::LikelyLineStart(std::size_t from, std::size_t limit) const {
    const std::size_t last = std::min(limit, from + kStartSearchBytes);
    for (std::size_t at = from; at < last; ++at) {
        std::size_t second = 0;
        std::size_t third = 0;
        if (ReadsAsText(at, second) && ReadsAsText(second, third)) {
            return at;
        }
    }
    return from;
}

bool CSetFileLines::ReadsAsText(std::size_t start, std::size_t& next) const {
    if (start >= m_size || !IsTextCharacter(m_bytes[start] ^ SetFileKeyAt(0))) {
        return false;
    }
    const std::size_t length = LineFeedPosition(m_bytes + start);
    if (length >= kLimit || length >= m_size - start) {
        return false;
    }
    bool equals = false;
    for (std::size_t j = 0; j < length; ++j) {
        const auto c =
            static_cast<unsigned char>(m_bytes[start + j] ^ SetFileKeyAt(static_cast<int>(j)));
        if (!IsTextCharacter(c)) {
            return false;
        }
        equals = equals || c == '=';
    }
    next = start + length + 1;
    return equals;
}
