// The addresses a page can follow: its href and src attributes and the literal addresses it
// assigns to window.location or location.href, each with the line it stands on. A small
// scanner, not an HTML parser: it knows quotes, the case-blindness of attribute names, comments
// and character references, which is what links in hand-written pages need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CPageLinks {
public:
    struct Link {
        int line;
        std::string address; // character references decoded
    };

    static std::vector<Link> Find(std::string_view page);
    // "&amp;" -> "&", "&#59;" and "&#x3B;" -> ";"; an unknown or unended reference stays.
    static std::string DecodeReferences(std::string_view text);
};
