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

} // namespace kov::detail
