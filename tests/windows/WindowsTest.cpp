// Windows and messages on the headless backend.
#include "kov/kovhostwindow.h"
#include "kov/kovwindows.h"
#include "winpaint.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// One call of RecordingProc with its arguments, kept so that a test can check order and parameters
// after the calls are over.
struct Seen {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by all windows of the recording class, so entries of different windows interleave in call
// order. Tests clear it after their setup, or the creation messages would shift the indexes they
// check.
std::vector<Seen> seen;
// The answer RecordingProc gives to WM_CREATE: 0 lets the window come into being, -1 refuses it.
// SetUp puts it back to 0 so a refusal cannot leak into the next test.
LRESULT createResult = 0;

// Records the call before answering it, so even a refused WM_CREATE leaves an entry. Messages
// other than WM_CREATE get the default handling, which keeps the windows behaving normally while
// they are watched.
LRESULT RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(Seen{hWnd, message, wParam, lParam});
    if (message == WM_CREATE) {
        return createResult;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

class WindowsTest : public ::testing::Test {
protected:
    // Registration happens once for the suite because a class name can be taken only once; doing
    // it in SetUp would be refused from the second test on.
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &RecordingProc;
        wc.lpszClassName = "KovTestRecording";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        seen.clear();
        createResult = 0;
    }
    // Destroying the top-level windows takes their descendants along. A window the test has
    // already destroyed may still be listed: its DestroyWindow just returns FALSE, since handles
    // are not reused. The pump then empties this thread's queue, which the tests share, so
    // leftovers cannot disturb a later message count.
    void TearDown() override {
        for (HWND w : created) {
            DestroyWindow(w);
        }
        kov::PumpMessages();
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    // Without a parent the style argument is ignored and 0 is used, because WS_CHILD with no
    // parent makes creation fail. The class name is in lower case on purpose, so each call also
    // relies on case-insensitive lookup. For a child window the HMENU parameter carries the
    // control identifier, hence the cast of id.
    HWND Make(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
              UINT id = 0) {
        HWND hWnd =
            CreateWindowExA(0, "kovtestrecording", nullptr, parent ? style : 0, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(std::uintptr_t{id}), nullptr, nullptr);
        // Children are left out of the list because they go when their parent is destroyed.
        if (hWnd != nullptr && parent == nullptr) {
            created.push_back(hWnd);
        }
        return hWnd;
    }
    std::vector<UINT> MessagesFor(HWND hWnd) const {
        std::vector<UINT> out;
        for (const Seen& s : seen) {
            if (s.hWnd == hWnd) {
                out.push_back(s.message);
            }
        }
        return out;
    }
    std::vector<HWND> created;
};

TEST_F(WindowsTest, HandlesAre32BitAndNeverReused) {
    HWND a = Make(nullptr, 0, 0, 10, 10);
    ASSERT_NE(a, nullptr);
    // Nothing may be set above bit 31, so a handle survives being stored in a 32-bit integer and
    // widened again.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) >> 32, 0u);
    const auto value = reinterpret_cast<std::uintptr_t>(a);
    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(a));
    HWND b = Make(nullptr, 0, 0, 10, 10);
    // A new window must not revive the old handle: code still holding a would otherwise reach b.
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(b), value);
    EXPECT_FALSE(IsWindow(a));
}

TEST_F(WindowsTest, CreationSendsCreateThenSizeAndKeepsIdentifierAndParent) {
    HWND parent = Make(nullptr, 0, 0, 640, 480);
    // The parent has to be visible for the child's IsWindowVisible to be true below. Clearing
    // afterwards drops the parent's own messages, so seen[0] is the child's first one.
    ShowWindow(parent, SW_SHOW);
    seen.clear();
    HWND child = Make(parent, 5, 6, 100, 50, WS_CHILD | WS_VISIBLE, 1020);
    ASSERT_NE(child, nullptr);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_CREATE);
    EXPECT_EQ(seen[1].message, WM_SIZE);
    // The low word is the width and the high word the height: 50 * 65536 + 100 = 3276900.
    EXPECT_EQ(seen[1].lParam, MAKELPARAM(100, 50));
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetDlgCtrlID(child), 1020);
    EXPECT_TRUE(IsWindowVisible(child));
    RECT r;
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 50);
    ASSERT_TRUE(GetWindowRect(child, &r));
    // GetWindowRect answers in screen coordinates; they equal the 5, 6 given relative to the
    // parent only because the parent sits at 0, 0.
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
}

TEST_F(WindowsTest, CreationFailsForMinusOneUnknownClassOrOrphanChild) {
    // A refused WM_CREATE must give a null handle and also take the half-made window out of the
    // count.
    createResult = -1;
    EXPECT_EQ(Make(nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(kov::WindowCount(), 0);
    createResult = 0;
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExA(0, "KovTestRecording", nullptr, WS_CHILD, 0, 0, 1, 1, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(WindowsTest, ClassNamesAreCaseInsensitiveAndRegisteredOnce) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = "KOVTESTRECORDING";
    // The name differs from the registered one only in case, so it counts as taken and the result
    // is 0 instead of a class atom.
    EXPECT_EQ(RegisterClassA(&wc), 0);
    WNDCLASSA info;
    EXPECT_TRUE(GetClassInfoA(nullptr, "kovTestRecording", &info));
}

// WM_DESTROY reaches a parent while its children still exist, so its handler can still use them.
// WM_NCDESTROY comes in the reverse order, which makes it the last message a window gets, after
// its descendants are finished.
TEST_F(WindowsTest, DestroyGoesTopDownForDestroyAndBottomUpForNcDestroy) {
    HWND parent = Make(nullptr, 0, 0, 100, 100);
    HWND child = Make(parent, 0, 0, 10, 10);
    HWND grandchild = Make(child, 0, 0, 5, 5);
    seen.clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : seen) {
        order.emplace_back(s.hWnd, s.message);
    }
    const std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_DESTROY},       {child, WM_DESTROY},   {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowsTest, SetWindowPosHonoursFlagsAndSendsSizeOnlyWhenTheSizeChanges) {
    HWND parent = Make(nullptr, 0, 0, 640, 480);
    HWND child = Make(parent, 0, 0, 10, 10);
    seen.clear();
    // Position and size both apply, and the edges add up as -2 + 644 = 642. The size goes from 10
    // x 10 to 644 x 484, so exactly one WM_SIZE is expected.
    ASSERT_TRUE(SetWindowPos(child, nullptr, -2, -2, 644, 484, SWP_NOZORDER | SWP_NOACTIVATE));
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.right, 642);
    EXPECT_EQ(MessagesFor(child), std::vector<UINT>{WM_SIZE});
    seen.clear();
    // SWP_NOSIZE makes the 1, 1 meaningless: only the position changes, the width stays 644 and no
    // WM_SIZE is sent.
    SetWindowPos(child, nullptr, 7, 8, 1, 1, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.right - r.left, 644);
    EXPECT_TRUE(MessagesFor(child).empty());
    // The opposite case: SWP_NOMOVE discards the 0, 0, so left stays 7 while the height becomes
    // 30.
    SetWindowPos(child, nullptr, 0, 0, 20, 30, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.bottom - r.top, 30);
    // MoveWindow has no such flags and sets position and size together. A client rectangle starts
    // at 0, 0, so right and bottom are the width 3 and height 4.
    MoveWindow(child, 1, 2, 3, 4, FALSE);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
}

TEST_F(WindowsTest, ShowWindowAndVisibilityFollowTheParents) {
    HWND parent = Make(nullptr, 0, 0, 100, 100);
    HWND child = Make(parent, 0, 0, 10, 10);
    EXPECT_FALSE(IsWindowVisible(child)); // the top-level window was never shown
    // The result of ShowWindow is whether the window was visible before, not whether the call
    // worked: FALSE for this first show, TRUE for the hide below. The child becomes visible
    // without a call of its own, as it already has WS_VISIBLE and lacked only a visible parent.
    EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(WindowsTest, PostedMessagesWaitForThePumpAndComeInOrder) {
    HWND w = Make(nullptr, 0, 0, 1, 1);
    seen.clear();
    ASSERT_TRUE(PostMessageA(w, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageA(w, 101, 3, 7));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(kov::PendingMessageCount(), 2);
    MSG msg;
    // The filter 101 to 101 looks past the earlier WM_USER + 1 and finds the second message.
    // PM_NOREMOVE leaves it queued, which is why the pump still delivers two.
    ASSERT_TRUE(PeekMessageA(&msg, w, 101, 101, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(kov::PumpMessages(), 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_USER + 1u);
    EXPECT_EQ(seen[1].message, 101u);
    EXPECT_EQ(seen[1].lParam, 7);
    // SendMessageA calls the window procedure directly, so a third entry appears without a pump.
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WindowsTest, AMessageForAWindowThatIsGoneIsDropped) {
    HWND parent = Make(nullptr, 0, 0, 1, 1);
    HWND child = Make(parent, 0, 0, 1, 1);
    // The message is still queued when its window dies. Clearing seen after DestroyWindow removes
    // the destruction messages, so any entry left after the pump would be this one wrongly
    // delivered.
    PostMessageA(child, 101, 0, 0);
    DestroyWindow(child);
    seen.clear();
    kov::PumpMessages();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(PostMessageA(child, 101, 0, 0));
}

// A message for a window goes to the queue of the thread that created it, whoever posts it; one
// with a null window goes to the poster's own queue. The two posts from the other thread therefore
// leave one message in each queue.
TEST_F(WindowsTest, EachThreadHasItsOwnQueue) {
    HWND here = Make(nullptr, 0, 0, 1, 1);
    int pendingThere = -1;
    std::thread other([&] {
        PostMessageA(here, WM_USER, 0, 0);
        PostMessageA(nullptr, WM_USER, 0, 0);
        pendingThere = kov::PendingMessageCount();
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    });
    // Joining first makes the other thread's write to pendingThere visible here and ensures that
    // its post has arrived.
    other.join();
    EXPECT_EQ(pendingThere, 1);
    EXPECT_EQ(kov::PendingMessageCount(), 1);
    kov::PumpMessages();
}

TEST_F(WindowsTest, QuitEndsGetMessage) {
    HWND w = Make(nullptr, 0, 0, 1, 1);
    PostMessageA(w, WM_USER, 0, 0);
    // The quit request waits behind messages already posted: the first GetMessageA still returns
    // WM_USER, and only the second returns FALSE, with the exit code 3 in wParam.
    PostQuitMessage(3);
    MSG msg;
    EXPECT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WindowsTest, FocusMovesWithNotificationsAndLeavesWithTheWindow) {
    HWND parent = Make(nullptr, 0, 0, 1, 1);
    HWND a = Make(parent, 0, 0, 1, 1);
    HWND b = Make(parent, 0, 0, 1, 1);
    SetFocus(a);
    seen.clear();
    // SetFocus returns the window that had the focus before. Each side gets just one message: the
    // loser WM_KILLFOCUS, the winner WM_SETFOCUS.
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(MessagesFor(a), std::vector<UINT>{WM_KILLFOCUS});
    EXPECT_EQ(MessagesFor(b), std::vector<UINT>{WM_SETFOCUS});
    // Destroying the focused window leaves no focus at all; it does not pass to the parent or a
    // sibling.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowsTest, PaintErasesWithTheClassBrushAndRecordsFills) {
    // Static and never deleted, because the class registered below keeps using the handle and
    // stays registered after the test.
    static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hbrBackground = red;
    wc.lpszClassName = "KovTestRed";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "KovTestRed", nullptr, 0, 0, 0, 30, 20, nullptr, nullptr, nullptr,
                             nullptr);
    // This window does not come from Make, so it must be listed by hand for TearDown to destroy
    // it.
    created.push_back(w);
    InvalidateRect(w, nullptr, TRUE);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(w, &ps);
    ASSERT_NE(hdc, nullptr);
    // FALSE means the erasing is already done: BeginPaint had the default procedure fill the
    // background with the class brush. That is the single 30 x 20 fill checked next.
    EXPECT_FALSE(ps.fErase);
    const std::vector<kov::PaintedFill> fills = kov::PaintedFills(hdc);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, RGB(255, 0, 0));
    EXPECT_EQ(fills[0].rect.right, 30);
    EXPECT_EQ(fills[0].rect.bottom, 20);
    EXPECT_EQ(WindowFromDC(hdc), w);
    EndPaint(w, &ps);
    EXPECT_TRUE(kov::PaintedFills(hdc).empty());
    EXPECT_EQ(FillRect(hdc, &ps.rcPaint, red), 0); // the context is gone
}

TEST_F(WindowsTest, BrushesAreDeletedOnce) {
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b));
}

} // namespace

TEST(CharLowerBuffA, LowersTheLettersOfTheSystemCodePage) {
    // The upper-half bytes do not share one distance to their lower-case forms: 0xC9 becomes 0xE9
    // (+0x20) but 0x8A becomes 0x9A (+0x10), so ASCII arithmetic alone would not do.
    std::string text = "ABC xyz \xC9\xC0\x8A!";
    EXPECT_EQ(CharLowerBuffA(text.data(), static_cast<DWORD>(text.size())), text.size());
    EXPECT_EQ(text, "abc xyz \xE9\xE0\x9A!");
    std::string part = "ABCD";
    // The length limits the work, so the third and fourth letters keep their case.
    CharLowerBuffA(part.data(), 2);
    EXPECT_EQ(part, "abCD");
}

namespace {

// The LPARAM carries a pointer to the caller's vector. Returning FALSE at the third window ends
// the enumeration, and that window is still in the list.
BOOL CollectUntilStop(HWND hWnd, LPARAM lParam) {
    auto* found = reinterpret_cast<std::vector<HWND>*>(lParam);
    found->push_back(hWnd);
    return found->size() < 3 ? TRUE : FALSE;
}

BOOL Collect(HWND hWnd, LPARAM lParam) {
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

TEST_F(WindowsTest, ChildWindowsAreEnumeratedDepthFirstInCreationOrder) {
    const HWND top = Make(nullptr, 0, 0, 100, 100);
    const HWND a = Make(top, 0, 0, 10, 10);
    const HWND a1 = Make(a, 0, 0, 5, 5);
    const HWND b = Make(top, 0, 0, 10, 10);
    const HWND b1 = Make(b, 0, 0, 5, 5);
    std::vector<HWND> found;
    EXPECT_EQ(EnumChildWindows(top, &Collect, reinterpret_cast<LPARAM>(&found)), TRUE);
    EXPECT_EQ(found, (std::vector<HWND>{a, a1, b, b1}));
    found.clear();
    // EnumChildWindows passes on the callback's refusal as FALSE, so FALSE can mean a stopped walk
    // as well as a bad argument, as in the last two checks. A window without children gives TRUE
    // and no calls.
    EXPECT_EQ(EnumChildWindows(top, &CollectUntilStop, reinterpret_cast<LPARAM>(&found)), FALSE);
    EXPECT_EQ(found, (std::vector<HWND>{a, a1, b}));
    found.clear();
    EXPECT_EQ(EnumChildWindows(b1, &Collect, reinterpret_cast<LPARAM>(&found)), TRUE);
    EXPECT_TRUE(found.empty());
    DestroyWindow(a);
    EXPECT_EQ(EnumChildWindows(a, &Collect, reinterpret_cast<LPARAM>(&found)), FALSE);
    EXPECT_EQ(EnumChildWindows(top, nullptr, 0), FALSE);
}

TEST_F(WindowsTest, AHostWindowInGtkWidgetsNeedsTheGtkBackend) {
    // The headless backend has no widget to host a window in, so the result is null, and no window
    // may be left behind in the count.
    EXPECT_EQ(kov::CreateHostWindow(nullptr, "KovTestRecording", 10, 10), nullptr);
    EXPECT_EQ(kov::WindowCount(), 0);
}

} // namespace
