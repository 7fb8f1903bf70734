#include "platform/registry/RegistryText.h"

#include "platform/core/Cp1252.h"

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

char32_t Byte(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

} // namespace

namespace kov {

std::string RegistryText::FromUtf16Le(std::string_view bytes) {
    return FromUtf16(bytes, [](std::string_view b, std::size_t i) {
        return Byte(b, 2 * i) | Byte(b, 2 * i + 1) << 8;
    });
}

std::string RegistryText::FromUtf16Be(std::string_view bytes) {
    return FromUtf16(bytes, [](std::string_view b, std::size_t i) {
        return Byte(b, 2 * i) << 8 | Byte(b, 2 * i + 1);
    });
}

std::string RegistryText::ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const char32_t u = Cp1252::ToCodePoint(static_cast<unsigned char>(c));
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::string RegistryText::FoldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = Cp1252::ToLower(c);
    }
    return folded;
}

} // namespace kov
