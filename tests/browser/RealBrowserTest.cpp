// The browser pane on GTK and WebKitGTK, with real pages in a temporary prefix. Needs a display
// (Xvfb).
#include "LoopbackServer.h"
#include "browser/CBrowserWindow.h"
#include "browser/ChannelCommands.h"
#include "framework/CRect.h"
#include "kov/kovplatform.h"
#include "kov/kovwebcontrol.h"
#include "kov/kovwindows.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Copies rather than references, because the next address overwrites the pane's parameter and
// request.
struct Received {
    WPARAM code;
    std::string parameter;
    PlayRequest request;
    std::string printed;
};

// Stands in for the channel window: records each command when it is handled, reading the
// pane's state at that moment as the channel window does.
class CTestChannel : public CWnd {
    // The map sends WM_CHANNELCMD to OnChannelCommand. Without that entry received would stay
    // empty and the text of a print command would not be freed.
    DECLARE_MESSAGE_MAP()

public:
    // The payload is used for CMD_PRINT alone, where it points to the text to print. The data of
    // the other commands is read from the pane.
    LRESULT OnChannelCommand(WPARAM code, LPARAM payload) {
        std::string printed;
        if (code == CMD_PRINT) {
            // The handler of CMD_PRINT owns the text. It is copied before it is released, and
            // ::operator delete requires that the sender got the block from ::operator new.
            printed = reinterpret_cast<char*>(payload);
            ::operator delete(reinterpret_cast<char*>(payload));
        }
        received.push_back(Received{code, pane->GetParameter(), pane->m_request, printed});
        return 0;
    }
    // Not owned. It is used without a null check, so it must be set before the first command
    // arrives; SetUp does this before it creates the windows.
    CBrowserWindow* pane = nullptr;
    std::vector<Received> received;
};

// clang-format off
BEGIN_MESSAGE_MAP(CTestChannel, CWnd)
    ON_MESSAGE(WM_CHANNELCMD, OnChannelCommand)
END_MESSAGE_MAP()
// clang-format on

// Runs the event loop until the condition holds or the time is up; true if it holds.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    // The steady clock does not jump when the system time is set, so the wait keeps its length.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the time, so one that already holds returns true at once,
    // without handling a single event.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // The condition can come true only through events handled here: the engine's progress and
        // the posted commands both need the loop to run.
        kov::PumpMessages();
        // Keeps the wait from taking a whole processor while the web process works.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The condition is never true, so the loop runs for the full time. Tests use it to give an
// unwanted command or load the chance to turn up before they check that there was none.
void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
}

// A page that clicks its links one after the other once it is loaded. head goes into the
// page's head (a charset, say; without one the engine reads the page in the code page).
std::string Page(const std::string& body, const std::vector<std::string>& clickedLinks = {},
                 const std::string& head = "") {
    std::string page = "<html><head>" + head +
                       "</head><body style='margin:0'><p style='height:400px'>" + body + "</p>";
    std::string clicks;
    // Link i is clicked 50 + 100 * i milliseconds after the load, so three links go at 50, 150 and
    // 250 ms, in the order given. Tests rely on that order when the last link serves as the sign
    // that the earlier ones have been handled.
    for (std::size_t i = 0; i < clickedLinks.size(); ++i) {
        const std::string id = "l" + std::to_string(i);
        // The address is put between single quotes as it is, so a link must not hold a single
        // quote.
        page += "<a id='" + id + "' href='" + clickedLinks[i] + "'>link</a>";
        clicks += "setTimeout(function(){document.getElementById('" + id + "').click();}," +
                  std::to_string(50 + 100 * i) + ");";
    }
    if (!clicks.empty()) {
        page += "<script>window.onload=function(){" + clicks + "};</script>";
    }
    return page + "</body></html>";
}

// The text as a script's string literal; "\/" keeps a "</script>" in it from ending the
// script.
std::string ScriptString(const std::string& text) {
    // "</p>" becomes "<\/p>", which a script reads as the same text. Line breaks are not escaped,
    // so the text must not hold any.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\' || c == '/') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// This link and the next one need a local page; the DVD link after them is allowed from any page.
// Together they show in one page what is refused and what still works.
const char* const kPrintLink = "http://kov_print?f={cd}/docs/ReadMe.txt";
const char* const kPlayFileLink = "http://kov_playvideo?type=1;f={cd}/movies/intro.mpg";
const char* const kPlayDvdLink = "http://kov_playvideo?type=0;f=DVDVideo;title=2;chapter=3";

// Joins a real pane to a recording channel window. A test shows a page, lets the page or
// FollowAndWait follow links, runs the event loop until something arrives, then compares received,
// the location and the number of loads.
class RealBrowserTest : public ::testing::Test {
protected:
    // Done once for the suite, before any test creates a window.
    static void SetUpTestSuite() { ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk)); }

    void SetUp() override {
        ASSERT_EQ(kov::CurrentWindowBackend(), kov::WindowBackend::Gtk);
        // The folder that the pane reaches as C:\App\html, so each file written here can be shown
        // by its DOS path.
        const std::string html = kov::PrefixPath() + "/drive_c/App/html/";
        kovtest::TempPrefix::WriteFile(html + "static.htm", Page("static"));
        kovtest::TempPrefix::WriteFile(html + "other.htm", Page("other"));
        kovtest::TempPrefix::WriteFile(
            html + "play.htm",
            Page("play", {"http://kov_playvideo?type=0;f=DVDVideo;title=2;chapter=3"}));
        kovtest::TempPrefix::WriteFile(html + "inst.htm",
                                       Page("inst", {"http://kov_installed_path/html/other.htm"}));
        kovtest::TempPrefix::WriteFile(html + "upper.htm",
                                       Page("upper", {"HTTP://KOV_installed_path/x.htm"}));
        kovtest::TempPrefix::WriteFile(html + "link.htm", Page("link", {"other.htm"}));
        kovtest::TempPrefix::WriteFile(html + "print.htm",
                                       Page("print", {"http://kov_print?f={cd}/docs/ReadMe.txt"}));
        // The link is just a query, which the engine joins to the address of the page itself.
        kovtest::TempPrefix::WriteFile(html + "relative.htm",
                                       Page("relative", {"?kov_inet_channel"}));

        // Set before any window exists, so no command can find the pointer null.
        channel.pane = &pane;
        // Created before the pane, which needs it as its parent window.
        ASSERT_TRUE(channel.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 640, 480, nullptr,
                                     nullptr));
        // Starts with an empty rectangle; SetWindowPos below gives it its size.
        ASSERT_TRUE(pane.Create(AfxRegisterWndClass(0x300B), nullptr, WS_CHILD | WS_VISIBLE,
                                CRect(0, 0, 0, 0), &channel, 1020));
        // These two paths replace "{i}" and "{cd}" in the links, so "{cd}/docs/ReadMe.txt" is
        // printed as "d:/docs/readme.txt".
        pane.SetInstallPath("C:\\App");
        pane.SetCDPath("d:");
        // The 640 here is the width from which the first test works out the edges of the control.
        pane.SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
        channel.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The web control goes first, while its parent window still exists, then the pane, then
        // the channel window that holds it. The pointer is cleared so that nothing run while the
        // pane is destroyed reaches the deleted control.
        delete pane.m_pBrowser;
        pane.m_pBrowser = nullptr;
        pane.DestroyWindow();
        channel.DestroyWindow();
        // Lets events still waiting from the destroyed windows be handled before the next test
        // starts.
        RunFor(50);
    }
    // Null while the pane has no web control. The handle is fetched anew at each use rather than
    // kept.
    HWND Control() { return pane.m_pBrowser != nullptr ? pane.m_pBrowser->GetSafeHwnd() : nullptr; }
    int Loads() { return kov::WebControlCompletedLoads(Control()); }
    // loads is the total for the control, not the number of further loads. A second page needs 2;
    // with the default of 1 the wait would end at once on the count of the first page.
    bool ShowAndWait(const std::string& dosPath, int loads = 1) {
        return pane.Navigate(dosPath) && RunUntil([&] { return Loads() >= loads; });
    }
    bool FollowAndWait(const std::string& url, int loads) {
        // The link is followed from the page now shown, so url may be relative or a "javascript:"
        // address.
        kov::WebControlFollowLink(Control(), url);
        return RunUntil([&] { return Loads() >= loads; });
    }
    // Follows a DVD link and waits for its command: what the page did before has been decided
    // by then.
    bool PlayDvdTitleAndWait(int title) {
        // Compares with the count before the link, so commands received earlier do not end the
        // wait.
        const std::size_t before = channel.received.size();
        kov::WebControlFollowLink(Control(),
                                  "http://kov_playvideo?f=DVDVideo;title=" + std::to_string(title));
        return RunUntil([&] { return channel.received.size() > before; });
    }
    // The codes received so far, with the title of each play command.
    std::vector<std::pair<WPARAM, int>> CodesAndTitles() {
        // Other codes get 0 as their title. A play command without a title shows as -1, so it can
        // be told from the expected DVD command.
        std::vector<std::pair<WPARAM, int>> out;
        for (const Received& r : channel.received) {
            out.emplace_back(r.code, r.code == CMD_PLAY_VIDEO ? r.request.title : 0);
        }
        return out;
    }
    static std::string HtmlFolder() { return kov::PrefixPath() + "/drive_c/App/html/"; }

    // Declared first, so that it is made before the windows and removed after them; the pages must
    // exist as long as the pane can show them.
    kovtest::TempPrefix prefix;
    CTestChannel channel;
    CBrowserWindow pane;
};

TEST_F(RealBrowserTest, ALocalPageIsShownThroughItsDosPath) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\static.htm");
    EXPECT_EQ(pane.m_uiHandler.m_nRefs, 1); // the page holds the handler
    RECT r;
    GetWindowRect(Control(), &r);
    // The control reaches two pixels past the pane on the left and on the right: from -2 to 642
    // for a width of 640.
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.right, 642);
}

TEST_F(RealBrowserTest, APlayLinkBecomesACommandAndThePageStays) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\play.htm"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    // The page has one link, so time is given for a second command that must not come.
    RunFor(300);
    ASSERT_EQ(channel.received.size(), 1u);
    const Received& r = channel.received[0];
    EXPECT_EQ(r.code, CMD_PLAY_VIDEO);
    EXPECT_EQ(r.request.type, 0);
    EXPECT_EQ(r.request.title, 2);
    EXPECT_EQ(r.request.chapter, 3);
    EXPECT_EQ(r.request.from, -1);
    EXPECT_EQ(r.request.to, -1);
    EXPECT_EQ(r.request.file, "dvdvideo");
    // The engine adds "/" after the host before the pane sees the address.
    EXPECT_EQ(r.parameter, "http://kov_playvideo/?type=0;f=DVDVideo;title=2;chapter=3");
    // The command replaces the navigation: the address stays, and the cancelled link does not
    // count as a load.
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\play.htm");
    EXPECT_EQ(Loads(), 1);
}

TEST_F(RealBrowserTest, AnInstalledPathLinkPostsNavigate) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\inst.htm"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    EXPECT_EQ(channel.received[0].code, CMD_NAVIGATE);
    // The macro is passed on unexpanded; the pane itself goes nowhere until the receiver of the
    // command acts.
    EXPECT_EQ(channel.received[0].parameter, "{i}/html/other.htm");
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\inst.htm");
}

// Given straight to the pane, the capital form of this address matches no rule and posts nothing.
// The link works here because the engine rewrites scheme and host before the pane is asked.
TEST_F(RealBrowserTest, TheEngineLowerCasesTheSchemeAndHost) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\upper.htm"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    EXPECT_EQ(channel.received[0].code, CMD_NAVIGATE);
    EXPECT_EQ(channel.received[0].parameter, "{i}/x.htm");
}

TEST_F(RealBrowserTest, APrintLinkPostsACopyOfTheFile) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\print.htm"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    EXPECT_EQ(channel.received[0].code, CMD_PRINT);
    // The text is the channel's own copy, taken when the command was handled, with "{cd}" already
    // replaced and the name in lower case.
    EXPECT_EQ(channel.received[0].printed, "d:/docs/readme.txt");
}

TEST_F(RealBrowserTest, ARelativeMarkerLinkIsResolvedAgainstThePage) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\relative.htm"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    EXPECT_EQ(channel.received[0].code, CMD_INET_CHANNEL);
    EXPECT_EQ(channel.received[0].parameter, "file:///C:/App/html/relative.htm");
}

TEST_F(RealBrowserTest, AnOrdinaryLinkIsLetThroughAndLoads) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\link.htm"));
    // One load for the page itself and one for the page its link leads to, which shows that the
    // navigation was not cancelled.
    ASSERT_TRUE(RunUntil([&] { return Loads() >= 2; }));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\other.htm");
    EXPECT_TRUE(channel.received.empty());
}

TEST_F(RealBrowserTest, NavigatingToThePageShownDoesNotReloadIt) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    // The path differs from the one shown in case alone and must count as the same page. Navigate
    // still reports success.
    EXPECT_TRUE(pane.Navigate("c:\\app\\HTML\\Static.htm"));
    RunFor(500);
    EXPECT_EQ(Loads(), 1);
    // Shows that the count does move for another page, so the unchanged 1 above means that no
    // reload took place.
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\other.htm", 2));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\other.htm");
}

TEST_F(RealBrowserTest, ARightClickRaisesNoContextMenu) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    RunFor(200);
    // The point lies within the 400 pixel high paragraph that Page puts first, so the click lands
    // on ordinary page content.
    EXPECT_EQ(kov::WebControlRightClick(Control(), 100, 100), kov::ContextMenuResult::Suppressed);
}

TEST_F(RealBrowserTest, ThePaneSurvivesACrashOfTheWebProcess) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    kov::WebControlCrash(Control());
    // The empty location is the sign that the pane has noticed the crash. Waiting for it matters,
    // because navigating to the page still taken as shown would load nothing.
    ASSERT_TRUE(RunUntil([&] { return pane.GetCurrentLocation().empty(); }));
    // The count goes on across the crash, so the same page loaded again is load 2.
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm", 2));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\static.htm");
}

TEST_F(RealBrowserTest, AFileOnNoDriveIsRefused) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    // A path that leads to no file is refused by the return value, and the page already shown is
    // left in place.
    EXPECT_FALSE(pane.Navigate("Q:\\nowhere.htm"));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\static.htm");
}

// Ties the bytes of a link, in the encoding of its page, to the text the pane must hand on in the
// system code page.
struct EncodedNameCase {
    const char* page;
    const char* head;
    const char* link; // the bytes as the page holds them
    WPARAM code;
    const char* value; // the file posted, or the parameter of a CMD_NAVIGATE
};

TEST_F(RealBrowserTest, AddressesReachThePaneAsTextOfTheCodePage) {
    const char* const utf8 = "<meta charset='utf-8'>";
    // The same name arrives as "caf\xE9" whether the page held it as C3 A9 in UTF-8 or as E9 in
    // the code page. Lower-casing follows the conversion: the capital C3 89 becomes C9 and then
    // E9. Escapes written by the author survive, so "%3B" does not turn into a ";" that would end
    // the value; just its letter is put in lower case.
    const EncodedNameCase cases[] = {
        {"print-utf8.htm", utf8, "http://kov_print?f={cd}/docs/caf\xC3\xA9.txt", CMD_PRINT,
         "d:/docs/caf\xE9.txt"},
        // A page in the code page: the engine escapes its query in that code page.
        {"print-cp1252.htm", "", "http://kov_print?f={cd}/docs/caf\xE9.txt", CMD_PRINT,
         "d:/docs/caf\xE9.txt"},
        {"print-upper.htm", utf8, "http://kov_print?f={cd}/docs/CAF\xC3\x89.TXT", CMD_PRINT,
         "d:/docs/caf\xE9.txt"},
        {"print-blanks.htm", "", "http://kov_print?f={cd}/docs/read me now.txt", CMD_PRINT,
         "d:/docs/read me now.txt"},
        // Escapes the author wrote stay as written.
        {"print-escapes.htm", "", "http://kov_print?f={cd}/docs/100%25%3Bsure.txt", CMD_PRINT,
         "d:/docs/100%25%3bsure.txt"},
        {"play-utf8.htm", utf8, "http://kov_playvideo?type=1;f={cd}/movies/caf\xC3\xA9.mpg",
         CMD_PLAY_VIDEO, "d:/movies/caf\xE9.mpg"},
        {"play-cp1252.htm", "", "http://kov_playvideo?type=1;f={cd}/movies/caf\xE9.mpg",
         CMD_PLAY_VIDEO, "d:/movies/caf\xE9.mpg"},
        {"play-blanks.htm", "", "http://kov_playvideo?f={cd}/movies/my home movie.mpg",
         CMD_PLAY_VIDEO, "d:/movies/my home movie.mpg"},
        // The path of an address is escaped in UTF-8 whatever the page's code.
        {"navigate.htm", "", "http://kov_cd_path/caf\xE9/menu.htm", CMD_NAVIGATE,
         "{cd}/caf\xE9/menu.htm"},
    };
    // All cases share one control, so the expected total grows by one with each page. The links
    // themselves are cancelled and add nothing.
    int loads = 0;
    for (const EncodedNameCase& c : cases) {
        SCOPED_TRACE(c.page);
        kovtest::TempPrefix::WriteFile(HtmlFolder() + c.page, Page(c.page, {c.link}, c.head));
        // Taken before the page is shown, because the page clicks its link by itself and the
        // command may arrive during the wait for the load.
        const std::size_t before = channel.received.size();
        ASSERT_TRUE(ShowAndWait(std::string("C:\\App\\html\\") + c.page, ++loads));
        ASSERT_TRUE(RunUntil([&] { return channel.received.size() > before; }));
        const Received& r = channel.received.back();
        EXPECT_EQ(r.code, c.code);
        // The text to check sits in a different place for each code: the printed copy, the file of
        // the request or the pane's parameter.
        const std::string value = c.code == CMD_PRINT        ? r.printed
                                  : c.code == CMD_PLAY_VIDEO ? r.request.file
                                                             : r.parameter;
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(RealBrowserTest, APageFromTheNetworkMayPlayTheDvdButNotPrintOrPlayFiles) {
    kovtest::LoopbackServer server;
    ASSERT_TRUE(server.IsListening());
    // The links are clicked in this order, with the DVD link, which is allowed, at the end.
    server.AddPage("/links.htm", Page("remote", {kPrintLink, kPlayFileLink, kPlayDvdLink}));
    ASSERT_TRUE(ShowAndWait(server.Address("/links.htm")));
    // The DVD link comes last: once it is here, the others have been decided.
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    RunFor(300);
    // The whole list is compared. A print command would appear with its own code, and a play
    // command for the file with title -1, as that link gives no title.
    EXPECT_EQ(CodesAndTitles(), (std::vector<std::pair<WPARAM, int>>{{CMD_PLAY_VIDEO, 2}}));
    EXPECT_EQ(pane.GetCurrentLocation(), server.Address("/links.htm"));
}

TEST_F(RealBrowserTest, AFrameFromTheNetworkMakesItsPageOneFromTheNetwork) {
    kovtest::LoopbackServer server;
    ASSERT_TRUE(server.IsListening());
    server.AddPage("/frame.htm", Page("frame", {kPrintLink, kPlayFileLink, kPlayDvdLink}));
    // The page is a local file, but the frame in it comes from the server, and it is the frame
    // that follows the three links.
    kovtest::TempPrefix::WriteFile(HtmlFolder() + "framed.htm", "<html><body><iframe src='" +
                                                                    server.Address("/frame.htm") +
                                                                    "'></iframe></body></html>");
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\framed.htm"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    RunFor(300);
    EXPECT_EQ(CodesAndTitles(), (std::vector<std::pair<WPARAM, int>>{{CMD_PLAY_VIDEO, 2}}));
    // The engine does not say which frame a link is followed in: the local page that holds the
    // frame may not print either, until another page is shown.
    kov::WebControlFollowLink(Control(), kPrintLink);
    // This DVD link is allowed from the page in any case, so it marks the point by which the print
    // link before it has been decided. Title 7 tells it from the frame's own title 2.
    ASSERT_TRUE(PlayDvdTitleAndWait(7));
    EXPECT_EQ(channel.received.size(), 2u);
    // A local page without such a frame may print again, so the restriction belongs to the page
    // shown and not to the pane. The total is 2, as the links in between loaded nothing.
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\print.htm", 2));
    ASSERT_TRUE(RunUntil([&] { return channel.received.size() == 3; }));
    EXPECT_EQ(channel.received.back().printed, "d:/docs/readme.txt");
}

TEST_F(RealBrowserTest, ARedirectOfAServerMayPlayTheDvdButNotPrint) {
    kovtest::LoopbackServer server;
    ASSERT_TRUE(server.IsListening());
    // The server answers with the pane's own pseudo addresses, so the navigation starts as an
    // ordinary one and turns into a command on the way.
    server.AddRedirect("/to-print", kPrintLink);
    server.AddRedirect("/to-dvd", "http://kov_playvideo?f=DVDVideo;title=5");
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    // The load the redirect ended finishes on the page that was shown.
    ASSERT_TRUE(FollowAndWait(server.Address("/to-print"), 2));
    kov::WebControlFollowLink(Control(), server.Address("/to-dvd"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    RunFor(300);
    EXPECT_EQ(CodesAndTitles(), (std::vector<std::pair<WPARAM, int>>{{CMD_PLAY_VIDEO, 5}}));
    // Shows that both requests reached the server, so the missing print command is due to a
    // refusal and not to a link that was not followed.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/to-print", "/to-dvd"}));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\static.htm");

    // The same in a frame of a local page, which the server answers with a redirect only.
    kovtest::TempPrefix::WriteFile(HtmlFolder() + "redirected.htm",
                                   "<html><body><iframe src='" + server.Address("/to-print") +
                                       "'></iframe></body></html>");
    // The total counts static.htm, the two loads that ended in redirects, and this page, which
    // makes 4.
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\redirected.htm", 4));
    // The frame's request is the third the server gets. Waiting for it makes sure that the
    // redirect to the print address was really handed out.
    ASSERT_TRUE(RunUntil([&] { return server.Requests().size() == 3; }));
    RunFor(300);
    ASSERT_TRUE(PlayDvdTitleAndWait(6));
    // Title 5 came from the redirect and title 6 from the link just followed. A print command from
    // the frame would stand between them or behind them.
    EXPECT_EQ(CodesAndTitles(),
              (std::vector<std::pair<WPARAM, int>>{{CMD_PLAY_VIDEO, 5}, {CMD_PLAY_VIDEO, 6}}));
}

TEST_F(RealBrowserTest, APageThatAPageFromTheNetworkMadeCannotPrint) {
    // The page from the server builds a second page in its script and goes to it. That page must
    // be held to the same limits, although its address does not name the server's scheme first.
    kovtest::LoopbackServer server;
    ASSERT_TRUE(server.IsListening());
    // The page made is a blob, with an address that is neither http nor https.
    server.AddPage("/maker.htm",
                   "<html><body><script>var page = new Blob([" +
                       ScriptString(Page("made", {kPrintLink, kPlayDvdLink})) +
                       "], {type: 'text/html'});"
                       "location.href = URL.createObjectURL(page);</script></body></html>");
    // Two loads: the page that makes the blob, then the blob itself.
    ASSERT_TRUE(ShowAndWait(server.Address("/maker.htm"), 2));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    RunFor(300);
    EXPECT_EQ(CodesAndTitles(), (std::vector<std::pair<WPARAM, int>>{{CMD_PLAY_VIDEO, 2}}));
    // rfind with position 0 looks at the start of the text alone, so this checks that the address
    // begins with "blob:".
    EXPECT_EQ(pane.GetCurrentLocation().rfind("blob:", 0), 0u);
}

// Pages a and b are shown by the pane, c and d by links. Going back from d must reach c, and going
// back once more must not reach b.
TEST_F(RealBrowserTest, ThePagesThePaneShowsCannotBeGoneBackTo) {
    for (const char* name : {"a.htm", "b.htm", "c.htm", "d.htm"}) {
        kovtest::TempPrefix::WriteFile(HtmlFolder() + name, Page(name));
    }
    // Run as a link in the page shown, so it uses the history the engine keeps.
    const std::string back = "javascript:history.back()";
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\a.htm"));
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\b.htm", 2));
    // The pages that links lead to are in the history.
    ASSERT_TRUE(FollowAndWait("c.htm", 3));
    ASSERT_TRUE(FollowAndWait("d.htm", 4));
    // Going back counts as a load of its own, which brings the total to 5.
    ASSERT_TRUE(FollowAndWait(back, 5));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\c.htm");
    // The page the pane showed before it is not.
    kov::WebControlFollowLink(Control(), back);
    // Nothing is expected to happen, so there is no condition to wait for. The DVD link after it
    // then shows that the page still handles links.
    RunFor(500);
    ASSERT_TRUE(PlayDvdTitleAndWait(1));
    RunFor(300);
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\c.htm");
    // The total is the same as after the first step back, so the second step did not load c anew
    // either.
    EXPECT_EQ(Loads(), 5);
}

} // namespace
