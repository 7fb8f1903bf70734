/*
 * Turns registry value bytes into display text and user-written text back into bytes. Format
 * switches on the type and leaves the bytes to the helpers above it; Parse does the reverse
 * through ParseDword and ParseBinary, which return nothing for malformed text so that Parse can
 * word the reason. No state is shared, so calls may come in any order. The two directions are not
 * symmetric: REG_MULTI_SZ can be shown but not parsed.
 */
#include "CValueText.h"

#include "kov/HexDigit.h"
#include "winreg.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Two digits per byte with blanks between them: the format without the leading blank is used only
// while the text is still empty. The cast to unsigned char keeps a byte such as 0xff from being
// sign-extended and printed as ffffffff.
std::string HexBytes(const std::string& data) {
    std::string text;
    char byte[4];
    for (const char c : data) {
        std::snprintf(byte, sizeof byte, text.empty() ? "%02x" : " %02x",
                      static_cast<unsigned char>(c));
        text += byte;
    }
    return text;
}

// The text of a string value: up to its first NUL, which ends it for the readers.
std::string StringData(const std::string& data) {
    return data.substr(0, data.find('\0'));
}

// An empty string ends the list, so "a\0b\0\0" is shown as "a" "b". Data without a final NUL is
// accepted: the last string then runs to the end of the data.
std::string MultiStringData(const std::string& data) {
    std::string text;
    std::size_t start = 0;
    while (start < data.size() && data[start] != '\0') {
        const std::size_t end = std::min(data.find('\0', start), data.size());
        text += (text.empty() ? "\"" : " \"") + data.substr(start, end - start) + "\"";
        start = end + 1;
    }
    return text;
}

// The first character is checked because strtoull itself takes blanks and signs and would wrap
// "-1" into a large number.
std::optional<std::string> ParseDword(const std::string& text) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        return std::nullopt;
    }
    // A bare "0x" is not counted as hexadecimal; read as decimal it stops at the x and is refused.
    // The base is always explicit, so "010" is ten, not octal.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // look like a failure here.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    const auto dword = static_cast<DWORD>(value);
    std::string bytes(sizeof dword, '\0');
    std::memcpy(bytes.data(), &dword, sizeof dword); // little-endian, as the registry keeps it
    return bytes;
}

// high holds the first digit of a pair, or -1 between pairs. Separators are skipped only between
// pairs: "0102" and "01,02" both give two bytes, while "0,1" is refused. Empty text gives zero
// bytes, which is a valid value.
std::optional<std::string> ParseBinary(const std::string& text) {
    std::string bytes;
    int high = -1;
    for (const char c : text) {
        if ((c == ',' || c == ' ') && high < 0) {
            continue;
        }
        const int digit = kov::HexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high << 4 | digit);
            high = -1;
        }
    }
    // A digit left without its partner means an odd number of digits.
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::string CValueText::Format(DWORD type, const std::string& data) {
    switch (type) {
    case REG_SZ:
        return "REG_SZ: " + StringData(data);
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ: " + StringData(data);
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ: " + MultiStringData(data);
    case REG_DWORD:
        // Only data of exactly four bytes is read as a number: 2a 00 00 00 gives 0x0000002a (42).
        // Any other size is shown as its length and raw bytes.
        if (data.size() == sizeof(DWORD)) {
            DWORD value = 0;
            std::memcpy(&value, data.data(), sizeof value);
            char text[32];
            std::snprintf(text, sizeof text, "0x%08x (%u)", static_cast<unsigned>(value),
                          static_cast<unsigned>(value));
            return std::string("REG_DWORD: ") + text;
        }
        return "REG_DWORD: (" + std::to_string(data.size()) + " bytes) " + HexBytes(data);
    case REG_BINARY:
        return "REG_BINARY: " + HexBytes(data);
    default:
        return "type " + std::to_string(type) + ": " + HexBytes(data);
    }
}

std::optional<CValueText::Parsed> CValueText::Parse(const std::string& type,
                                                    const std::string& text, std::string* error) {
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        // The terminating NUL is part of the stored data and so counts in its size.
        return Parsed{type == "REG_SZ" ? static_cast<DWORD>(REG_SZ) : REG_EXPAND_SZ, text + '\0'};
    }
    if (type == "REG_DWORD") {
        if (std::optional<std::string> bytes = ParseDword(text)) {
            return Parsed{REG_DWORD, *bytes};
        }
        *error = "not a 32-bit number: '" + text + "' (decimal, or hexadecimal with 0x)";
        return std::nullopt;
    }
    if (type == "REG_BINARY") {
        if (std::optional<std::string> bytes = ParseBinary(text)) {
            return Parsed{REG_BINARY, *bytes};
        }
        *error = "not hexadecimal bytes: '" + text + "' (pairs of digits such as 01,ff)";
        return std::nullopt;
    }
    *error = "unknown value type '" + type + "' (REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY)";
    return std::nullopt;
}
