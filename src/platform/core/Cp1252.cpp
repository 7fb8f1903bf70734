/*
 * Converts text between Windows-1252, UTF-8 and UTF-16, with single code points as the step in
 * between. Bytes become code points through ToCodePoint, and AppendUtf8 writes them out; the way
 * back decodes UTF-8 and looks up a byte with ByteOf. UTF-16 input is first turned into UTF-8 and
 * then passes through FromUtf8, so characters outside the code page are replaced in one place. The
 * case functions work byte by byte, and no state is kept between calls.
 */
#include "platform/core/Cp1252.h"

#include <array>

namespace {

bool IsHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// UTF-16 to UTF-8 first, then into the code page by the platform's one conversion.
template <typename ReadUnit> std::string FromUtf16(std::string_view bytes, ReadUnit readUnit) {
    std::string utf8;
    utf8.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = readUnit(bytes, i);
        // A valid pair is joined and its second unit consumed by the ++i below, so it ends as one
        // '?' and not two. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (IsHighSurrogate(u) && i + 1 < units && IsLowSurrogate(readUnit(bytes, i + 1))) {
            const char32_t low = readUnit(bytes, ++i);
            kov::Cp1252::AppendUtf8(utf8, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            utf8 += '?';
        } else {
            kov::Cp1252::AppendUtf8(utf8, u);
        }
    }
    if (bytes.size() % 2 != 0) {
        utf8 += '?';
    }
    return kov::Cp1252::FromUtf8(utf8);
}

// The cast to unsigned char prevents sign extension: where char is signed, 0xE4 would otherwise
// widen to 0xFFFFFFE4 and spoil the unit built from it.
char32_t UnitByte(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

} // namespace

namespace kov {

namespace {

// 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns the byte, or -1 if the code page has none. U+20AC is entry 0 and gives 0x80; U+0081
// finds itself at entry 1, while U+0080 is not in the table and gives -1.
int ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns U+FFFD for a malformed one.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so decoding resumes on it: E2 41 yields U+FFFD and
        // then 'A'. The bounds check comes first because a sequence may be cut off at the end of
        // the text.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

} // namespace

void Cp1252::AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Cp1252::ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

std::string Cp1252::ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) {
        AppendUtf8(out, ToCodePoint(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Cp1252::FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 moves i forward by at least one byte, which is what ends this loop. Its
        // U+FFFD has no byte either, so malformed input takes the same '?' path.
        const int b = ByteOf(DecodeUtf8(utf8, i));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

char Cp1252::ToLower(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    // 0xD7 is the multiplication sign; adding 0x20 would turn it into the division sign at 0xF7.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
        return static_cast<char>(b + 0x20);
    }
    switch (b) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<char>(b + 0x10);
    case 0x9F: // Y diaeresis
        return static_cast<char>(0xFF);
    default:
        return byte;
    }
}

bool Cp1252::EqualIgnoringCase(std::string_view a, std::string_view b) {
    // Lower case maps one byte to one byte, so texts of different length cannot match.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToLower(a[i]) != ToLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool Cp1252::StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The size test must come first: with a shorter text, substr would return less than the prefix
    // length.
    return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string Cp1252::FromUtf16Le(std::string_view bytes) {
    return FromUtf16(bytes, [](std::string_view b, std::size_t i) {
        // Low byte first: AC 20 is read as 0x20AC. The shift binds tighter than the bitwise or.
        return UnitByte(b, 2 * i) | UnitByte(b, 2 * i + 1) << 8;
    });
}

std::string Cp1252::FromUtf16Be(std::string_view bytes) {
    return FromUtf16(bytes, [](std::string_view b, std::size_t i) {
        return UnitByte(b, 2 * i) << 8 | UnitByte(b, 2 * i + 1);
    });
}

std::string Cp1252::ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        // The code points of this code page all lie below 0x10000, so two bytes hold each one and
        // no surrogates arise: 0x80 is written as AC 20.
        const char32_t u = Cp1252::ToCodePoint(static_cast<unsigned char>(c));
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

} // namespace kov
