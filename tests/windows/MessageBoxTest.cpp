// Message boxes and the desktop window on the headless backend.
#include "kov/kovwindows.h"
#include "winbase.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks message boxes on a backend that has no screen: MessageBoxA answers at once and leaves a
// record, which the tests read back through the kov functions. That record outlives a single call,
// so the fixture empties it before and after each test and supplies a top-level window with a
// child to act as owners. The desktop tests at the end of the first namespace use no fixture. They
// change a desktop rectangle that is shared by the whole process, so it has to be put back before
// they return.
class MessageBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KovTestMessageBoxOwner";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        kov::ClearRecordedMessageBoxes();
        top = CreateWindowExA(0, "KovTestMessageBoxOwner", nullptr, 0, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
        // Under the Win32 rules a WS_CHILD window needs a parent, so a null child also shows that
        // creating top failed.
        child = CreateWindowExA(0, "KovTestMessageBoxOwner", nullptr, WS_CHILD, 0, 0, 50, 50, top,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
    }
    void TearDown() override {
        // Destroying top takes child with it, so one call must bring the count to 0. A test that
        // makes another window has to destroy it itself or the count check fails.
        DestroyWindow(top);
        kov::ClearRecordedMessageBoxes();
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(MessageBoxTest, ABoxIsRecordedAsAskedForAndAnsweredOk) {
    struct Case {
        const char* what;
        LPCSTR text;
        LPCSTR caption;
        UINT type;
        const char* shownText;
        const char* shownCaption;
    };
    // The 8-bit strings are split into adjacent literals because a hex escape swallows every hex
    // digit after it: written in one piece, "\x93Caf" would be read as the single number 0x93CAF.
    const Case cases[] = {
        {"plain", "Please insert the disc.", "No DVD", MB_OK, "Please insert the disc.", "No DVD"},
        {"8-bit text kept as it is",
         "\x93"
         "Caf\xE9"
         "\x94",
         "\x80", MB_OK,
         "\x93"
         "Caf\xE9"
         "\x94",
         "\x80"},
        {"null text and caption", nullptr, nullptr, MB_OK, "", "Error"},
        {"icon bits change nothing", "t", "c", 0x10, "t", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the record in each round lets index 0 below mean the box of this case.
        kov::ClearRecordedMessageBoxes();
        EXPECT_EQ(MessageBoxA(child, c.text, c.caption, c.type), IDOK);
        const auto shown = kov::RecordedMessageBoxes();
        // A fatal check, because shown[0] must not be read from an empty list.
        ASSERT_EQ(shown.size(), 1u);
        // The recorded owner is the child handle as passed, not its top-level parent.
        EXPECT_EQ(shown[0].owner, child);
        EXPECT_EQ(shown[0].text, c.shownText);
        EXPECT_EQ(shown[0].caption, c.shownCaption);
        EXPECT_EQ(shown[0].type, c.type);
    }
}

TEST_F(MessageBoxTest, BoxesWithoutAnOwnerAreShownToo) {
    EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_OK), IDOK);
    // The desktop handle is not in the window table, yet it has to pass as an owner. The two boxes
    // are then read back in the order of the calls.
    EXPECT_EQ(MessageBoxA(GetDesktopWindow(), "c", "d", MB_OK), IDOK);
    const auto shown = kov::RecordedMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "a");
    EXPECT_EQ(shown[1].owner, GetDesktopWindow());
}

TEST_F(MessageBoxTest, ABoxThatCannotBeShownFailsAndIsNotRecorded) {
    HWND gone = CreateWindowExA(0, "KovTestMessageBoxOwner", nullptr, 0, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
    // The handle value is kept after the window has died, which gives the first case an owner that
    // was once valid.
    DestroyWindow(gone);
    struct Case {
        const char* what;
        HWND owner;
        UINT type;
        DWORD error;
    };
    // The last case has a living owner, so its error can come from the button type alone.
    const Case cases[] = {
        {"owner that is gone", gone, MB_OK, ERROR_INVALID_WINDOW_HANDLE},
        {"owner that never was", reinterpret_cast<HWND>(std::uintptr_t{0x12345}), MB_OK,
         ERROR_INVALID_WINDOW_HANDLE},
        {"OK and Cancel", child, MB_OKCANCEL, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last error keeps its value until something sets it, so without this reset a case
        // could pass on the error of the one before.
        SetLastError(0);
        EXPECT_EQ(MessageBoxA(c.owner, "text", "caption", c.type), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
}

TEST(Desktop, TheDesktopHasTheRectangleTheTestSets) {
    HWND desktop = GetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(GetDesktopWindow(), desktop);
    RECT client{};
    ASSERT_TRUE(GetClientRect(desktop, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 1024); // the default
    EXPECT_EQ(client.bottom, 768);

    struct Case {
        RECT set;
        RECT window;
        RECT client;
    };
    // The client rectangle is the size moved to the origin: 740 - 100 = 640 and 530 - 50 = 480. In
    // the third case 5 - 10 is negative, so the right edge falls back to the left edge, 10, and
    // the width is 0.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {{100, 50, 740, 530}, {100, 50, 740, 530}, {0, 0, 640, 480}},
        {{10, 10, 5, 0}, {10, 10, 10, 10}, {0, 0, 0, 0}}, // negative sizes count as 0
    };
    for (const Case& c : cases) {
        kov::SetDesktopRect(c.set);
        RECT window{};
        ASSERT_TRUE(GetWindowRect(desktop, &window));
        ASSERT_TRUE(GetClientRect(desktop, &client));
        EXPECT_EQ(
            (std::vector<LONG>{window.left, window.top, window.right, window.bottom}),
            (std::vector<LONG>{c.window.left, c.window.top, c.window.right, c.window.bottom}));
        EXPECT_EQ(
            (std::vector<LONG>{client.left, client.top, client.right, client.bottom}),
            (std::vector<LONG>{c.client.left, c.client.top, c.client.right, c.client.bottom}));
    }
    // Restores the default that the first checks of this test expect, so it also holds when the
    // tests are repeated in one process.
    kov::SetDesktopRect(RECT{0, 0, 1024, 768});
    EXPECT_FALSE(GetClientRect(desktop, nullptr));
}

TEST(Desktop, TheDesktopIsNoWindowOfTheTable) {
    const int before = kov::WindowCount();
    HWND desktop = GetDesktopWindow();
    EXPECT_EQ(kov::WindowCount(), before);
    EXPECT_FALSE(DestroyWindow(desktop));
    RECT client{};
    EXPECT_TRUE(GetClientRect(desktop, &client)); // still there
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "KovTestDesktopNeighbour";
    RegisterClassA(&wc);
    // No window ever gets the desktop's handle.
    for (int i = 0; i < 20; ++i) {
        HWND w = CreateWindowExA(0, "KovTestDesktopNeighbour", nullptr, 0, 0, 0, 1, 1, nullptr,
                                 nullptr, nullptr, nullptr);
        EXPECT_NE(w, desktop);
        // Destroyed in each round, so a freed handle may be given out again while the loop checks
        // for the desktop's.
        DestroyWindow(w);
    }
}

} // namespace

namespace {

TEST_F(MessageBoxTest, AHostObservesEveryBoxAndHeadlessOnesNeedNoAnswer) {
    std::vector<kov::RecordedMessageBox> seen;
    // The callback holds a reference to the local seen, so it has to be removed before this test
    // returns.
    kov::ObserveMessageBoxes([&seen](const kov::RecordedMessageBox& box) {
        // Recorded by the time the host hears of it.
        EXPECT_EQ(kov::RecordedMessageBoxes().size(), seen.size() + 1);
        seen.push_back(box);
    });
    EXPECT_EQ(MessageBoxA(child, "Disc missing", "Channel", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(child, "refused", "x", MB_OKCANCEL), 0); // never shown: not observed
    // The headless boxes were answered inside MessageBoxA, so none is open and there is nothing to
    // answer.
    EXPECT_FALSE(kov::AnswerOpenMessageBox());
    kov::ObserveMessageBoxes(nullptr);
    // With the observer removed this box is still shown, but seen stays at two entries.
    MessageBoxA(child, "unobserved", "x", MB_OK);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].owner, child);
    EXPECT_EQ(seen[0].text, "Disc missing");
    EXPECT_EQ(seen[0].caption, "Channel");
    EXPECT_EQ(seen[1].owner, nullptr);
    EXPECT_EQ(seen[1].text, "");
    EXPECT_EQ(seen[1].caption, "Error");
}

} // namespace
