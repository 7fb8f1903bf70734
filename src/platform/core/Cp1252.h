// Windows-1252, the system code page, to and from UTF-8: 8-bit text leaves the system as UTF-8
// for Unix paths, GTK, WebKit and cairo, and comes back the same way.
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

    // Appends one code point as UTF-8 (up to four bytes).
    static void AppendUtf8(std::string& out, char32_t codePoint);

    // Lower case of one byte, for the letters of the code page (ASCII, accented, Š Œ Ž Ÿ).
    static char ToLower(char byte);
    static bool EqualIgnoringCase(std::string_view a, std::string_view b);
    static bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
};

} // namespace kov
