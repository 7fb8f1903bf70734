/*
 * Scans a page's HTML once, in the constructor, into a list of links that later lookups search.
 * There is no document tree: tags are found in a lower-cased copy, and because lowering keeps the
 * length, an offset found there is valid in the original text too. A link's text has its tags
 * removed, then its entities decoded, then its blanks collapsed. Lookup goes from strict to loose
 * and stops at the first step that settles it.
 */
#include "CPageLinks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace {

// The parameter is unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where a tag <name ...> or </name> begins at or after `from`, case-blind; npos if none.
std::size_t FindTag(const std::string& lower, const std::string& name, std::size_t from) {
    const std::string open = "<" + name;
    for (std::size_t at = lower.find(open, from); at != std::string::npos;
         at = lower.find(open, at + 1)) {
        // The name must end here, or "<a" would also match "<abbr" and "<area".
        const std::size_t after = at + open.size();
        if (after >= lower.size() || IsBlank(lower[after]) || lower[after] == '>') {
            return at;
        }
    }
    return std::string::npos;
}

// The value of an attribute inside a tag's text (between "<a" and ">"), case-blind name.
std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
    const std::string lower = Lower(tag);
    for (std::size_t at = lower.find(name); at != std::string::npos;
         at = lower.find(name, at + 1)) {
        // Requiring a blank in front keeps "data-href" from passing as "href". The tag text must
        // therefore still start with the blank that follows the tag name.
        if (at == 0 || !IsBlank(lower[at - 1])) {
            continue;
        }
        std::size_t i = at + name.size();
        while (i < tag.size() && IsBlank(tag[i])) {
            ++i;
        }
        // Also rejects longer names: in "hreflang=..." the character after "href" is 'l', so the
        // search goes on.
        if (i >= tag.size() || tag[i] != '=') {
            continue;
        }
        ++i;
        while (i < tag.size() && IsBlank(tag[i])) {
            ++i;
        }
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            // The value runs to the same kind of quote, so the other kind may occur inside it.
            // Without a closing quote the rest of the tag is taken.
            const std::size_t end = tag.find(tag[i], i + 1);
            return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        }
        std::size_t end = i;
        while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>') {
            ++end;
        }
        return tag.substr(i, end - i);
    }
    return std::nullopt;
}

std::string WithoutTags(const std::string& html) {
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            text += c;
        }
    }
    return text;
}

int LineAt(const std::string& html, std::size_t offset) {
    return 1 + static_cast<int>(std::count(html.begin(), html.begin() + offset, '\n'));
}

} // namespace

CPageLinks::CPageLinks(const std::string& html) {
    const std::string lower = Lower(html);
    for (std::size_t at = FindTag(lower, "a", 0); at != std::string::npos;
         at = FindTag(lower, "a", at + 1)) {
        // With no '>' from here on, no later tag can be complete either, so the scan ends.
        const std::size_t tagEnd = html.find('>', at);
        if (tagEnd == std::string::npos) {
            break;
        }
        // Skipping the two characters "<a" leaves " href=..." with its leading blank. The length
        // cannot go below zero, since FindTag accepts only a blank or '>' there once a '>' is
        // known to follow.
        const std::optional<std::string> href =
            Attribute(html.substr(at + 2, tagEnd - at - 2), "href");
        if (!href) {
            continue; // an anchor, no link
        }
        // An unclosed link ends where the next <a> tag begins, or at the end of the page if there
        // is none.
        std::size_t close = FindTag(lower, "/a", tagEnd);
        const std::size_t next = FindTag(lower, "a", tagEnd);
        if (close == std::string::npos || (next != std::string::npos && next < close)) {
            close = next != std::string::npos ? next : html.size();
        }
        const std::string inner = html.substr(tagEnd + 1, close - tagEnd - 1);
        // Decoding after the tags are gone keeps a written "&lt;b&gt;" as the visible text "<b>"
        // instead of dropping it as a tag.
        m_links.push_back(PageLink{DecodeEntities(*href),
                                   CollapseBlanks(DecodeEntities(WithoutTags(inner))),
                                   LineAt(html, at)});
    }
}

// Writes to problem only when nothing is returned, and without a null check, so callers must pass
// a valid pointer.
std::optional<PageLink> CPageLinks::Find(const std::string& what, std::string* problem) const {
    for (const PageLink& link : m_links) {
        if (link.href == what) {
            return link;
        }
    }
    const std::string wanted = Lower(CollapseBlanks(what));
    // An empty string is contained in every text, so it must not reach the partial search.
    if (wanted.empty()) {
        *problem = "no link text or address given";
        return std::nullopt;
    }
    // If several links share the whole text, the first on the page wins; only the partial match
    // has to be unique.
    for (const PageLink& link : m_links) {
        if (Lower(link.text) == wanted) {
            return link;
        }
    }
    // With links "Next page" and "Next part", "page" finds the first, while "next" fits both and
    // is refused.
    std::vector<const PageLink*> partial;
    for (const PageLink& link : m_links) {
        if (Lower(link.text).find(wanted) != std::string::npos) {
            partial.push_back(&link);
        }
    }
    if (partial.size() == 1) {
        return *partial.front();
    }
    if (partial.empty()) {
        *problem = "no link of the page has the address or text \"" + what + "\"";
    } else {
        *problem = "more than one link of the page has \"" + what + "\" in its text";
    }
    return std::nullopt;
}

std::string CPageLinks::CollapseBlanks(const std::string& text) {
    std::string collapsed;
    bool blank = false;
    for (const char c : text) {
        if (IsBlank(c)) {
            // A run of blanks is only remembered here and written before the next visible
            // character, so none ends up at the end; the test for empty drops those at the start.
            blank = !collapsed.empty();
            continue;
        }
        if (blank) {
            collapsed += ' ';
            blank = false;
        }
        collapsed += c;
    }
    return collapsed;
}

std::string CPageLinks::DecodeEntities(const std::string& text) {
    static const std::map<std::string, unsigned char> kNamed = {
        {"amp", '&'},     {"lt", '<'},      {"gt", '>'},     {"quot", '"'},    {"apos", '\''},
        {"nbsp", 0xA0},   {"auml", 0xE4},   {"ouml", 0xF6},  {"uuml", 0xFC},   {"Auml", 0xC4},
        {"Ouml", 0xD6},   {"Uuml", 0xDC},   {"szlig", 0xDF}, {"eacute", 0xE9}, {"egrave", 0xE8},
        {"agrave", 0xE0}, {"ccedil", 0xE7}, {"copy", 0xA9},
    };
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
        // A semicolon more than ten characters away is not taken as the end of an entity, so a
        // plain '&' in running text stays.
        if (end == std::string::npos || end - i > 10) {
            decoded += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, end - i - 1);
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            char* stop = nullptr;
            const long value = std::strtol(digits.c_str(), &stop, hex ? 16 : 10);
            // "&#xE4;" gives 228 and is decoded; "&#8364;" is out of range for one byte, and
            // "&#12x;" has a leftover character, so both stay as written.
            if (!digits.empty() && *stop == '\0' && value > 0 && value < 256) {
                decoded += static_cast<char>(value);
                i = end;
                continue;
            }
        } else if (const auto it = kNamed.find(name); it != kNamed.end()) {
            decoded += static_cast<char>(it->second);
            // Continuing after the semicolon means decoded output is not decoded again: "&amp;lt;"
            // becomes "&lt;".
            i = end;
            continue;
        }
        // Only the '&' is copied, so an entity that starts inside the rejected stretch is still
        // found.
        decoded += text[i];
    }
    return decoded;
}
