#include "platform/web/WebAddress.h"

#include "kov/HexDigit.h"
#include "platform/core/Cp1252.h"

#include <cctype>

namespace kov::detail {

namespace {

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
           c == ':' || c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' ||
           c == '*' || c == '+' || c == ',' || c == ';' || c == '=' || c == '@';
}

// The byte of a "%XY" escape at text[at], or -1 when there is none.
int EscapedByte(std::string_view text, std::size_t at) {
    if (at + 2 >= text.size() || text[at] != '%') {
        return -1;
    }
    const int high = kov::HexDigitValue(text[at + 1]);
    const int low = kov::HexDigitValue(text[at + 2]);
    return high >= 0 && low >= 0 ? high * 16 + low : -1;
}

// The characters below 0x80 that the engine escapes in a path, query or fragment.
bool IsEscapedByTheEngine(int byte) {
    return byte == ' ' || byte == '"' || byte == '\'' || byte == '<' || byte == '>' ||
           byte == '`' || byte == '{' || byte == '}';
}

// The number of bytes of the UTF-8 form that a byte starts, or 1 when it starts none.
std::size_t Utf8Length(int lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

// The bytes of the escapes from text[at] on that make one UTF-8 form, or empty when they do
// not make one.
std::string EscapedUtf8Form(std::string_view text, std::size_t at) {
    const std::size_t length = Utf8Length(EscapedByte(text, at));
    if (length == 1) {
        return "";
    }
    std::string bytes;
    for (std::size_t k = 0; k < length; ++k) {
        const int byte = EscapedByte(text, at + 3 * k);
        if (byte < 0 || (k > 0 && (byte & 0xC0) != 0x80)) {
            return "";
        }
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

} // namespace

bool IsDosPath(const std::string& text) {
    return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) != 0 &&
           text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

std::string FileUrlFromDosPath(const std::string& dosPath) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file:///";
    for (char ch : dosPath) {
        const auto c = static_cast<unsigned char>(ch == '\\' ? '/' : ch);
        if (IsUnreserved(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0xF];
        }
    }
    return url;
}

std::optional<std::string> DosPathFromFileUrl(const std::string& url) {
    if (!kov::Cp1252::StartsWithIgnoringCase(url, "file:///")) {
        return std::nullopt;
    }
    std::string path;
    const std::string rest = url.substr(8);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const int high =
            rest[i] == '%' && i + 2 < rest.size() ? kov::HexDigitValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? kov::HexDigitValue(rest[i + 2]) : -1;
        if (low >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += rest[i] == '/' ? '\\' : rest[i];
        }
    }
    if (!IsDosPath(path)) {
        return std::nullopt;
    }
    return path;
}

std::string ContainerAddress(const std::string& url) {
    return IsDosPath(url) ? FileUrlFromDosPath(url) : url;
}

std::string DecodeEngineEscapes(std::string_view address) {
    std::string out;
    out.reserve(address.size());
    for (std::size_t i = 0; i < address.size();) {
        const int byte = EscapedByte(address, i);
        if (byte < 0) {
            out += address[i++];
            continue;
        }
        if (byte < 0x80) {
            if (IsEscapedByTheEngine(byte)) {
                out += static_cast<char>(byte);
            } else {
                out.append(address.substr(i, 3));
            }
            i += 3;
            continue;
        }
        const std::string form = EscapedUtf8Form(address, i);
        if (form.empty()) {
            out += static_cast<char>(byte); // a byte of the code page
            i += 3;
            continue;
        }
        // Exactly the UTF-8 form of one character of the code page: that character.
        const std::string character = kov::Cp1252::FromUtf8(form);
        if (character.size() == 1 && kov::Cp1252::ToUtf8(character) == form) {
            out += character;
        } else {
            out.append(address.substr(i, 3 * form.size()));
        }
        i += 3 * form.size();
    }
    return out;
}

} // namespace kov::detail
