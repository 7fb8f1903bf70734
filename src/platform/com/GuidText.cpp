/*
 * Converts between a GUID and its 38-character braced text, where every digit and dash has a fixed
 * position. Formatting prints the fields in order; parsing checks the length, braces and dashes
 * first and then reads each field's digits from its known offset. A bad digit anywhere discards
 * the whole result, so no partly filled GUID gets out.
 */
#include "platform/com/GuidText.h"

#include "kov/HexDigit.h"

#include <cstdio>

namespace kov {

namespace {

constexpr std::size_t kGuidTextLength = 38;

// Reads `digits` hexadecimal digits at text[pos]; false on any other character.
bool ReadHex(std::string_view text, std::size_t pos, int digits, unsigned long long& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexDigitValue(text[pos + static_cast<std::size_t>(i)]);
        if (digit < 0) {
            return false;
        }
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return true;
}

} // namespace

std::string GuidText::Format(REFGUID guid) {
    // One more than the text, for the zero that snprintf appends.
    char text[kGuidTextLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

std::optional<GUID> GuidText::Parse(std::string_view text) {
    // The length test must come first: it makes the fixed indices here and all the ReadHex offsets
    // below valid.
    if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}' ||
        text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    GUID guid{};
    unsigned long long value = 0;
    if (!ReadHex(text, 1, 8, value)) {
        return std::nullopt;
    }
    guid.Data1 = static_cast<DWORD>(value);
    if (!ReadHex(text, 10, 4, value)) {
        return std::nullopt;
    }
    guid.Data2 = static_cast<WORD>(value);
    if (!ReadHex(text, 15, 4, value)) {
        return std::nullopt;
    }
    guid.Data3 = static_cast<WORD>(value);
    // Two bytes before the last dash, six after it.
    constexpr std::size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    // The positions step by two except from 22 to 25, which skips the dash at 24.
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kBytePositions[i], 2, value)) {
            return std::nullopt;
        }
        guid.Data4[i] = static_cast<BYTE>(value);
    }
    return guid;
}

} // namespace kov
