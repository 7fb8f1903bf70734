// Timers and the drive watcher on the GTK backend, in real time on the GLib main loop. Needs a
// display (Xvfb).
#include "dbt.h"
#include "kov/kovplatform.h"
#include "kov/kovwindows.h"
#include "platform/DriveTestPrefix.h"
#include "platform/drives/VolumeInformation.h"
#include "winuser.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One message as the window procedure got it; unitMask is 0 for WM_TIMER, which carries no drive.
struct Seen {
    UINT message;
    WPARAM wParam;
    DWORD unitMask;
};
std::vector<Seen> seen;

// Copies the drive mask out of the structure behind lParam while the message is being handled, and
// keeps no pointer to it for later.
LRESULT RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        seen.push_back(Seen{message, wParam, 0});
        return 0;
    }
    if (message == WM_DEVICECHANGE) {
        seen.push_back(Seen{message, wParam,
                            reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam)->dbcv_unitmask});
        return TRUE;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Runs the GLib loop until the condition holds or the time is up; how long it took.
Clock::duration RunLoopUntil(const std::function<bool()>& done, Clock::duration limit) {
    const Clock::time_point start = Clock::now();
    // The condition is tested first, so one that already holds costs no iteration. A condition
    // that stays false turns this into a plain run of the loop for the whole limit.
    while (!done() && Clock::now() - start < limit) {
        if (!g_main_context_iteration(nullptr, FALSE)) {
            // Sleeps only when nothing was dispatched, which avoids a busy loop and still drains
            // pending events without delay.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return Clock::now() - start;
}

int Count(UINT message) {
    int n = 0;
    for (const Seen& s : seen) {
        n += s.message == message ? 1 : 0;
    }
    return n;
}

class GtkTimerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk));
        WNDCLASSA wc{};
        wc.lpfnWndProc = &RecordingProc;
        wc.lpszClassName = "KovGtkTimerTest";
        RegisterClassA(&wc);
    }
    // The record is file-wide, so messages of the previous test would otherwise be counted.
    void SetUp() override { seen.clear(); }
    void TearDown() override {
        DestroyWindow(top);
        RunLoopUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    HWND OpenWindow() {
        top = CreateWindowExA(0, "KovGtkTimerTest", nullptr, WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
        return top;
    }
    HWND top = nullptr;
};

TEST_F(GtkTimerTest, ARealTimerTicksOnTheMainLoopUntilKilled) {
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_EQ(SetTimer(top, 7, 50, nullptr), 7u);
    // Three ticks at 50 ms need about 150 ms; the three seconds are room for a slow machine, and
    // the loop stops at the third tick.
    RunLoopUntil([] { return Count(WM_TIMER) >= 3; }, std::chrono::seconds(3));
    ASSERT_GE(Count(WM_TIMER), 3);
    EXPECT_EQ(seen.front().wParam, 7u);
    ASSERT_TRUE(KillTimer(top, 7));
    // Cleared after KillTimer, so a tick counted below came from a killed timer. The 300 ms would
    // have room for about six.
    seen.clear();
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(Count(WM_TIMER), 0);
}

TEST_F(GtkTimerTest, ADiscFolderChangeReachesTheToplevelWindowThroughTheWatcher) {
    kovtest::DriveTestPrefix prefix;
    const std::string disc = prefix.MakeFolder("disc");
    const std::string labelFile = disc + "/" + kov::VolumeInformation::kLabelFileName;
    kovtest::TempPrefix::WriteFile(labelFile, "FIRST\n");
    ASSERT_TRUE(kov::MarkDriveAsCdrom('e'));
    ASSERT_TRUE(kov::MapDrive('e', disc));
    ASSERT_NE(OpenWindow(), nullptr);
    // Nothing is cleared after this run, so a WM_DEVICECHANGE that came for the first label would
    // add to the two expected below and fail the test.
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(50));
    // A new label stands for another disc, so one write must give two messages: the removal of the
    // old disc, then the arrival of the new one.
    kovtest::TempPrefix::WriteFile(labelFile, "SECOND\n");
    const auto took =
        RunLoopUntil([] { return Count(WM_DEVICECHANGE) >= 2; }, std::chrono::seconds(3));
    ASSERT_EQ(Count(WM_DEVICECHANGE), 2);
    EXPECT_LT(took, std::chrono::seconds(3));
    std::vector<Seen> news;
    for (const Seen& s : seen) {
        if (s.message == WM_DEVICECHANGE) {
            news.push_back(s);
        }
    }
    EXPECT_EQ(news[0].wParam, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(news[1].wParam, DBT_DEVICEARRIVAL);
    // Bit 0 stands for drive A, so E, four letters on, is 1 << 4, or 16.
    EXPECT_EQ(news[0].unitMask, 1u << 4);
    EXPECT_EQ(news[1].unitMask, 1u << 4);
    // Emptied: only the removal.
    seen.clear();
    std::filesystem::remove_all(disc);
    RunLoopUntil([] { return Count(WM_DEVICECHANGE) >= 1; }, std::chrono::seconds(3));
    ASSERT_EQ(Count(WM_DEVICECHANGE), 1);
    EXPECT_EQ(seen.back().wParam, DBT_DEVICEREMOVECOMPLETE);
    // The prefix is a local and ends before TearDown runs, so the window is closed while the
    // prefix still exists. The null keeps TearDown from passing the old handle on again.
    DestroyWindow(top);
    top = nullptr;
}

} // namespace
