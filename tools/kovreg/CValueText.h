// Registry values as kovreg shows them and as its user writes them.
#pragma once

#include "windef.h"

#include <optional>
#include <string>

class CValueText {
public:
    // "REG_SZ: text", "REG_DWORD: 0x0000002a (42)", "REG_BINARY: 01 02 ff", ...
    static std::string Format(DWORD type, const std::string& data);

    struct Parsed {
        DWORD type;
        std::string data; // the bytes to store
    };
    // TYPE is REG_SZ, REG_EXPAND_SZ (the text as given), REG_DWORD (decimal or 0x hexadecimal,
    // up to 0xffffffff) or REG_BINARY (pairs of hexadecimal digits, optionally separated by
    // commas or spaces). Nothing, with the reason in *error, for anything else.
    static std::optional<Parsed> Parse(const std::string& type, const std::string& text,
                                       std::string* error);
};
