// The disc probe: platform codes, label comparison, and real discs in drives.
#include "SetTestSupport.h"

#include "set/CDiscProbe.h"

#include <string>

namespace {

// Checks how the probe turns the reported Windows version into a platform code, and how that code
// selects the rule for comparing labels. The version tests override the version before creating a
// probe; the label test sets the code directly.
class TestProbe : public CDiscProbe {
public:
    using CDiscProbe::m_nPlatform;
};

// Holds the override for one scope, so it is cleared even when a check leaves the scope early.
class VersionOverride {
public:
    VersionOverride(DWORD platformId, DWORD major, DWORD minor) {
        kov::OverrideReportedVersion(platformId, major, minor);
    }
    ~VersionOverride() { kov::ClearReportedVersionOverride(); }
};

TEST(DiscProbe, PlatformCodeFollowsTheReportedVersion) {
    struct Case {
        DWORD platformId, major, minor;
        int code;
    };
    // The pairs sit on either side of the limits: platform 1 changes from 2 to 3 between 4.10 and
    // 4.11, platform 2 from 5 to 6 between 4.9 and 4.10.
    const Case cases[] = {
        {1, 3, 99, 2}, {1, 4, 0, 2},  {1, 4, 10, 2}, {1, 4, 11, 3}, {1, 4, 90, 3},
        {1, 5, 0, 3},  {2, 3, 51, 4}, {2, 4, 0, 5},  {2, 4, 9, 5},  {2, 4, 10, 6},
        {2, 5, 1, 6},  {2, 10, 0, 6}, {0, 3, 1, 0},  {7, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.platformId) + " " + std::to_string(c.major) + "." +
                     std::to_string(c.minor));
        VersionOverride version(c.platformId, c.major, c.minor);
        TestProbe probe;
        EXPECT_EQ(probe.m_nPlatform, c.code);
    }
    TestProbe native;
    EXPECT_EQ(native.m_nPlatform, 6) << "the platform reports NT 10.0";
}

TEST(DiscProbe, LabelsCompareOn11CharactersUnderCodes245) {
    struct Case {
        const char* a;
        const char* b;
        int shortRule; // codes 2, 4, 5
        int wholeRule; // every other code
    };
    // The first 11 characters of MY_MOVIE_DISC_1 are MY_MOVIE_DI, so both long names match under
    // the short rule. MY_MOVIE_D has only 10 and differs.
    const Case cases[] = {
        {"MY_MOVIE_DISC_1", "MY_MOVIE_DI", 1, 0},
        {"MY_MOVIE_DISC_1", "MY_MOVIE_DISC_2", 1, 0},
        {"DISC", "disc", 0, 0},
        {"DISC", "DISC", 1, 1},
        {"", "", 1, 1},
        {"MY_MOVIE_D", "MY_MOVIE_DI", 0, 0},
        {"HARBOUR_1", "HARBOUR_1 ", 0, 0},
    };
    for (int code : {0, 2, 3, 4, 5, 6}) {
        TestProbe probe;
        probe.m_nPlatform = code;
        const bool shortRule = code == 2 || code == 4 || code == 5;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.a) + " / " + c.b + " code " + std::to_string(code));
            EXPECT_EQ(probe.IsSameVolumeName(c.a, c.b), shortRule ? c.shortRule : c.wholeRule);
            // Swapping the arguments must not change the result.
            EXPECT_EQ(probe.IsSameVolumeName(c.b, c.a), shortRule ? c.shortRule : c.wholeRule);
        }
    }
}

TEST(DiscProbe, IsSameNameIsExact) {
    EXPECT_EQ(CDiscProbe::IsSameName("abc", "abc"), 1);
    EXPECT_EQ(CDiscProbe::IsSameName("abc", "ABC"), 0);
    EXPECT_EQ(CDiscProbe::IsSameName("abc", "abc "), 0);
    EXPECT_EQ(CDiscProbe::IsSameName("", ""), 1);
}

} // namespace
