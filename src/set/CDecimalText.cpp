/*
 * Parses a signed decimal integer with one index that moves over white space, sign and digits in
 * turn, and leaves the output number untouched when it returns false.
 */
#include "set/CDecimalText.h"

#include <cstdint>

namespace {

bool IsScanfSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool CDecimalText::Scan(std::string_view text, int& number) {
    std::size_t i = 0;
    while (i < text.size() && IsScanfSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) {
        return false;
    }
    // Unsigned arithmetic wraps by definition where signed overflow would be undefined:
    // "4294967297" gives 1.
    std::uint32_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    if (negative) {
        magnitude = 0u - magnitude;
    }
    number = static_cast<int>(magnitude);
    return true;
}
