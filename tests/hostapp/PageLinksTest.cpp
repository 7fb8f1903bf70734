// The links a script finds in a page: by address or visible text, as the page's reader sees them.
#include "CPageLinks.h"

#include <gtest/gtest.h>

namespace {

// The expected line numbers in the first test count the "\n" characters of this string from 1, so
// a line added or removed here shifts every link below it. The tags vary on purpose: upper case,
// double, single and no quotes around the address, an entity inside an address, a named anchor, an
// abbr with an href, and a link cut short by the next one.
const char kPage[] = "<html><body>\n"
                     "<p><A HREF=\"http://kov_playvideo?type=0;f=DVDVideo;title=1\">Play the\n"
                     "  <b>crossing</b></A></p>\n"
                     "<a name=\"top\">an anchor, no link</a>\n"
                     "<a href='about.htm'>About this collection</a>\n"
                     "<a class=x href=http://www.example.com/?a=1&amp;DISCID=%s>Register &amp; "
                     "more</a>\n"
                     "<abbr href=\"nolink\">not a link either</abbr>\n"
                     "<a href=\"de.htm\">&Uuml;ber die Sammlung</a>\n"
                     "<a href=\"cut.htm\">a link that never closes\n"
                     "<a href=\"last.htm\">Last</a>\n";

TEST(PageLinksTest, ReadsEachLinkWithItsAddressTextAndLine) {
    const CPageLinks links(kPage);
    struct Expected {
        const char* href;
        const char* text;
        int line;
    };
    // Link text comes back tidied: the line break and two blanks between "the" and "crossing"
    // become one blank, and the b tags vanish. Entities are decoded in addresses too, so
    // "&amp;DISCID" reads "&DISCID", while "%s" stays untouched.
    const Expected expected[] = {
        {"http://kov_playvideo?type=0;f=DVDVideo;title=1", "Play the crossing", 2},
        {"about.htm", "About this collection", 5},
        {"http://www.example.com/?a=1&DISCID=%s", "Register & more", 6},
        {"de.htm",
         "\xDC"
         "ber die Sammlung",
         8},
        {"cut.htm", "a link that never closes", 9},
        {"last.htm", "Last", 10},
    };
    // The loop indexes All() by the expected count, so a differing size has to end the test here.
    ASSERT_EQ(links.All().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(links.All()[i].href, expected[i].href) << i;
        EXPECT_EQ(links.All()[i].text, expected[i].text) << i;
        EXPECT_EQ(links.All()[i].line, expected[i].line) << i;
    }
}

// Find tries the three kinds of match in the order of the test's name. A partial text counts only
// when a single link contains it: "The" is in both "The lighthouse" and "The harbour", so it finds
// nothing.
TEST(PageLinksTest, FindsByAddressThenWholeTextThenTheOnlyPartialText) {
    const CPageLinks links("<a href=\"a.htm\">Chapter 2</a><a href=\"b.htm\">Chapter 2: "
                           "leaving</a><a href=\"Chapter 2\">odd</a><a href=\"c.htm\">The "
                           "lighthouse</a><a href=\"d.htm\">The harbour</a>");
    struct Case {
        const char* what;
        const char* href; // null: not found
    };
    const Case cases[] = {
        {"Chapter 2", "Chapter 2"},       // an address wins over a text
        {"chapter 2:  LEAVING", "b.htm"}, // whole text, case and blanks aside
        {"lighthouse", "c.htm"},          // the only one containing it
        {"The", nullptr},                 // more than one
        {"nowhere", nullptr},
        {"  ", nullptr},
    };
    for (const Case& c : cases) {
        // Declared anew for each case, so a message found in it was written by this call and not
        // by an earlier one.
        std::string problem;
        const std::optional<PageLink> found = links.Find(c.what, &problem);
        if (c.href == nullptr) {
            EXPECT_FALSE(found) << c.what;
            EXPECT_FALSE(problem.empty()) << c.what;
        } else {
            ASSERT_TRUE(found) << c.what << ": " << problem;
            EXPECT_EQ(found->href, c.href) << c.what;
        }
    }
}

TEST(PageLinksTest, EntitiesDecodeOnlyWhenComplete) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A number must fit one byte to be decoded: 65 and hex 42 give "A" and "B", but 300 is above
    // 255 and stays as written. So do an unknown name, a lone "&" and "&amp" without its
    // semicolon.
    const Case cases[] = {
        {"a&amp;b", "a&b"},
        {"&#65;&#x42;", "AB"},
        {"&#300;", "&#300;"},
        {"&unknown;", "&unknown;"},
        {"a & b", "a & b"},
        {"&amp", "&amp"},
        {"&ouml;&szlig;", "\xF6\xDF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPageLinks::DecodeEntities(c.in), c.out) << c.in;
    }
}

} // namespace
