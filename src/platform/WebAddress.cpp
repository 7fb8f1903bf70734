/*
 * Converts between DOS paths and file URLs, working byte by byte. FileUrlFromDosPath escapes what
 * a URL cannot carry literally, and DosPathFromFileUrl undoes this and accepts only a result that
 * IsDosPath recognises. ContainerAddress uses the first direction for DOS paths and returns other
 * text unchanged.
 */
#include "platform/WebAddress.h"

#include <cctype>

namespace kov::detail {

namespace {

// '%', '#' and '?' are left out on purpose of the format: unescaped in a file name, they would be
// read as an escape, a fragment or a query.
bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
           c == ':' || c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' ||
           c == '*' || c == '+' || c == ',' || c == ';' || c == '=' || c == '@';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

// The separator is required, so "C:" and "C:name" do not count. The length test comes first and
// guards the indexing.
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
    if (!StartsWithNoCase(url, "file:///")) {
        return std::nullopt;
    }
    std::string path;
    const std::string rest = url.substr(8);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hex digits after the '%'. If either is missing or invalid, low is -1
        // and the '%' is kept as an ordinary character.
        const int high = rest[i] == '%' && i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        if (low >= 0) {
            path += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop itself steps past the '%'.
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
