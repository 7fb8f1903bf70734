// The links of a page, read from its HTML as a reader sees them: the address each one goes to
// and its visible text. The script finds the link to follow here, by either.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct PageLink {
    std::string href; // as the page means it: entities decoded (&amp; is &)
    std::string text; // the visible text: tags left out, entities decoded, blanks collapsed
    int line;         // where the link begins, from 1
};

class CPageLinks {
public:
    explicit CPageLinks(const std::string& html);

    const std::vector<PageLink>& All() const { return m_links; }

    // The link whose address is exactly `what`, else the one whose text is `what` (without
    // regard to case or blanks), else the only one whose text contains it. Nothing, with the
    // reason, when no link or more than one fits.
    std::optional<PageLink> Find(const std::string& what, std::string* problem) const;

    // Blanks collapsed to one space, none at the ends.
    static std::string CollapseBlanks(const std::string& text);
    // &amp; &lt; &gt; &quot; &apos; &nbsp;, numeric references below 256, and the Latin-1
    // letters pages write by name (&ouml; ...) as Windows-1252 bytes; any other stays as written.
    static std::string DecodeEntities(const std::string& text);

private:
    std::vector<PageLink> m_links;
};
