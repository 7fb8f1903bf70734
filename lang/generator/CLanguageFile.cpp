/*
 * Turns a translator's UTF-8 text into sorted entries of Windows-1252 bytes. Parse cuts the
 * contents into lines and hands each to ParseLine, which peels off the number, the "=" and the
 * quoted text in that order and converts the text through ToCp1252. A good line goes to m_entries
 * and, at the same index, to m_lines; a bad one adds a message and parsing goes on, so one run
 * reports mistakes from the whole file. SortAndCheckNumbers must come last, because it needs all
 * the entries and gives up m_lines.
 */
#include "CLanguageFile.h"

#include "platform/core/Cp1252.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>

namespace {

constexpr std::uint32_t kLargestId = 0xFFFF; // string numbers are 16-bit resource ids

std::string_view TrimStart(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view TrimEnd(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string CodePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

// One code point from the front of `text`, which it then no longer holds; nothing for a
// malformed, overlong or surrogate sequence.
std::optional<char32_t> TakeUtf8(std::string_view& text) {
    // The text must not be empty, which the loop in ToCp1252 ensures. When decoding fails, the
    // text keeps all its bytes.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
        length = 1;
        codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text must stop here, before the loop reads past the
    // view.
    if (length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: for C3 BC the lead gives 3, and 3 << 6 | 0x3C is
        // 0xFC.
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    // Indexed by the sequence's length: the smallest code point that needs that many bytes. C0 80
    // decodes to 0, which is below 0x80 for length 2, so it is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    text.remove_prefix(length);
    return codePoint;
}

// Tab counts as a control character, so one inside the quotes is an error, although tabs around
// the parts of a line are skipped.
bool IsControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// The code page's byte for a printable character, or nothing.
std::optional<unsigned char> Cp1252Byte(char32_t codePoint) {
    // These code points equal their bytes. Only 0x80 to 0x9F need the search below, which finds
    // U+20AC at 0x80.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<unsigned char>(codePoint);
    }
    for (unsigned byte = 0x80; byte <= 0x9F; ++byte) {
        if (kov::Cp1252::ToCodePoint(static_cast<unsigned char>(byte)) == codePoint) {
            return static_cast<unsigned char>(byte);
        }
    }
    return std::nullopt;
}

// The text in the code page, or the reason it has none.
bool ToCp1252(std::string_view utf8, std::string& out, std::string& error) {
    while (!utf8.empty()) {
        std::string_view rest = utf8;
        const std::optional<char32_t> codePoint = TakeUtf8(rest);
        if (!codePoint) {
            error = "the text is not valid UTF-8";
            return false;
        }
        const std::string_view character = utf8.substr(0, utf8.size() - rest.size());
        utf8 = rest;
        if (IsControl(*codePoint)) {
            error = "the text holds the control character " + CodePointName(*codePoint);
            return false;
        }
        const std::optional<unsigned char> byte = Cp1252Byte(*codePoint);
        if (!byte) {
            error = "the character " + std::string(character) + " (" + CodePointName(*codePoint) +
                    ") has no Windows-1252 byte";
            return false;
        }
        out += static_cast<char>(*byte);
    }
    return true;
}

// The string number at the front of `line`, which it then no longer holds.
std::optional<std::uint32_t> TakeId(std::string_view& line) {
    std::size_t digits = 0;
    std::uint32_t id = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        id = id * 10 + static_cast<std::uint32_t>(line[digits] - '0');
        // Tested after each digit, so id is at most 0xFFFF before the next multiplication and
        // cannot overflow: 65536 fails at its last digit, as 6553 * 10 + 6 exceeds 65535.
        if (id > kLargestId) {
            return std::nullopt;
        }
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    line.remove_prefix(digits);
    return id;
}

} // namespace

CLanguageFile CLanguageFile::Parse(std::string_view contents, const std::string& name) {
    CLanguageFile file;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (contents.starts_with(kByteOrderMark)) {
        contents.remove_prefix(kByteOrderMark.size());
    }
    int number = 0;
    while (!contents.empty()) {
        const std::size_t end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        // The last line may lack its newline. It then takes all that is left, and contents must
        // become empty, since npos + 1 wraps to 0 and would repeat that line forever.
        contents = end == std::string_view::npos ? std::string_view() : contents.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        file.ParseLine(line, ++number, name);
    }
    file.SortAndCheckNumbers(name);
    return file;
}

void CLanguageFile::ParseLine(std::string_view line, int number, const std::string& name) {
    const std::string where = name + ":" + std::to_string(number) + ": ";
    line = TrimStart(line);
    if (line.empty() || line.starts_with('#')) {
        return;
    }
    const std::optional<std::uint32_t> id = TakeId(line);
    if (!id) {
        m_errors.push_back(where + "expected a string number from 0 to " +
                           std::to_string(kLargestId) + " at the start of the line");
        return;
    }
    line = TrimStart(line);
    if (!line.starts_with('=')) {
        m_errors.push_back(where + "expected \"=\" after the string number");
        return;
    }
    line = TrimEnd(TrimStart(line.substr(1)));
    // A lone quote both starts and ends the line; the size test keeps it from passing as a pair
    // and making size() - 2 wrap around.
    if (line.size() < 2 || !line.starts_with('"') || !line.ends_with('"')) {
        m_errors.push_back(where + "expected the text in double quotes after \"=\"");
        return;
    }
    const std::string_view utf8 = line.substr(1, line.size() - 2);
    if (utf8.empty()) {
        m_errors.push_back(where + "the text of string " + std::to_string(*id) + " is empty");
        return;
    }
    std::string text;
    std::string error;
    if (!ToCp1252(utf8, text, error)) {
        m_errors.push_back(where + error);
        return;
    }
    m_entries.push_back(Entry{*id, std::move(text)});
    m_lines.push_back(number);
}

void CLanguageFile::SortAndCheckNumbers(const std::string& name) {
    // Indices are sorted instead of the entries, so that m_lines[at] still gives the line of
    // m_entries[at] for the messages.
    std::vector<std::size_t> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that of two entries with one number the earlier line comes first.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_entries[a].id < m_entries[b].id;
    });
    std::vector<Entry> sorted;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t at = order[i];
        if (i > 0 && m_entries[order[i - 1]].id == m_entries[at].id) {
            m_errors.push_back(name + ":" + std::to_string(m_lines[at]) + ": string " +
                               std::to_string(m_entries[at].id) + " is already defined on line " +
                               std::to_string(m_lines[order[i - 1]]));
            continue;
        }
        sorted.push_back(std::move(m_entries[at]));
    }
    m_entries = std::move(sorted);
    m_lines.clear();
}
