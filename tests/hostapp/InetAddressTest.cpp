// Which identifiers an internet channel's address carried, filled or empty.
#include "CInetAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(InetAddressTest, SummarisesTheThreeIdentifiers) {
    struct Case {
        const char* address;
        const char* summary;
    };
    const Case cases[] = {
        {"http://s/reg?from=x&DISCID=HL0001&USERID=u9&OEM=m7", "DISCID=HL0001 USERID=u9 OEM=m7"},
        {"http://s/reg?OEM=m7&DISCID=&USERID=u9", "DISCID=(empty) USERID=u9 OEM=m7"},
        {"http://s/reg?discid=d&userid", "DISCID=d USERID=(empty) OEM=(none)"},
        {"http://s/reg", "DISCID=(none) USERID=(none) OEM=(none)"},
        {"http://s/reg?a=1#DISCID=x", "DISCID=(none) USERID=(none) OEM=(none)"},
        // A parameter whose name only ends in one is another parameter.
        {"http://s/reg?XDISCID=1&DISCID=2", "DISCID=2 USERID=(none) OEM=(none)"},
        // An unfilled placeholder is a value like any other: the host shows it as it came.
        {"http://s/reg?DISCID=%s", "DISCID=%s USERID=(none) OEM=(none)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CInetAddress(c.address).Summary(), c.summary) << c.address;
    }
}

TEST(InetAddressTest, OnlyWebAddressesAreWebAddresses) {
    struct Case {
        const char* address;
        bool web;
    };
    const Case cases[] = {
        {"http://www.example.com/harbour/?DISCID=HL0001", true},
        {"HTTPS://www.example.com/", true},
        {"file:///home/user/.local/share/applications/run.desktop", false},
        {"ftp://example.com/", false},
        {"javascript:alert(1)", false},
        {"http:relative", false},
        {"http://", false},
        {"", false},
        {" http://www.example.com/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CInetAddress(c.address).IsWebAddress(), c.web) << c.address;
    }
}

} // namespace
