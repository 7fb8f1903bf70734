/*
 * Checks the conversion between code page 1252 and UTF-8 in both directions, and the comparison
 * that ignores case within the code page.
 */
#include "platform/core/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteSurvivesTheRoundTripThroughUtf8) {
    // Holds the zero byte and the five values the code page leaves unassigned (81, 8D, 8F, 90, 9D)
    // too, so ToUtf8 must give those a form that FromUtf8 can turn back.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(kov::Cp1252::FromUtf8(kov::Cp1252::ToUtf8(all)), all);
    EXPECT_EQ(kov::Cp1252::ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(kov::Cp1252::ToUtf8("\xE9"), "\xC3\xA9");
}

TEST(Cp1252, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
    EXPECT_EQ(kov::Cp1252::FromUtf8("\xE4\xB8\xAD"), "?"); // a CJK character
    EXPECT_EQ(kov::Cp1252::FromUtf8("a\xC3"), "a?");       // cut sequence
    // The literal is split because a hex escape takes in each hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(kov::Cp1252::FromUtf8("\xFF"
                                    "b"),
              "?b");
}

TEST(Cp1252, CaseFoldingCoversTheCodePagesLetters) {
    EXPECT_TRUE(kov::Cp1252::EqualIgnoringCase("VIDEO_TS.IFO", "video_ts.ifo"));
    EXPECT_TRUE(kov::Cp1252::EqualIgnoringCase("\xC9T\xC9", "\xE9t\xE9"));
    // These letter pairs lie 0x10 and 0x60 apart, so folding by the usual 0x20 would miss them.
    // The signs in the next check are 0x20 apart but are no letters.
    EXPECT_TRUE(kov::Cp1252::EqualIgnoringCase("\x8A\x9F", "\x9A\xFF"));
    EXPECT_FALSE(kov::Cp1252::EqualIgnoringCase("\xD7", "\xF7")); // times and divide signs
    EXPECT_FALSE(kov::Cp1252::EqualIgnoringCase("abc", "abcd"));
}
