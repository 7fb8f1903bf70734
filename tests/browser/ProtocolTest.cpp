// The navigation command protocol, apart from any web control: addresses in, commands, pane
// state and the cancel flag out.
#include "PaneFixture.h"

#include <climits>
#include <optional>

namespace {

using kovtest::PostedCommand;

// A row that expects this text as the parameter checks that the call left m_strParameter alone,
// since no address in the table yields it.
constexpr const char* kUnchanged = "(before)";

// One row of the table: an address and what OnBeforeNavigate must make of it. The members from
// request on have defaults, so a row names them just as far as it needs them.
struct ProtocolCase {
    const char* name;
    const char* address;
    // Compared as a whole list, so a missing, extra or reordered command fails. Empty means that
    // nothing may be posted.
    std::vector<WPARAM> codes;
    const char* parameter; // kUnchanged: not written
    bool cancel;
    std::optional<PlayRequest> request = std::nullopt; // checked when given
    // Must be set in a row whose codes hold CMD_PRINT, because the test builds the expected text
    // from it there; for other codes it is not read.
    const char* printed = nullptr;                     // the CMD_PRINT payload
    // Goes into m_request before the call. An address without "f=" is expected to leave it there,
    // which is why several rows expect "previous.mpg" as the file.
    const char* previousFile = "previous.mpg";
};

// In the expected requests, -1 stands for a number the address does not give. It differs both from
// the 77 set beforehand and from 0, which "title=" with nothing after it gives.
PlayRequest Request(int type, int title, int chapter, int from, int to, const char* file) {
    return PlayRequest{type, title, chapter, from, to, file};
}

// GoogleTest makes a new fixture for each row, so the pane's state and the posted commands of one
// row do not reach the next.
class ProtocolTest : public kovtest::PaneFixture,
                     public ::testing::WithParamInterface<ProtocolCase> {};

// Calls the handler directly with the row's address, then compares four results: the posted
// commands, the cancel flag, the pane's parameter and, where the row gives one, the play request.
TEST_P(ProtocolTest, AddressGivesItsCommands) {
    const ProtocolCase& c = GetParam();
    pane.m_strParameter = kUnchanged;
    // Numbers of an earlier play command, so that a number left unreset shows.
    pane.m_request = PlayRequest{77, 77, 77, 77, 77, c.previousFile};
    // Starts as FALSE so that a true value at the end can come from the call alone.
    BOOL cancel = FALSE;
    pane.OnBeforeNavigate(c.address, 0, "", nullptr, "", &cancel);

    std::vector<PostedCommand> expected;
    for (WPARAM code : c.codes) {
        // CMD_PRINT brings its own text, so the text is compared and the payload field is 0. The
        // other commands carry PanePayload() and no text; their data has to be read from the pane.
        expected.push_back(code == CMD_PRINT ? PostedCommand{code, 0, c.printed}
                                             : PostedCommand{code, PanePayload(), ""});
    }
    EXPECT_EQ(TakePosted(), expected);
    // In the table, rows with a command expect the navigation cancelled and rows without one
    // expect it let through.
    EXPECT_EQ(cancel != FALSE, c.cancel);
    // Two commands share this one string. After "?kov_select_channel=News?kov_inet_channel" both
    // the select and the internet command are posted, and the parameter is "News" for whichever
    // reads it.
    EXPECT_EQ(pane.GetParameter(), c.parameter);
    if (c.request) {
        EXPECT_EQ(pane.m_request.type, c.request->type);
        // The key is found at its first occurrence, even inside a longer word:
        // "?subtitle=1;title=5" gives 1, not 5.
        EXPECT_EQ(pane.m_request.title, c.request->title);
        // A "?" ends a value just as ";" does, so "to=7?chapter=9" gives to 7 and chapter 9.
        EXPECT_EQ(pane.m_request.chapter, c.request->chapter);
        EXPECT_EQ(pane.m_request.from, c.request->from);
        // The equals sign is part of the search: in "f=photo.mpg;to=7" the "to" inside "photo" is
        // passed over and the result is 7.
        EXPECT_EQ(pane.m_request.to, c.request->to);
        // Lower-casing comes before the macros: "{i}/Movies/Intro.mpg" becomes
        // "C:\App/movies/intro.mpg", where the install path keeps its capitals.
        EXPECT_EQ(pane.m_request.file, c.request->file);
    }
}

const char* const kDvd = "http://kov_playvideo?type=0;f=DVDVideo;title=2;chapter=3";
// Differs from kDvd just in the "/" before the "?". Both must give the same request, while the
// parameter keeps the address in the form it came in.
const char* const kDvdWebKit = "http://kov_playvideo/?type=0;f=DVDVideo;title=2;chapter=3";

const ProtocolCase kCases[] = {
    {"InstalledPage",
     "http://kov_installed_path/html/menu.htm",
     {CMD_NAVIGATE},
     "{i}/html/menu.htm",
     true},
    {"DiscPageFirstBlankOnlyAndFinalSlash",
     "http://kov_cd_path/web/a%20b%20c/",
     {CMD_NAVIGATE},
     "{cd}/web/a b%20c",
     true},
    {"OnlyOneFinalSlashIsRemoved",
     "http://kov_installed_path/dir//",
     {CMD_NAVIGATE},
     "{i}/dir/",
     true},
    {"InstalledPathIsTriedBeforeDiscPath",
     "http://kov_installed_path/http://kov_cd_path/x.htm",
     {CMD_NAVIGATE},
     "{i}/http://kov_cd_path/x.htm",
     true},
    {"DiscPageIsTriedBeforePlay",
     "http://kov_cd_path/playvideo.htm",
     {CMD_NAVIGATE},
     "{cd}/playvideo.htm",
     true},
    {"UpperCasePrefixPassesButNoRuleMatches",
     "HTTP://KOV_installed_path/x.htm",
     {},
     kUnchanged,
     false},
    {"UpperCasePrefixAsWebKitReportsIt",
     "http://kov_installed_path/x.htm",
     {CMD_NAVIGATE},
     "{i}/x.htm",
     true},
    {"PlayChapter", kDvd, {CMD_PLAY_VIDEO}, kDvd, true, Request(0, 2, 3, -1, -1, "dvdvideo")},
    {"PlayChapterAsWebKitReportsIt",
     kDvdWebKit,
     {CMD_PLAY_VIDEO},
     kDvdWebKit,
     true,
     Request(0, 2, 3, -1, -1, "dvdvideo")},
    {"TitleFoundInsideSubtitle",
     "http://kov_playvideo?subtitle=1;title=5",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo?subtitle=1;title=5",
     true,
     Request(-1, 1, -1, -1, -1, "previous.mpg")},
    {"EmptyNumberIsZeroAndFileKept",
     "http://kov_playvideo?title=",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo?title=",
     true,
     Request(-1, 0, -1, -1, -1, "previous.mpg")},
    {"FileLowerCasedThenInstallPathExpanded",
     "http://kov_playvideo/?type=1;f={i}/Movies/Intro.mpg",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo/?type=1;f={i}/Movies/Intro.mpg",
     true,
     Request(1, -1, -1, -1, -1, "C:\\App/movies/intro.mpg")},
    {"RangeWithSignsAndJunk",
     "http://kov_playvideo?title= +4x;from=-2;to=7?chapter=9",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo?title= +4x;from=-2;to=7?chapter=9",
     true,
     Request(-1, 4, 9, -2, 7, "previous.mpg")},
    {"FileLowerCasedInTheSystemCodePage",
     "http://kov_playvideo?f=\xC9T\xC9.mpg",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo?f=\xC9T\xC9.mpg",
     true,
     Request(-1, -1, -1, -1, -1, "\xE9t\xE9.mpg")},
    {"PlayFileKeepsEveryBlank",
     "http://kov_playvideo?f={i}/a%20b%20c.mpg",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo?f={i}/a%20b%20c.mpg",
     true,
     Request(-1, -1, -1, -1, -1, "C:\\App/a b c.mpg")},
    {"PlayTrimsOnlyTheCopyItReads",
     "http://kov_playvideo?f=a.mpg/",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo?f=a.mpg/",
     true,
     Request(-1, -1, -1, -1, -1, "a.mpg")},
    {"KeysAreMatchedWithTheirEqualsSign",
     "http://kov_playvideo?f=photo.mpg;to=7",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo?f=photo.mpg;to=7",
     true,
     Request(-1, -1, -1, -1, 7, "photo.mpg")},
    {"PrintWithFile",
     "http://kov_print?f={cd}/docs/ReadMe.txt",
     {CMD_PRINT},
     kUnchanged,
     true,
     std::nullopt,
     "d:/docs/readme.txt"},
    {"PrintFileKeepsEveryBlank",
     "http://kov_print?f={cd}/My%20Read%20Me.txt",
     {CMD_PRINT},
     kUnchanged,
     true,
     std::nullopt,
     "d:/my read me.txt"},
    {"PrintReadsTheUntrimmedAddress",
     "http://kov_print?f=a.txt/",
     {CMD_PRINT},
     kUnchanged,
     true,
     std::nullopt,
     "a.txt/"},
    {"PrintWithoutFile", "http://kov_print", {}, kUnchanged, false},
    {"PrintWithEmptyFile", "http://kov_print?f=;x=1", {}, kUnchanged, false},
    {"PlayIsTriedBeforePrint",
     "http://kov_playvideo_and_print?f=x",
     {CMD_PLAY_VIDEO},
     "http://kov_playvideo_and_print?f=x",
     true,
     Request(-1, -1, -1, -1, -1, "x")},
    {"OtherPseudoAddress", "http://kov_other/page.htm", {}, kUnchanged, false},
    {"InternetChannel",
     "http://server/start.htm?kov_inet_channel",
     {CMD_INET_CHANNEL},
     "http://server/start.htm",
     true},
    {"InternetChannelBlankAndSlash",
     "http://server/a%20b/?kov_inet_channel",
     {CMD_INET_CHANNEL},
     "http://server/a b",
     true},
    {"InternetChannelOfInstalledPage",
     "http://kov_installed_path/inet/start.htm?kov_inet_channel",
     {CMD_INET_CHANNEL},
     "{i}/inet/start.htm",
     true},
    {"InternetChannelOfDiscPage",
     "http://kov_cd_path/x%20y/?kov_inet_channel",
     {CMD_INET_CHANNEL},
     "{cd}/x y",
     true},
    {"InternetChannelOfPageUnescapedTwiceAndTrimmedOnce",
     "http://kov_installed_path/a%20b%20c//?kov_inet_channel",
     {CMD_INET_CHANNEL},
     "{i}/a b c/",
     true},
    {"InternetChannelOfDiscPageUnescapedTwiceAndTrimmedOnce",
     "http://kov_cd_path/a%20b%20c%20d//?kov_inet_channel",
     {CMD_INET_CHANNEL},
     "{cd}/a b c%20d/",
     true},
    {"ChannelSelectionIsNotTriedOnAPseudoAddress",
     "http://kov_page?kov_select_channel=x",
     {},
     kUnchanged,
     false},
    {"InternetMarkerAtPositionZero", "?kov_inet_channel", {}, kUnchanged, false},
    {"SelectChannel",
     "http://server/x.htm?kov_select_channel=Sports",
     {CMD_SELECT_CHANNEL},
     "Sports",
     true},
    {"SelectThenInternetChannel",
     "http://server/x.htm?kov_select_channel=News?kov_inet_channel",
     {CMD_SELECT_CHANNEL, CMD_INET_CHANNEL},
     "News",
     true},
    {"SelectChannelWithNothingAfter",
     "http://server/x.htm?kov_select_channel",
     {CMD_SELECT_CHANNEL},
     "",
     true},
    {"SelectChannelBlankAndSlash",
     "http://server/x.htm?kov_select_channel=My%20News%20Now/",
     {CMD_SELECT_CHANNEL},
     "My News%20Now",
     true},
    {"InternetMarkerBeforeTheSelectMarkerIsCutAway",
     "http://server/a.htm?kov_inet_channel?kov_select_channel=b",
     {CMD_SELECT_CHANNEL},
     "b",
     true},
    {"SelectMarkerAtPositionZeroThenInternetChannel",
     "?kov_select_channel=x?kov_inet_channel",
     {CMD_INET_CHANNEL},
     "?kov_select_channel=x",
     true},
    {"SelectMarkerAtPositionZero", "?kov_select_channel=x", {}, kUnchanged, false},
    {"OrdinaryAddress", "http://server/index.htm", {}, kUnchanged, false},
    {"EmptyAddress", "", {}, kUnchanged, false},
};

// The row's name becomes the last part of the test's name, so names in kCases must be unique and
// made of characters GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Examples, ProtocolTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ProtocolStateTest = kovtest::PaneFixture;

// Play commands carry no data of their own. When two are posted before the first is handled, both
// will read the request the second address left.
TEST_F(ProtocolStateTest, TheNextAddressOverwritesWhatAPendingCommandWillRead) {
    BOOL cancel = FALSE;
    pane.OnBeforeNavigate("http://kov_playvideo?title=2;f=a.mpg", 0, "", nullptr, "", &cancel);
    pane.OnBeforeNavigate("http://kov_playvideo?chapter=5", 0, "", nullptr, "", &cancel);
    EXPECT_EQ(TakePosted().size(), 2u);
    EXPECT_EQ(pane.m_request.title, -1); // reset by the second command
    EXPECT_EQ(pane.m_request.chapter, 5);
    EXPECT_EQ(pane.m_request.file, "a.mpg"); // kept: the second has no "f"
}

// Uses an address that is let through, the case in which a handler might be tempted to write
// FALSE. A caller that has already cancelled must keep its TRUE.
TEST_F(ProtocolStateTest, CancelIsNeverSetBackToFalse) {
    BOOL cancel = TRUE;
    pane.OnBeforeNavigate("http://server/index.htm", 0, "", nullptr, "", &cancel);
    EXPECT_TRUE(cancel);
}

TEST_F(ProtocolStateTest, APaneWithoutAChannelWindowPostsNothing) {
    CBrowserWindow orphan; // no window, so no channel window to post to
    const char* const addresses[] = {"http://kov_print?f=a.txt", "http://kov_installed_path/a.htm",
                                     "http://kov_playvideo?title=1",
                                     "http://server/x.htm?kov_select_channel=a?kov_inet_channel"};
    for (const char* address : addresses) {
        BOOL cancel = FALSE;
        orphan.OnBeforeNavigate(address, 0, "", nullptr, "", &cancel);
        // These addresses are cancelled even though no command can be delivered, so the control
        // does not try to load them.
        EXPECT_TRUE(cancel) << address;
        // Not even to the thread: a print copy left there would never be freed.
        MSG msg;
        // A null window makes PeekMessage look at messages of all windows of this thread and at
        // those posted to the thread itself. PM_REMOVE takes a message that is found out of the
        // queue, so it is not blamed on the next address as well.
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << address;
    }
}

// Which page a link is followed from decides whether it may reach the files of this machine.
struct ShownPage {
    const char* address;
    // What the test expects the pane to decide from the address: true for a DOS path or a file
    // address, false for the rest.
    bool local;
};

// One link, followed from each of the pages. The flag fromAnyPage separates links that touch files
// of this machine from those that may come from the network.
struct LinkCase {
    const char* name;
    const char* address;
    std::vector<WPARAM> codes; // from a local page
    bool fromAnyPage;          // the same from every other page; else nothing, and cancelled
    const char* printed = nullptr;
    // Decides the outcome for an address without "f". "?title=4" plays whatever file the last
    // request named, so with "previous.mpg" it needs a local page, and with "dvdvideo" it is
    // allowed from any.
    const char* previousFile = "previous.mpg";
};

// Follows nine links from seven pages. On the two local pages all of them give their commands; on
// the five others the four that print or play a file must be refused without a trace in the pane's
// state.
TEST_F(ProtocolStateTest, OnlyLocalPagesMayPrintOrPlayFiles) {
    const ShownPage pages[] = {
        {"C:\\App\\html\\menu.htm", true},
        {"FILE:///d:/web/menu.htm", true},
        {"http://server/page.htm", false},
        {"HTTPS://server/page.htm", false},
        {"http://kov_other/page.htm", false}, // the channel has no page there: a server does
        {"blob:http://server/4f1c", false},   // made by a page from the network
        {"about:blank", false},
    };
    // The file name decides, not the type: "type=0;f=intro.mpg" is refused to a page from the
    // network although the DVD links elsewhere use type 0 as well.
    const LinkCase links[] = {
        {"Print",
         "http://kov_print?f={cd}/docs/ReadMe.txt",
         {CMD_PRINT},
         false,
         "d:/docs/readme.txt"},
        {"PlayFile",
         "http://kov_playvideo?type=1;f={cd}/movies/intro.mpg",
         {CMD_PLAY_VIDEO},
         false},
        {"PlayFileAsDvdType", "http://kov_playvideo?type=0;f=intro.mpg", {CMD_PLAY_VIDEO}, false},
        {"PlayAgainTheLastFile", "http://kov_playvideo?title=4", {CMD_PLAY_VIDEO}, false},
        {"PlayDvdChapter",
         "http://kov_playvideo?f=DVDVideo;title=2;chapter=3",
         {CMD_PLAY_VIDEO},
         true},
        {"PlayAgainTheDvd",
         "http://kov_playvideo?title=4",
         {CMD_PLAY_VIDEO},
         true,
         nullptr,
         "dvdvideo"},
        {"ShowDiscPage", "http://kov_cd_path/menu.htm", {CMD_NAVIGATE}, true},
        {"InternetChannel", "http://server/x.htm?kov_inet_channel", {CMD_INET_CHANNEL}, true},
        {"SelectChannel",
         "http://server/x.htm?kov_select_channel=News",
         {CMD_SELECT_CHANNEL},
         true},
    };
    for (const ShownPage& page : pages) {
        for (const LinkCase& link : links) {
            SCOPED_TRACE(std::string(link.name) + " from " + page.address);
            ASSERT_TRUE(pane.Navigate(page.address));
            // Read back from the pane, so that the later comparison does not depend on the form in
            // which the pane reports an address.
            const std::string shown = pane.GetCurrentLocation();
            // Set after Navigate, so that nothing done while showing the page can be taken for an
            // effect of the link.
            pane.m_strParameter = kUnchanged;
            pane.m_request = PlayRequest{77, 77, 77, 77, 77, link.previousFile};
            // Goes through the control instead of calling the handler directly, because the
            // decision depends on the page the control shows.
            kov::WebControlFollowLink(ControlWindow(), link.address);

            // From "about:blank", for example, PlayDvdChapter is allowed and posts CMD_PLAY_VIDEO,
            // while Print is not and leaves the expected list empty.
            const bool allowed = page.local || link.fromAnyPage;
            std::vector<PostedCommand> expected;
            for (WPARAM code : allowed ? link.codes : std::vector<WPARAM>{}) {
                expected.push_back(code == CMD_PRINT ? PostedCommand{code, 0, link.printed}
                                                     : PostedCommand{code, PanePayload(), ""});
            }
            EXPECT_EQ(TakePosted(), expected);
            EXPECT_EQ(pane.GetCurrentLocation(), shown); // cancelled either way
            // A refused link must not even reset the numbers: title stays 77 rather than -1. A
            // play command still pending would otherwise read a request changed by the refused
            // link.
            if (!allowed) {
                EXPECT_EQ(pane.GetParameter(), kUnchanged);
                EXPECT_EQ(pane.m_request.title, 77);
                EXPECT_EQ(pane.m_request.file, link.previousFile);
            }
        }
    }
}

// When the address of the page cannot be read, the link is treated as coming from the network,
// although a local page is shown. Printing is refused and the DVD still plays.
TEST_F(ProtocolStateTest, APageThatCannotBeToldIsNoLocalPage) {
    ASSERT_TRUE(pane.Navigate("C:\\App\\html\\menu.htm"));
    // Turned on after the page is shown, so that the failure meets the links and not the
    // navigation.
    kov::FailWebControlCalls(ControlWindow(), E_FAIL); // the address of the page is unknown
    kov::WebControlFollowLink(ControlWindow(), "http://kov_print?f=a.txt");
    EXPECT_TRUE(TakePosted().empty());
    kov::WebControlFollowLink(ControlWindow(), "http://kov_playvideo?f=dvdvideo;title=1");
    EXPECT_EQ(TakePosted(), (std::vector<PostedCommand>{{CMD_PLAY_VIDEO, PanePayload(), ""}}));
    kov::FailWebControlCalls(ControlWindow(), S_OK);
}

struct NumberCase {
    const char* text;
    std::int32_t value;
};

// Checks leading blanks, signs, trailing junk and values too large for 32 bits, which end at
// INT_MAX or INT_MIN instead of wrapping round.
TEST_F(ProtocolStateTest, NumbersReadAsAtoiDoes) {
    const NumberCase cases[] = {{"12", 12},
                                {"  -7x", -7},
                                {"abc", 0},
                                {"", 0},
                                {"+3", 3},
                                {"2147483647", INT_MAX},
                                {"99999999999999999999", INT_MAX},
                                {"-99999999999999999999", INT_MIN}};
    for (const NumberCase& c : cases) {
        // 42 is none of the expected values, so a number left unwritten shows.
        std::int32_t n = 42;
        // The result tells whether the key is there, not whether digits follow: "abc" and an empty
        // value return true and give 0.
        EXPECT_TRUE(pane.GetUrlNumber(std::string("x?n=") + c.text, "n", n)) << c.text;
        EXPECT_EQ(n, c.value) << c.text;
    }
    std::int32_t n = 42;
    // Without the key the caller's number stays as it was, so a caller can put its default in
    // first.
    EXPECT_FALSE(pane.GetUrlNumber("x?m=1", "n", n));
    EXPECT_EQ(n, 42);
}

TEST_F(ProtocolStateTest, ParametersEndAtTheFirstSemicolonOrQuestionMarkAndExpandMacros) {
    std::string v = "untouched";
    EXPECT_FALSE(pane.GetUrlParameter("http://x?a=1", "f", v));
    EXPECT_EQ(v, "untouched");
    // The key matches in either case and the value comes back in lower case. "&" is part of a
    // value; the "?" after "Two" ends it.
    EXPECT_TRUE(pane.GetUrlParameter("http://x?F=One&Two?three;four", "f", v));
    EXPECT_EQ(v, "one&two");
    // "{CD}" is recognised once it is in lower case, and the paths are put in last, so "C:\App"
    // keeps its capitals.
    EXPECT_TRUE(pane.GetUrlParameter("x?f={CD}/A%20B%20C/{i}", "f", v));
    EXPECT_EQ(v, "d:/a b c/C:\\App");
    // Each macro is replaced once, at its first occurrence, while both "%20" become blanks.
    std::string text = "{i}{i}%20%20{cd}{cd}";
    pane.ExpandPathMacros(text);
    EXPECT_EQ(text, "C:\\App{i}  d:{cd}");
}

struct MacroCase {
    const char* installPath;
    const char* cdPath;
    const char* text;
    const char* expanded;
};

// The order shows in the results: lower case, then blanks, then "{i}", then "{cd}". With "C:\{cd}"
// as install path, "{I}" becomes "{i}", then "C:\{cd}", then "C:\d:".
TEST_F(ProtocolStateTest, MacrosExpandInTheirOrder) {
    const MacroCase cases[] = {
        {"C:\\A%20B", "d:", "{i}%20", "C:\\A%20B "}, // the paths keep their own text
        {"C:\\App", "d:%20x", "{cd}%20", "d:%20x "},
        {"C:\\{cd}", "d:", "{I}", "C:\\d:"}, // "{cd}" after "{i}", lower case first
    };
    for (const MacroCase& c : cases) {
        pane.SetInstallPath(c.installPath);
        pane.SetCDPath(c.cdPath);
        std::string text = c.text;
        pane.ExpandPathMacros(text);
        EXPECT_EQ(text, c.expanded) << c.text;
    }
}

// Mostly checks that the handler gets through such input at all. The loop makes no check of its
// own, and two results are looked at after it.
TEST_F(ProtocolStateTest, HugeAndMalformedAddressesAreSafe) {
    const std::string percents(100 * 1024, '%');
    std::string mixed;
    // The seven characters hold a lone percent sign, both separators, an escape and an equals
    // sign, so every search and replacement has thousands of places to stop at.
    while (mixed.size() < 100 * 1024) {
        mixed += "%;?%20=";
    }
    const std::string addresses[] = {
        "http://kov_" + percents,
        "http://kov_playvideo?" + mixed,
        "http://kov_playvideo?title=" + std::string(100 * 1024, '9'),
        "http://kov_print?f=" + mixed,
        "http://kov_installed_path" + mixed + "?kov_inet_channel",
        "http://server/" + mixed + "?kov_select_channel=" + mixed + "?kov_inet_channel",
        "http://server/x?kov_select_channel",
        "http://server/x?kov_select_channel=",
        std::string("http://kov_cd_path"),
    };
    for (const std::string& a : addresses) {
        BOOL cancel = FALSE;
        pane.OnBeforeNavigate(a.c_str(), 0, "", nullptr, "", &cancel);
    }
    // Comes from the address with the long run of nines, the last play command in the list. A play
    // address added after it would reset the title and change this result.
    EXPECT_EQ(pane.m_request.title, INT_MAX);
    EXPECT_FALSE(TakePosted().empty());
}

} // namespace
