// Windows-1252, the system code page, to and from UTF-8 and UTF-16: 8-bit text leaves the system
// as UTF-8 for Unix paths, GTK, WebKit and cairo, and comes back the same way.
#pragma once

#include <string>
#include <string_view>

namespace kov {

class Cp1252 {
public:
    // The Unicode code point of one byte. The five bytes Windows-1252 leaves undefined map to
    // the C1 control of the same value, so that every byte survives a round trip.
    static char32_t ToCodePoint(unsigned char byte);
    static std::string ToUtf8(std::string_view cp1252);
    // Characters without a byte in the code page, and malformed UTF-8, become '?'.
    static std::string FromUtf8(std::string_view utf8);

    // UTF-16 text (.reg files, INI files with a byte-order mark, automation strings) into the
    // code page. Broken UTF-16 (a lone surrogate, an odd trailing byte) and characters outside
    // the code page become '?': the caller decides whether the text was usable.
    static std::string FromUtf16Le(std::string_view bytes);
    static std::string FromUtf16Be(std::string_view bytes);
    // Every byte maps to one UTF-16 unit, so this round-trips through FromUtf16Le.
    static std::string ToUtf16Le(std::string_view text);

    // Appends one code point as UTF-8 (up to four bytes).
    static void AppendUtf8(std::string& out, char32_t codePoint);

    // Lower case of one byte, for the letters of the code page (ASCII, accented, Š Œ Ž Ÿ).
    static char ToLower(char byte);
    static bool EqualIgnoringCase(std::string_view a, std::string_view b);
    static bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
};

} // namespace kov
