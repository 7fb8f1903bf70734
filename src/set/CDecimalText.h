// Reads a number the way the runtime library's "%d" conversion does.
#pragma once

#include <string_view>

class CDecimalText {
public:
    // Leading white space, an optional sign, then decimal digits up to the first other
    // character. False when no digit follows. Digits beyond the range of 32 bits wrap around
    // modulo 2^32, as the original runtime's conversion does, instead of being undefined.
    static bool Scan(std::string_view text, int& number);
};
