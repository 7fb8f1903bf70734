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

// Bit k is set when byte k of the 64 at `bytes` is the line feed of position `position` + k.
// `position` is a multiple of 64.
std::uint64_t LineFeedMask(const unsigned char* bytes, std::size_t position) {
    const unsigned char* lineFeeds = kLineFeeds.at + position;
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k) {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
        const __m128i wanted = _mm_load_si128(reinterpret_cast<const __m128i*>(lineFeeds + 16 * k));
        const auto bits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(data, wanted)));
        mask |= std::uint64_t{bits} << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        mask |= std::uint64_t{bytes[k] == lineFeeds[k]} << k;
    }
#endif
    return mask;
}

// Past the first 64 characters: kept apart so that the common short line stays quick.
[[gnu::noinline]] std::size_t LongLineFeedPosition(const unsigned char* line) {
    for (std::size_t position = 64; position < kLimit; position += 64) {
        std::uint64_t mask = LineFeedMask(line + position, position);
        if (kLimit - position < 64) {
            mask &= (std::uint64_t{1} << (kLimit - position)) - 1;
        }
        if (mask != 0) {
            return position + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
    return kLimit;
}

// The position of the line feed that ends the line beginning at `line`, or the limit when none
// stands before it. It may lie past the end of the file.
std::size_t LineFeedPosition(const unsigned char* line) {
    const std::uint64_t mask = LineFeedMask(line, 0);
    if (mask != 0) [[likely]] {
        return static_cast<std::size_t>(std::countr_zero(mask));
    }
    return LongLineFeedPosition(line);
}

bool IsTextCharacter(unsigned char c) {
    return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\r';
}

} // namespace

CSetFileLines::CSetFileLines(const CSetFileImage& image, int parts)
    : m_bytes(image.Data()), m_size(image.Size()), m_parts(std::clamp(parts, 0, kMaxParts)) {}

std::string CSetFileLines::Text(const CSetFileImage& image, const Line& line) {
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
    if (m_position >= m_size) {
        return false;
    }
    m_position = WalkStretch(m_position, std::min(m_size, m_position + kStretchBytes));
    return true;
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
        std::vector<Line>& lines = i == 0 ? m_found : m_partLines[i];
        lines.clear();
        walks[i] = i < parts ? Walk{starts[i], starts[i + 1], &lines} : Walk{to, to, &lines};
        lines.reserve((walks[i].stop - walks[i].position) / 24 + 16);
    }
    // One line of each part in turn: the processor looks for the ends of several lines at once.
    for (bool busy = true; busy;) {
        busy = false;
        for (Walk& walk : walks) {
            if (walk.position < walk.stop) {
                walk.position = CutLine(walk.position, *walk.lines);
                busy = true;
            }
        }
    }
    std::size_t at = walks[0].position;
    for (int i = 1; i < parts; ++i) {
        at = JoinWalk(at, walks[i]);
    }
    return at;
}

int CSetFileLines::PartsFor(std::size_t bytes) const {
    if (m_parts > 0) {
        return m_parts;
    }
    return static_cast<int>(std::clamp<std::size_t>(bytes / kBytesPerPart, 1, kMaxParts));
}

// Goes on from `at`, where the lines found so far end, until it meets a line start of the
// walk, whose lines from there on are then the file's; or until it has passed the walk's part.
std::size_t CSetFileLines::JoinWalk(std::size_t at, const Walk& walk) {
    const std::vector<Line>& lines = *walk.lines;
    std::size_t k = 0;
    for (;;) {
        while (k < lines.size() && lines[k].offset < at) {
            ++k;
        }
        if (k < lines.size() && lines[k].offset == at) {
            m_found.insert(m_found.end(), lines.begin() + static_cast<std::ptrdiff_t>(k),
                           lines.end());
            return walk.position;
        }
        if (at >= walk.stop) {
            return at;
        }
        at = CutLine(at, m_found);
    }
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

// Appends the line that begins at `start` and returns where the next one begins (the size of
// the file after the last).
std::size_t CSetFileLines::CutLine(std::size_t start, std::vector<Line>& lines) const {
    const std::size_t lineFeed = LineFeedPosition(m_bytes + start);
    const std::size_t rest = m_size - start;
    if (lineFeed >= rest) {
        lines.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(rest)});
        return m_size;
    }
    lines.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(lineFeed)});
    return start + lineFeed + (lineFeed < kLimit ? 1 : 0);
}
