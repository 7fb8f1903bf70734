/*
 * Scans the raw text of a page once from front to back, building no document tree, and lists the
 * link addresses in the order they appear. Run looks at the character at m_at and hands over to
 * the scanner for a comment, a tag or a location assignment; each of them leaves m_at behind what
 * it consumed, which keeps the loop moving. ReadValue cuts values out as views of the page, so the
 * page text must live until the scan ends, and Add decodes them and counts their line.
 */
#include "CPageLinks.h"

#include <algorithm>
#include <cctype>

namespace {

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Only the text is lowered, so the word has to be given in lower case.
bool MatchesNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

class Scanner {
public:
    explicit Scanner(std::string_view page) : m_page(page) {}

    std::vector<CPageLinks::Link> Run() {
        while (m_at < m_page.size()) {
            // Links in a comment are left out; a comment that never closes takes the rest of the
            // page with it.
            if (m_page.compare(m_at, 4, "<!--") == 0) {
                SkipPast("-->");
            } else if (m_page[m_at] == '<' && m_at + 1 < m_page.size() &&
                       std::isalpha(static_cast<unsigned char>(m_page[m_at + 1])) != 0) {
                ScanTag();
            } else if (IsLocationAssignment()) {
                // Reached only outside tags, as in a script's body. An assignment inside an
                // attribute such as onclick is consumed by ScanTag as that attribute's value.
                ScanLocation();
            } else {
                ++m_at;
            }
        }
        // Moves the list out, so a Scanner serves for one Run.
        return std::move(m_links);
    }

private:
    int LineAt(std::size_t at) const {
        // Counts the line breaks from the top of the page at each call; the first line is 1.
        return 1 + static_cast<int>(std::count(m_page.begin(), m_page.begin() + at, '\n'));
    }

    void SkipPast(std::string_view end) {
        const std::size_t found = m_page.find(end, m_at);
        m_at = found == std::string_view::npos ? m_page.size() : found + end.size();
    }

    void SkipBlanks() {
        while (m_at < m_page.size() && IsBlank(m_page[m_at])) {
            ++m_at;
        }
    }

    // The value after "=", quoted or bare; its start is where the line is counted.
    std::string_view ReadValue(std::size_t& start) {
        if (m_at < m_page.size() && (m_page[m_at] == '"' || m_page[m_at] == '\'')) {
            const char quote = m_page[m_at++];
            start = m_at;
            // Without a closing quote the value runs to the end of the page; the two min calls
            // keep both the value and m_at within it.
            const std::size_t end = std::min(m_page.find(quote, m_at), m_page.size());
            m_at = std::min(end + 1, m_page.size());
            return m_page.substr(start, end - start);
        }
        start = m_at;
        // A bare value ends at a blank or ">", not at "/": href=a.htm/> gives "a.htm/".
        while (m_at < m_page.size() && !IsBlank(m_page[m_at]) && m_page[m_at] != '>') {
            ++m_at;
        }
        return m_page.substr(start, m_at - start);
    }

    void ScanTag() {
        ++m_at;
        while (m_at < m_page.size() && IsNameCharacter(m_page[m_at])) {
            ++m_at;
        }
        // A ">" inside a quoted value does not end the tag, because ReadValue has stepped over it
        // before this test.
        while (m_at < m_page.size() && m_page[m_at] != '>') {
            SkipBlanks();
            const std::size_t nameStart = m_at;
            while (m_at < m_page.size() && IsNameCharacter(m_page[m_at])) {
                ++m_at;
            }
            if (m_at == nameStart) {
                if (m_at < m_page.size() && m_page[m_at] != '>') {
                    // Without this step the loop would meet the same character again and never
                    // end.
                    ++m_at; // a stray character such as "/"
                }
                continue;
            }
            std::string name;
            for (std::size_t i = nameStart; i < m_at; ++i) {
                name.push_back(Lower(m_page[i]));
            }
            SkipBlanks();
            if (m_at >= m_page.size() || m_page[m_at] != '=') {
                // An attribute without a value; m_at already stands at whatever follows, and the
                // next round goes on from there.
                continue;
            }
            ++m_at;
            SkipBlanks();
            std::size_t start = 0;
            const std::string_view value = ReadValue(start);
            if (name == "href" || name == "src") {
                Add(start, value);
            }
        }
        if (m_at < m_page.size()) {
            ++m_at;
        }
    }

    // "location", "location.href" or "window.location..." followed by "=" (not "==").
    bool IsLocationAssignment() const {
        // The character before must not belong to a name: "mylocation" is refused, while the dot
        // in "window.location" is allowed.
        if (!MatchesNoCase(m_page, m_at, "location") ||
            (m_at > 0 && IsNameCharacter(m_page[m_at - 1]))) {
            return false;
        }
        // 8 is the length of "location", and the 5 below that of ".href". A longer word such as
        // "locations" fails at the end, where "=" has to follow.
        std::size_t at = m_at + 8;
        if (MatchesNoCase(m_page, at, ".href")) {
            at += 5;
        }
        while (at < m_page.size() && IsBlank(m_page[at])) {
            ++at;
        }
        return at < m_page.size() && m_page[at] == '=' &&
               (at + 1 >= m_page.size() || m_page[at + 1] != '=');
    }

    void ScanLocation() {
        // IsLocationAssignment has just found this "=", so the search cannot fail.
        m_at = m_page.find('=', m_at) + 1;
        SkipBlanks();
        // Only a quoted text can be followed; for a variable m_at stays behind the "=" and
        // scanning resumes there.
        if (m_at < m_page.size() && (m_page[m_at] == '"' || m_page[m_at] == '\'')) {
            std::size_t start = 0;
            const std::string_view value = ReadValue(start);
            Add(start, value);
        }
    }

    void Add(std::size_t start, std::string_view value) {
        // The line is counted from the position in the page, since decoding can shorten the value.
        m_links.push_back({LineAt(start), CPageLinks::DecodeReferences(value)});
    }

    std::string_view m_page;
    std::size_t m_at = 0;
    std::vector<CPageLinks::Link> m_links;
};

struct NamedReference {
    std::string_view name;
    char character;
};

constexpr NamedReference kNamedReferences[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '},
};

// The character of a numeric reference's digits ("59", "x3B"); 0 when they do not make one.
char NumericReference(std::string_view digits) {
    const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
    if (hex) {
        digits.remove_prefix(1);
    }
    // Six digits at most keep the sum from overflowing: the largest is 0xFFFFFF.
    if (digits.empty() || digits.size() > 6) {
        return 0;
    }
    unsigned value = 0;
    for (const char c : digits) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0'
                          : hex && std::isxdigit(static_cast<unsigned char>(c)) != 0
                              ? Lower(c) - 'a' + 10
                              : -1;
        if (digit < 0) {
            return 0;
        }
        // For "x3B" the digits are 3 and 11, so 3 * 16 + 11 = 59, a semicolon.
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
    }
    // The result has to fit one byte, so "&#8364;" gives 0 and stays in the text as written.
    return value > 0 && value < 256 ? static_cast<char>(value) : 0;
}

} // namespace

std::vector<CPageLinks::Link> CPageLinks::Find(std::string_view page) {
    return Scanner(page).Run();
}

std::string CPageLinks::DecodeReferences(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        // At most seven characters may stand between "&" and ";", so the "&" of a query with a
        // distant semicolon is plain text.
        if (semicolon == std::string_view::npos || semicolon - i > 8) {
            out.push_back(text[i]);
            continue;
        }
        const std::string_view name = text.substr(i + 1, semicolon - i - 1);
        char decoded = 0;
        if (!name.empty() && name[0] == '#') {
            decoded = NumericReference(name.substr(1));
        } else {
            for (const NamedReference& reference : kNamedReferences) {
                decoded = name == reference.name ? reference.character : decoded;
            }
        }
        if (decoded == 0) {
            // Only the "&" is copied; what follows it comes through in later rounds, so an unknown
            // reference survives unchanged.
            out.push_back(text[i]);
            continue;
        }
        out.push_back(decoded);
        // The loop's own step then passes the semicolon. Decoded text is not looked at again:
        // "&amp;lt;" becomes "&lt;", not "<".
        i = semicolon;
    }
    return out;
}
