// GetLocaleInfoA's language abbreviation from the process's locale settings.
#include "winbase.h"
#include "winnls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The locale variables belong to the whole process, so they are cleared before and after each
// test; an LC_ALL from the surroundings would otherwise override the LANG a test sets.
class LocaleInfoTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
    }
    static std::string Abbreviation() {
        char name[6] = "?????";
        const int written = GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, name, 6);
        // The count includes the terminator, so three letters give 4. Any other count comes back
        // in brackets, such as "(0)", and shows in the failed comparison.
        return written == 4 ? std::string(name) : "(" + std::to_string(written) + ")";
    }
};

TEST_F(LocaleInfoTest, TheAbbreviationFollowsTheLocaleName) {
    // Encoding and modifier are dropped, and de_BE gives the same DEU as de_DE. Of the names that
    // are no real locale, xx_YY gives XXY, and xx without a country gives XXX.
    const struct {
        const char* lang;
        const char* expected;
    } cases[] = {
        {"de_DE.UTF-8", "DEU"},
        {"de_AT.UTF-8", "DEA"},
        {"de_BE", "DEU"},
        {"en_GB.UTF-8", "ENG"},
        {"en_US", "ENU"},
        {"fr_CA.ISO-8859-1", "FRC"},
        {"C", "ENU"},
        {"POSIX", "ENU"},
        {"", "ENU"},
        {"pt_BR.UTF-8", "PTB"},
        {"de_DE.UTF-8@euro", "DEU"},
        {"xx_YY", "XXY"},
        {"xx", "XXX"},
    };
    for (const auto& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Abbreviation(), c.expected) << c.lang;
    }
}

TEST_F(LocaleInfoTest, LcAllComesBeforeLcMessagesBeforeLang) {
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(Abbreviation(), "FRA");
    setenv("LC_MESSAGES", "it_IT.UTF-8", 1);
    EXPECT_EQ(Abbreviation(), "ITA");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(Abbreviation(), "DEU");
    setenv("LC_ALL", "", 1); // an empty one counts as unset
    EXPECT_EQ(Abbreviation(), "ITA");
}

TEST_F(LocaleInfoTest, SizesAndBadArguments) {
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, nullptr, 0), 4);
    // Three bytes hold the letters but not the zero. The call fails without writing a part, and
    // the array is compared by length because it has no terminator.
    char small[3] = {'a', 'b', 'c'};
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small, 3), "abc");
    char buffer[8] = {};
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SABBREVLANGNAME, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, 2, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    // A null buffer is refused with a size of 8, though with 0 it asks for the size.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, nullptr, 8), 0);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, buffer, -1), 0);
}

} // namespace
