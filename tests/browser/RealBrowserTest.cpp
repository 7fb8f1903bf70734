// The browser pane on GTK and WebKitGTK, with real pages in a temporary prefix. Needs a display
// (Xvfb).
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

struct Received {
    WPARAM code;
    std::string parameter;
    PlayRequest request;
    std::string printed;
};

// Stands in for the channel window: records each command when it is handled, reading the
// pane's state at that moment as the channel window does.
class CTestChannel : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    LRESULT OnChannelCommand(WPARAM code, LPARAM payload) {
        std::string printed;
        if (code == CMD_PRINT) {
            printed = reinterpret_cast<char*>(payload);
            ::operator delete(reinterpret_cast<char*>(payload));
        }
        received.push_back(Received{code, pane->GetParameter(), pane->m_request, printed});
        return 0;
    }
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        kov::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
}

std::string Page(const std::string& body, const std::string& clickedLink = "") {
    std::string page = "<html><body style='margin:0'><p style='height:400px'>" + body + "</p>";
    if (!clickedLink.empty()) {
        page += "<a id='l' href='" + clickedLink +
                "'>link</a><script>window.onload=function(){"
                "setTimeout(function(){document.getElementById('l').click();},50);};</script>";
    }
    return page + "</body></html>";
}

class RealBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk)); }

    void SetUp() override {
        ASSERT_EQ(kov::CurrentWindowBackend(), kov::WindowBackend::Gtk);
        const std::string html = kov::PrefixPath() + "/drive_c/App/html/";
        kovtest::TempPrefix::WriteFile(html + "static.htm", Page("static"));
        kovtest::TempPrefix::WriteFile(html + "other.htm", Page("other"));
        kovtest::TempPrefix::WriteFile(
            html + "play.htm",
            Page("play", "http://kov_playvideo?type=0;f=DVDVideo;title=2;chapter=3"));
        kovtest::TempPrefix::WriteFile(html + "inst.htm",
                                       Page("inst", "http://kov_installed_path/html/other.htm"));
        kovtest::TempPrefix::WriteFile(html + "upper.htm",
                                       Page("upper", "HTTP://KOV_installed_path/x.htm"));
        kovtest::TempPrefix::WriteFile(html + "link.htm", Page("link", "other.htm"));
        kovtest::TempPrefix::WriteFile(html + "print.htm",
                                       Page("print", "http://kov_print?f={cd}/docs/ReadMe.txt"));
        kovtest::TempPrefix::WriteFile(html + "relative.htm",
                                       Page("relative", "?kov_inet_channel"));

        channel.pane = &pane;
        ASSERT_TRUE(channel.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 640, 480, nullptr,
                                     nullptr));
        ASSERT_TRUE(pane.Create(AfxRegisterWndClass(0x300B), nullptr, WS_CHILD | WS_VISIBLE,
                                CRect(0, 0, 0, 0), &channel, 1020));
        pane.SetInstallPath("C:\\App");
        pane.SetCDPath("d:");
        pane.SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
        channel.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        delete pane.m_pBrowser;
        pane.m_pBrowser = nullptr;
        pane.DestroyWindow();
        channel.DestroyWindow();
        RunFor(50);
    }
    HWND Control() { return pane.m_pBrowser != nullptr ? pane.m_pBrowser->GetSafeHwnd() : nullptr; }
    int Loads() { return kov::WebControlCompletedLoads(Control()); }
    bool ShowAndWait(const std::string& dosPath, int loads = 1) {
        return pane.Navigate(dosPath) && RunUntil([&] { return Loads() >= loads; });
    }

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
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.right, 642);
}

TEST_F(RealBrowserTest, APlayLinkBecomesACommandAndThePageStays) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\play.htm"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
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
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\play.htm");
    EXPECT_EQ(Loads(), 1);
}

TEST_F(RealBrowserTest, AnInstalledPathLinkPostsNavigate) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\inst.htm"));
    ASSERT_TRUE(RunUntil([&] { return !channel.received.empty(); }));
    EXPECT_EQ(channel.received[0].code, CMD_NAVIGATE);
    EXPECT_EQ(channel.received[0].parameter, "{i}/html/other.htm");
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\inst.htm");
}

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
    ASSERT_TRUE(RunUntil([&] { return Loads() >= 2; }));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\other.htm");
    EXPECT_TRUE(channel.received.empty());
}

TEST_F(RealBrowserTest, NavigatingToThePageShownDoesNotReloadIt) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    EXPECT_TRUE(pane.Navigate("c:\\app\\HTML\\Static.htm"));
    RunFor(500);
    EXPECT_EQ(Loads(), 1);
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\other.htm", 2));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\other.htm");
}

TEST_F(RealBrowserTest, ARightClickRaisesNoContextMenu) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    RunFor(200);
    EXPECT_EQ(kov::WebControlRightClick(Control(), 100, 100), kov::ContextMenuResult::Suppressed);
}

TEST_F(RealBrowserTest, ThePaneSurvivesACrashOfTheWebProcess) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    kov::WebControlCrash(Control());
    ASSERT_TRUE(RunUntil([&] { return pane.GetCurrentLocation().empty(); }));
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm", 2));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\static.htm");
}

TEST_F(RealBrowserTest, AFileOnNoDriveIsRefused) {
    ASSERT_TRUE(ShowAndWait("C:\\App\\html\\static.htm"));
    EXPECT_FALSE(pane.Navigate("Q:\\nowhere.htm"));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\static.htm");
}

} // namespace
