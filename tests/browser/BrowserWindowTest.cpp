// The browser pane with the headless web control.
#include "PaneFixture.h"

#include "exdisp.h"

#include <algorithm>

namespace {

// Drives the pane against a headless web control that logs the calls made on it, and compares that
// log, the focus and the posted commands with what is expected. The control does not exist until
// the first Navigate, so a test that needs one navigates first, and some tests check the pane's
// behaviour before that. Where the log already has entries, a test looks at its tail or remembers
// its size before acting. The DecodeFilePath and CBrowserUIHandler tests stand apart and need no
// window.
class BrowserWindowTest : public kovtest::PaneFixture {
protected:
    void SetUp() override {
        PaneFixture::SetUp();
        // The channel window lays the pane over its client area.
        pane.SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    std::vector<std::string> Calls() { return kov::WebControlCalls(ControlWindow()); }
    // Matches the start of an entry, because an entry also carries its arguments, as in "Navigate
    // C:\App\html\menu.htm flags=2".
    int CountCalls(const std::string& prefix) {
        const auto calls = Calls();
        return static_cast<int>(std::count_if(
            calls.begin(), calls.end(), [&](const auto& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(BrowserWindowTest, IsCreatedDynamicallyUnderItsOwnName) {
    CObject* o = RUNTIME_CLASS(CBrowserWindow)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CBrowserWindow");
    // CreateObject hands over a heap object that the caller must delete.
    delete o;
    o = RUNTIME_CLASS(CBrowser)->CreateObject();
    EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CBrowser");
    delete o;
}

TEST_F(BrowserWindowTest, PreCreateWindowAddsTheClippingStyles) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(pane.GetSafeHwnd(), GWL_STYLE));
    // The fixture asks for WS_CHILD and WS_VISIBLE, 0x50000000 together; WS_CLIPSIBLINGS
    // (0x04000000) and WS_CLIPCHILDREN (0x02000000) are what the pane adds.
    EXPECT_EQ(style, 0x56000000u);
}

// The control overlaps the pane by 2 pixels on every side: a pane of 640 by 480 gives a width of
// 640 + 4 and a height of 480 + 4, starting at -2. The right edge is therefore -2 + 644 = 642 and
// the bottom -2 + 484 = 482.
TEST_F(BrowserWindowTest, TheControlIsMadeByTheFirstNavigateSizedAndSentThere) {
    EXPECT_EQ(pane.m_pBrowser, nullptr); // not at creation, not on WM_SIZE
    EXPECT_TRUE(pane.Navigate("C:\\App\\html\\menu.htm"));
    ASSERT_NE(pane.m_pBrowser, nullptr);
    EXPECT_EQ(GetDlgCtrlID(ControlWindow()), 1001);
    EXPECT_EQ(GetParent(ControlWindow()), pane.GetSafeHwnd());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(ControlWindow(), GWL_STYLE)), 0x54000000u);
    // The order counts as well: the control is sized before it is asked for its location and sent
    // to the page.
    const std::vector<std::string> expected = {
        "Left -2",    "Top -2",      "Width 644",
        "Height 484", "LocationURL", "Navigate C:\\App\\html\\menu.htm flags=2",
        "Document"};
    EXPECT_EQ(Calls(), expected);
    RECT r;
    GetWindowRect(ControlWindow(), &r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.right, 642);
    EXPECT_EQ(r.bottom, 482);
}

// Paths that differ in case alone count as the same page: the second Navigate succeeds, yet the
// log still holds one "Navigate" entry.
TEST_F(BrowserWindowTest, ThePageAlreadyShownIsNotLoadedAgain) {
    ASSERT_TRUE(pane.Navigate("C:\\App\\html\\menu.htm"));
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\menu.htm");
    EXPECT_TRUE(pane.Navigate("C:\\App\\HTML\\Menu.htm"));
    EXPECT_EQ(CountCalls("Navigate"), 1);
    EXPECT_EQ(kov::WebControlCompletedLoads(ControlWindow()), 1);
    EXPECT_TRUE(pane.Navigate("C:\\App\\html\\other.htm"));
    EXPECT_EQ(CountCalls("Navigate"), 2);
}

struct LocationCase {
    const char* shown;
    const char* location;
};

// A file address loses its scheme, whatever the case of that scheme, and is decoded into a path.
// An http address comes back unchanged.
TEST_F(BrowserWindowTest, TheCurrentLocationIsAPathForFileAddresses) {
    const LocationCase cases[] = {
        {"file:///C:/My%20Files/a%2Fb.htm", "C:\\My Files\\a\\b.htm"},
        {"file:///C:/100%%.htm", "C:\\100%.htm"},
        {"FILE:///C:/x.htm", "C:\\x.htm"},
        {"http://server/page.htm", "http://server/page.htm"},
        {"file://", ""},
    };
    for (const LocationCase& c : cases) {
        ASSERT_TRUE(pane.Navigate(c.shown));
        EXPECT_EQ(pane.GetCurrentLocation(), c.location) << c.shown;
    }
}

struct DecodeCase {
    const char* text;
    const char* decoded;
};

// A "%%" pair gives one "%", and "%" with two hex digits gives that character. Decoding runs once
// from left to right: in "%%%41" the first two signs give "%" and the remaining "%41" gives "A",
// while "%2525" becomes "%25" and is not decoded further.
TEST(DecodeFilePath, DecodesEscapesOnceAndTurnsSlashes) {
    const DecodeCase cases[] = {
        {"C:/My%20Files/a%2Fb.htm", "C:\\My Files\\a\\b.htm"},
        {"C:/100%%.htm", "C:\\100%.htm"},
        {"%2525", "%25"}, // what an escape produces is not examined again
        {"%%%41", "%A"},
        {"%7e%7E", "~~"},
        {"a%", "a%"}, // a "%" without two hex digits after it stays
        {"a%4", "a%4"},
        {"%zz%", "%zz%"},
        {"%", "%"},
        {"", ""},
        {"no escapes/here", "no escapes\\here"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(CBrowserWindow::DecodeFilePath(c.text), c.decoded) << c.text;
    }
    // Long input must not be cut: 100 * 1024 signs pair up into half as many, and a lone "%" after
    // 100 * 1024 letters is kept.
    const std::string huge(100 * 1024, '%');
    EXPECT_EQ(CBrowserWindow::DecodeFilePath(huge), std::string(50 * 1024, '%'));
    EXPECT_EQ(CBrowserWindow::DecodeFilePath(std::string(100 * 1024, 'a') + "%"),
              std::string(100 * 1024, 'a') + "%");
}

TEST_F(BrowserWindowTest, ResizeBeforeTheControlExistsDoesNothing) {
    pane.ResizeBrowser(100, 100);
    EXPECT_EQ(pane.m_pBrowser, nullptr);
}

// Navigating has already logged a set of sizes, so only the last four entries belong to the new
// size: 300 + 4 and 200 + 4.
TEST_F(BrowserWindowTest, SizingThePaneSizesTheControlWithTheOverlap) {
    ASSERT_TRUE(pane.Navigate("http://server/"));
    pane.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    const auto calls = Calls();
    const std::vector<std::string> tail(calls.end() - 4, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Left -2", "Top -2", "Width 304", "Height 204"}));
}

struct CommandCase {
    UINT id;
    const char* call;
};

// Each round first puts the focus on the pane, so finding it on the channel afterwards proves that
// the command moved it. The log size taken before sending is the index of the first entry that the
// command adds.
TEST_F(BrowserWindowTest, TheFourCommandsReachTheControlAndGiveTheFocusToTheChannel) {
    const CommandCase cases[] = {
        {1185, "GoHome"}, {1186, "GoSearch"}, {1187, "Refresh"}, {1188, "Stop"}};
    ASSERT_TRUE(pane.Navigate("http://server/"));
    for (const CommandCase& c : cases) {
        pane.SetFocus();
        const std::size_t start = Calls().size();
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        ASSERT_GT(Calls().size(), start);
        EXPECT_EQ(Calls()[start], c.call);
        EXPECT_EQ(GetFocus(), channel.GetSafeHwnd());
        const std::size_t before = Calls().size();
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 1), 0); // other notification codes: no
        EXPECT_EQ(Calls().size(), before);
    }
}

// A command does not create the control; the focus moves even though there is nothing to call.
TEST_F(BrowserWindowTest, CommandsWithoutAControlStillGiveTheFocusToTheChannel) {
    for (UINT id : {1185u, 1186u, 1187u, 1188u}) {
        pane.SetFocus();
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        EXPECT_EQ(pane.m_pBrowser, nullptr) << id;
        EXPECT_EQ(GetFocus(), channel.GetSafeHwnd()) << id;
    }
}

// While calls fail, Navigate returns FALSE and the location reads as empty. Once calls succeed
// again the same control goes on working, so a failure must not make the pane discard it.
TEST_F(BrowserWindowTest, FailuresOfTheControlAreAbsorbed) {
    ASSERT_TRUE(pane.Navigate("http://server/a.htm"));
    kov::FailWebControlCalls(ControlWindow(), E_FAIL);
    EXPECT_FALSE(pane.Navigate("http://server/b.htm"));
    EXPECT_EQ(pane.GetCurrentLocation(), "");
    for (UINT id : {1185u, 1186u, 1187u, 1188u}) {
        pane.SetFocus();
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); // the failure is absorbed
        EXPECT_EQ(GetFocus(), channel.GetSafeHwnd()) << id;
    }
    kov::FailWebControlCalls(ControlWindow(), S_OK);
    EXPECT_TRUE(pane.Navigate("http://server/b.htm"));
    EXPECT_EQ(pane.GetCurrentLocation(), "http://server/b.htm");
}

// The pointer being set is enough to keep Navigate from making a control, so with this wrapper it
// fails instead of trying again.
TEST_F(BrowserWindowTest, AWrapperWhoseControlNeverCameUpIsKeptAndLeftAlone) {
    pane.m_pBrowser = new CBrowser; // a wrapper whose control never came up
    EXPECT_FALSE(pane.Navigate("http://server/"));
    pane.ResizeBrowser(10, 10);
    pane.StopBrowser();
    EXPECT_NE(pane.m_pBrowser, nullptr); // not created again
}

// A count of 1 after each load means that the loaded page holds the one reference. If the old page
// kept its own, the count would climb with every navigation.
TEST_F(BrowserWindowTest, EveryLoadedPageGetsTheHandlerAndShowsNoContextMenu) {
    ASSERT_TRUE(pane.Navigate("http://server/a.htm"));
    EXPECT_EQ(pane.m_uiHandler.m_nRefs, 1);
    EXPECT_EQ(kov::WebControlRightClick(ControlWindow(), 5, 5), kov::ContextMenuResult::Suppressed);
    ASSERT_TRUE(pane.Navigate("http://server/b.htm"));
    EXPECT_EQ(pane.m_uiHandler.m_nRefs, 1); // the old page let go, the new one holds it
    EXPECT_EQ(kov::WebControlRightClick(ControlWindow(), 5, 5), kov::ContextMenuResult::Suppressed);
}

// A link to the "kov_playvideo" address is taken as a command: its title goes into m_request, a
// command with the pane as payload is posted, and the shown page stays. An ordinary link loads and
// posts nothing.
TEST_F(BrowserWindowTest, ALinkInAPageReachesTheProtocolThroughTheControl) {
    ASSERT_TRUE(pane.Navigate("C:\\App\\html\\menu.htm"));
    kov::WebControlFollowLink(ControlWindow(), "http://kov_playvideo?type=0;f=DVDVideo;title=2");
    EXPECT_EQ(TakePosted(),
              (std::vector<kovtest::PostedCommand>{{CMD_PLAY_VIDEO, PanePayload(), ""}}));
    EXPECT_EQ(pane.m_request.title, 2);
    EXPECT_EQ(pane.GetCurrentLocation(), "C:\\App\\html\\menu.htm"); // cancelled
    kov::WebControlFollowLink(ControlWindow(), "http://server/next.htm");
    EXPECT_EQ(pane.GetCurrentLocation(), "http://server/next.htm");
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(BrowserWindowTest, TheBackgroundIsBlack) {
    HDC hdc = GetDC(pane.GetSafeHwnd());
    // An answer of 1 tells Windows that the background is erased, so it does no erasing of its
    // own.
    EXPECT_EQ(pane.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc)), 1);
    const auto fills = kov::PaintedFills(hdc);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, RGB(0, 0, 0));
    EXPECT_EQ(fills[0].rect.right, 640);
    EXPECT_EQ(fills[0].rect.bottom, 480);
    ReleaseDC(pane.GetSafeHwnd(), hdc);
}

// Destroying the channel's window destroys its child, the pane's window, while both C++ objects
// live on as members of the fixture. Calls on the pane must then fail quietly, and StopBrowser
// must not take the focus from an unrelated window.
TEST_F(BrowserWindowTest, ThePaneOutlivesItsWindowAndTheChannel) {
    ASSERT_TRUE(pane.Navigate("http://server/"));
    channel.DestroyWindow();
    EXPECT_EQ(pane.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(pane.Navigate("http://server/x"));
    CWnd other; // the focus of a window that has nothing to do with the pane stays
    ASSERT_TRUE(
        other.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 100, 100, nullptr, nullptr));
    other.SetFocus();
    pane.StopBrowser();
    EXPECT_EQ(GetFocus(), other.GetSafeHwnd());
}

TEST(CBrowserUIHandler, HandsItselfOutForItsTwoInterfacesOnly) {
    CBrowserUIHandler handler;
    void* out = nullptr;
    EXPECT_EQ(handler.QueryInterface(IID_IDocHostUIHandler, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDocHostUIHandler*>(&handler));
    EXPECT_EQ(handler.QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(handler.m_nRefs, 2);
    // Filled in beforehand, so that the null found after the refusal must have been written by
    // QueryInterface.
    out = &handler;
    EXPECT_EQ(handler.QueryInterface(IID_ICustomDoc, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The two successful queries took a reference each, so this is the third. Reaching zero must
    // not delete the handler, which lives on the stack here and inside the pane elsewhere.
    EXPECT_EQ(handler.AddRef(), 3u);
    EXPECT_EQ(handler.Release(), 2u);
    EXPECT_EQ(handler.Release(), 1u);
    EXPECT_EQ(handler.Release(), 0u); // and it is still there
}

// S_OK from ShowContextMenu tells the web control that its host has dealt with the menu, so none
// appears. The methods answering E_NOTIMPL leave the matter to the control, but those with an
// interface or address to return must still set it to null.
TEST(CBrowserUIHandler, AnswersAsThePaneNeeds) {
    CBrowserUIHandler h;
    POINT pt{0, 0};
    EXPECT_EQ(h.ShowContextMenu(CONTEXT_MENU_DEFAULT, &pt, nullptr, nullptr), S_OK);
    EXPECT_EQ(h.ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(h.GetHostInfo(nullptr), E_NOTIMPL);
    EXPECT_EQ(h.HideUI(), E_NOTIMPL);
    EXPECT_EQ(h.UpdateUI(), E_NOTIMPL);
    EXPECT_EQ(h.EnableModeless(TRUE), E_NOTIMPL);
    EXPECT_EQ(h.OnDocWindowActivate(TRUE), E_NOTIMPL);
    EXPECT_EQ(h.OnFrameWindowActivate(TRUE), E_NOTIMPL);
    EXPECT_EQ(h.ResizeBorder(nullptr, nullptr, TRUE), E_NOTIMPL);
    EXPECT_EQ(h.TranslateAccelerator(nullptr, nullptr, 0), E_NOTIMPL);
    WCHAR marker = u'x';
    WCHAR* key = &marker;
    EXPECT_EQ(h.GetOptionKeyPath(&key, 0), E_NOTIMPL);
    EXPECT_EQ(key, &marker); // left untouched
    // An address to compare with, never used as an object: it makes a null written by the method
    // distinguishable from a pointer left alone.
    IUnknown* sentinel = reinterpret_cast<IUnknown*>(&marker);
    IUnknown* out = sentinel;
    EXPECT_EQ(h.GetDropTarget(nullptr, &out), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);
    out = sentinel;
    EXPECT_EQ(h.GetExternal(&out), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);
    out = sentinel;
    EXPECT_EQ(h.FilterDataObject(nullptr, &out), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);
    WCHAR* url = &marker;
    EXPECT_EQ(h.TranslateUrl(0, nullptr, &url), E_NOTIMPL);
    EXPECT_EQ(url, nullptr);
    EXPECT_EQ(h.m_nRefs, 0);
}

} // namespace
