// Timers on the headless backend: their time moves only when the test moves it, so every run
// sees the same WM_TIMERs.
#include "kov/kovwindows.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Drives timers with a clock that the test itself moves and checks which WM_TIMER messages arrive,
// in what order and at which procedure. AdvanceTimers makes timers due, PumpMessages delivers
// them, and RecordingProc or TimerProc writes down what came in. The two lists and the flag are
// globals because those procedures are plain functions without access to the fixture, so SetUp
// resets them for each test. A tick counts as pending between the two steps, and many tests look
// at the queue at exactly that point.
struct Seen {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Comparing all four members lets a test compare whole lists at once, including the order and
    // the lParam.
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;      // WM_TIMER and WM_USER.. reaching window procedures
std::vector<Seen> procCalls; // calls of TimerProc
bool killInProc = false;     // TimerProc stops its own timer

LRESULT RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER || message >= WM_USER) {
        seen.push_back(Seen{hWnd, message, wParam, lParam});
        return 0;
    }
    // Other messages, such as those sent while a window is created, need their default handling.
    // They are left out of the list so that it holds only what the tests expect.
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

void TimerProc(HWND hWnd, UINT message, UINT_PTR id, DWORD) {
    // The time passed in the last parameter is dropped and 0 is stored in its place, so expected
    // entries need not know the clock.
    procCalls.push_back(Seen{hWnd, message, id, 0});
    if (killInProc) {
        KillTimer(hWnd, id);
    }
}

class TimerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &RecordingProc;
        wc.lpszClassName = "KovTimerTest";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        seen.clear();
        procCalls.clear();
        killInProc = false;
        window = Make();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // Some tests have already destroyed their window, in which case the call merely fails. The
        // pump then clears what is left, so that both counts can be required to be 0.
        for (HWND w : created) {
            DestroyWindow(w);
        }
        kov::PumpMessages();
        EXPECT_EQ(kov::WindowCount(), 0);
        EXPECT_EQ(kov::PendingMessageCount(), 0);
    }
    HWND Make(HWND parent = nullptr) {
        HWND hWnd = CreateWindowExA(0, "KovTimerTest", nullptr, parent ? WS_CHILD : 0, 0, 0, 10, 10,
                                    parent, nullptr, nullptr, nullptr);
        // Children are not listed, because they go when their parent is destroyed.
        if (parent == nullptr) {
            created.push_back(hWnd);
        }
        return hWnd;
    }
    // The WM_TIMERs a window got while the queue was pumped.
    static int TicksAfterPump(HWND hWnd, UINT_PTR id) {
        // Empties the shared list first, so a test that needs earlier entries must read them
        // before calling this.
        seen.clear();
        kov::PumpMessages();
        int ticks = 0;
        for (const Seen& s : seen) {
            // A tick of a timer that has a procedure is not counted: it goes to TimerProc and
            // never reaches this list.
            ticks += s == Seen{hWnd, WM_TIMER, id, 0} ? 1 : 0;
        }
        return ticks;
    }

    HWND window = nullptr;
    std::vector<HWND> created;
};

TEST_F(TimerTest, ATimerFallsDueOncePerIntervalAndMissedTicksAreNotMadeUp) {
    struct Step {
        unsigned advance;
        int ticks;
    };
    struct Case {
        const char* name;
        UINT elapse;
        std::vector<Step> steps;
    };
    // The steps of a case add up. In the second case 350 ms pass the marks at 100, 200 and 300 but
    // give one tick, and the next is due at 400, not at 450: 399 gives nothing and 400 gives one.
    // A late tick therefore does not shift the rhythm.
    const Case cases[] = {
        {"one interval at a time", 100, {{99, 0}, {1, 1}, {100, 1}, {50, 0}}},
        {"several intervals at once are one tick", 100, {{350, 1}, {49, 0}, {1, 1}}},
        {"0 ms is the minimum", 0, {{USER_TIMER_MINIMUM - 1, 0}, {1, 1}}},
        {"below the minimum is the minimum", 3, {{USER_TIMER_MINIMUM - 1, 0}, {1, 1}}},
        {"above the maximum is the maximum",
         0xFFFFFFFFu,
         {{USER_TIMER_MAXIMUM - 1, 0}, {1, 1}, {USER_TIMER_MAXIMUM, 1}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetTimer(window, 7, c.elapse, nullptr), 7u) << c.name;
        for (const Step& step : c.steps) {
            // The result counts timers that fell due, not intervals that passed, so 350 ms with a
            // 100 ms timer returns 1.
            EXPECT_EQ(kov::AdvanceTimers(step.advance), step.ticks) << c.name;
            EXPECT_EQ(TicksAfterPump(window, 7), step.ticks) << c.name << " +" << step.advance;
        }
        EXPECT_TRUE(KillTimer(window, 7));
    }
}

TEST_F(TimerTest, NothingFiresWhileTheTimeStandsStill) {
    SetTimer(window, 1, USER_TIMER_MINIMUM, nullptr);
    // Five minimum intervals of real time pass here, and they must not make the timer due.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * USER_TIMER_MINIMUM));
    EXPECT_EQ(kov::PendingMessageCount(), 0);
    EXPECT_EQ(TicksAfterPump(window, 1), 0);
}

TEST_F(TimerTest, SettingAnIdAgainReplacesTheTimerAndStartsItsIntervalAfresh) {
    HWND other = Make();
    ASSERT_EQ(SetTimer(window, 1, 100, nullptr), 1u);
    ASSERT_EQ(SetTimer(other, 1, 100, nullptr), 1u); // the same id on another window is its own
    kov::AdvanceTimers(60);
    // Set again at 60, this timer is due at 160 instead of 100. The step to 100 thus hits only the
    // other window's timer, and the step to 160 only this one, as the other's next mark is 200.
    ASSERT_EQ(SetTimer(window, 1, 100, nullptr), 1u);
    EXPECT_EQ(kov::AdvanceTimers(40), 1); // only the other window's
    EXPECT_EQ(TicksAfterPump(window, 1), 0);
    EXPECT_EQ(kov::AdvanceTimers(60), 1);
    EXPECT_EQ(TicksAfterPump(window, 1), 1);
    // A tick that is pending goes with the timer it belonged to.
    KillTimer(other, 1);
    // The clock goes from 160 to 260, which makes this timer due again. Its tick is left unpumped
    // so that the next SetTimer has one to discard.
    kov::AdvanceTimers(100);
    SetTimer(window, 1, 300, nullptr);
    EXPECT_EQ(TicksAfterPump(window, 1), 0);
    EXPECT_EQ(kov::AdvanceTimers(300), 1);
    EXPECT_EQ(TicksAfterPump(window, 1), 1);
}

TEST_F(TimerTest, AWindowTimerCarriesItsIdAndZeroIsAnId) {
    // Zero means failure as a result, so a timer with the id 0 has to return something else. The
    // message still carries 0 as its id.
    ASSERT_NE(SetTimer(window, 0, 10, nullptr), 0u);
    ASSERT_EQ(SetTimer(window, 0x7FFF1234u, 10, nullptr), 0x7FFF1234u);
    kov::AdvanceTimers(10);
    seen.clear();
    kov::PumpMessages();
    // Both timers are due at the same moment, and the ticks are expected in the order in which the
    // timers were set.
    EXPECT_EQ(seen,
              (std::vector<Seen>{{window, WM_TIMER, 0, 0}, {window, WM_TIMER, 0x7FFF1234u, 0}}));
    EXPECT_TRUE(KillTimer(window, 0));
    EXPECT_TRUE(KillTimer(window, 0x7FFF1234u));
}

TEST_F(TimerTest, KillTimerStopsATimerAndTheTickItHasPending) {
    SetTimer(window, 3, 10, nullptr);
    kov::AdvanceTimers(10);
    // Read without pumping, to be sure there is a pending tick for KillTimer to remove.
    EXPECT_EQ(kov::PendingMessageCount(), 1);
    EXPECT_TRUE(KillTimer(window, 3));
    EXPECT_EQ(kov::PendingMessageCount(), 0);
    EXPECT_EQ(TicksAfterPump(window, 3), 0);
    EXPECT_EQ(kov::AdvanceTimers(100), 0);
    EXPECT_FALSE(KillTimer(window, 3));
    EXPECT_FALSE(KillTimer(window, 4));
    // A null window names the thread's own timers, so the id 3 used on a window before means
    // nothing here.
    EXPECT_FALSE(KillTimer(nullptr, 3));
}

TEST_F(TimerTest, DestroyingAWindowEndsItsTimersAndThoseOfItsChildren) {
    HWND child = Make(window);
    ASSERT_EQ(SetTimer(window, 1, 10, nullptr), 1u);
    ASSERT_EQ(SetTimer(child, 2, 10, nullptr), 2u);
    kov::AdvanceTimers(10);
    EXPECT_EQ(kov::PendingMessageCount(), 2);
    DestroyWindow(window);
    EXPECT_EQ(kov::PendingMessageCount(), 0);
    // The handles are dead by now and serve only as values to compare with recorded messages.
    EXPECT_EQ(TicksAfterPump(window, 1) + TicksAfterPump(child, 2), 0);
    EXPECT_EQ(kov::AdvanceTimers(10), 0);
    EXPECT_FALSE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(child, 2));
    // A window that is gone cannot get a timer, and 0 reports the failure.
    EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 0u);
}

TEST_F(TimerTest, WmTimerWaitsUntilNoPostedMessageIsLeft) {
    SetTimer(window, 1, 10, nullptr);
    // The tick is due before either message is posted, so plain arrival order would put it first.
    // It has to come last all the same.
    kov::AdvanceTimers(10);
    PostMessageA(window, WM_USER, 0, 0);
    PostMessageA(window, WM_USER + 1, 0, 0);
    EXPECT_EQ(kov::PendingMessageCount(), 3);
    seen.clear();
    EXPECT_EQ(kov::PumpMessages(), 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_USER);
    EXPECT_EQ(seen[1].message, WM_USER + 1);
    EXPECT_EQ(seen[2].message, WM_TIMER);
}

TEST_F(TimerTest, PeekMessageSeesADueTimerWithinItsFilterAndTakesItOnlyWithRemove) {
    HWND other = Make();
    struct Case {
        const char* name;
        HWND filter;
        UINT min;
        UINT max;
        UINT remove;
        bool found;
    };
    // The order of the rows matters, because one single tick serves them all. The first four must
    // leave it in place, either by PM_NOREMOVE or by a filter that does not match, and the last
    // one takes it. A range of 0 to 0 means no limit on the message.
    const Case cases[] = {
        {"any message, kept", nullptr, 0, 0, PM_NOREMOVE, true},
        {"its window and WM_TIMER, kept", window, WM_TIMER, WM_TIMER, PM_NOREMOVE, true},
        {"another window", other, 0, 0, PM_REMOVE, false},
        {"other messages", nullptr, WM_USER, WM_USER + 10, PM_REMOVE, false},
        {"taken", window, 0, 0, PM_REMOVE, true},
    };
    SetTimer(window, 5, 10, nullptr);
    kov::AdvanceTimers(10);
    for (const Case& c : cases) {
        MSG msg{};
        const bool pendingBefore = kov::PendingMessageCount() == 1;
        EXPECT_EQ(PeekMessageA(&msg, c.filter, c.min, c.max, c.remove) != FALSE, c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(msg.hwnd, window) << c.name;
            EXPECT_EQ(msg.message, WM_TIMER) << c.name;
            EXPECT_EQ(msg.wParam, 5u) << c.name;
        }
        const bool taken = c.found && c.remove == PM_REMOVE;
        // One tick is expected as long as it was there before and this row did not take it: 1
        // after the first four rows, 0 after the last.
        EXPECT_EQ(kov::PendingMessageCount(), pendingBefore && !taken ? 1 : 0) << c.name;
    }
    EXPECT_EQ(TicksAfterPump(window, 5), 0);
}

TEST_F(TimerTest, ATimerProcedureIsCalledInsteadOfTheWindowProcedure) {
    ASSERT_EQ(SetTimer(window, 5, 10, &TimerProc), 5u);
    kov::AdvanceTimers(10);
    MSG msg{};
    // Only looked at, so the pump below still has the tick to deliver.
    ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_NOREMOVE));
    // The message carries the procedure's address, as the Win32 rules for WM_TIMER have it.
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&TimerProc));
    seen.clear();
    kov::PumpMessages();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(procCalls, (std::vector<Seen>{{window, WM_TIMER, 5, 0}}));
    // The procedure may stop its own timer.
    killInProc = true;
    kov::AdvanceTimers(10);
    kov::PumpMessages();
    EXPECT_EQ(procCalls.size(), 2u);
    // TimerProc has already removed the timer during its second call, so there is nothing left to
    // stop.
    EXPECT_FALSE(KillTimer(window, 5));
}

TEST_F(TimerTest, ATimerWithoutAWindowBelongsToTheThreadAndGetsAnIdOfItsOwn) {
    const UINT_PTR first = SetTimer(nullptr, 0, 10, &TimerProc);
    const UINT_PTR second = SetTimer(nullptr, 0, 20, &TimerProc);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_NE(first, second);
    // The first timer passes both 10 and 20 but has one tick pending, so together with the second
    // there are two messages. GetMessageA would wait without end if none were due, so the clock
    // must move first.
    kov::AdvanceTimers(20);
    MSG msg{};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_TIMER);
    // There is no window to send this to, so dispatching must call the procedure named in the
    // message.
    DispatchMessageA(&msg);
    kov::PumpMessages();
    EXPECT_EQ(procCalls,
              (std::vector<Seen>{{nullptr, WM_TIMER, first, 0}, {nullptr, WM_TIMER, second, 0}}));
    // The id of a timer of this thread names it for replacing; another is ignored.
    EXPECT_EQ(SetTimer(nullptr, first, 30, &TimerProc), first);
    const UINT_PTR third = SetTimer(nullptr, 0x5555, 10, &TimerProc);
    EXPECT_NE(third, 0u);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    procCalls.clear();
    // The clock goes from 20 to 40. The first timer was set again at 20 with 30 ms and is not due
    // until 50, while the second is due at 40 and the third was due at 30. The second is still
    // expected before the third, so the order is not that of the due times.
    kov::AdvanceTimers(20);
    kov::PumpMessages();
    EXPECT_EQ(procCalls,
              (std::vector<Seen>{{nullptr, WM_TIMER, second, 0}, {nullptr, WM_TIMER, third, 0}}));
    // Timers without a window are not ended by the windows TearDown destroys, so they are stopped
    // by hand.
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
    EXPECT_TRUE(KillTimer(nullptr, third));
}

TEST_F(TimerTest, AWmTimerPostedByHandIsNoCallOfItsLParam) {
    // The clock never moves here, so this timer stays silent. It exists so that TimerProc is a
    // known procedure, though for the id 5 only.
    SetTimer(window, 5, 1000, &TimerProc);
    const LPARAM notAProcedure = 0x1234;
    // Taking this number for a function and calling it would crash, so the message has to go to
    // the window procedure like the next one.
    PostMessageA(window, WM_TIMER, 9, notAProcedure);
    // The right procedure, but no timer 6 to go with it.
    PostMessageA(window, WM_TIMER, 6, reinterpret_cast<LPARAM>(&TimerProc));
    seen.clear();
    kov::PumpMessages();
    EXPECT_TRUE(procCalls.empty());
    EXPECT_EQ(seen,
              (std::vector<Seen>{{window, WM_TIMER, 9, notAProcedure},
                                 {window, WM_TIMER, 6, reinterpret_cast<LPARAM>(&TimerProc)}}));
}

TEST_F(TimerTest, ATimerOfAnotherThreadsWindowTicksInThatThreadsQueue) {
    std::promise<HWND> made;
    std::promise<void> firstDue;
    std::promise<MSG> first;
    std::promise<MSG> second;
    std::thread other([&] {
        // Created on this thread, so the window's messages go to this thread's queue. Make also
        // adds to the shared list of windows, which the main thread leaves alone until it has
        // joined this one.
        HWND there = Make();
        made.set_value(there);
        // Holds the thread back until the main thread has set the timer and checked that its own
        // queue stays empty.
        firstDue.get_future().wait();
        MSG msg{};
        GetMessageA(&msg, nullptr, 0, 0);
        first.set_value(msg);
        // Now waits until the main thread makes the timer due again (or, should the wake-up
        // never come, posts WM_USER).
        GetMessageA(&msg, nullptr, 0, 0);
        second.set_value(msg);
        kov::PumpMessages();
        // A window can be destroyed only by the thread that made it, so this cannot be left to
        // TearDown.
        DestroyWindow(there);
    });
    HWND there = made.get_future().get();
    ASSERT_EQ(SetTimer(there, 8, 10, nullptr), 8u);
    kov::AdvanceTimers(10);
    MSG here{};
    EXPECT_FALSE(PeekMessageA(&here, nullptr, 0, 0, PM_NOREMOVE)); // not this thread's
    EXPECT_EQ(kov::PendingMessageCount(), 0);
    firstDue.set_value();
    const MSG got = first.get_future().get();
    // Gives the other thread time to block in its second GetMessageA, so that AdvanceTimers has to
    // wake it. If it is late, the test still passes but does not exercise the wake-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let it wait
    kov::AdvanceTimers(10);
    std::future<MSG> woken = second.get_future();
    if (woken.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Frees the other thread so that join can return. The message is then WM_USER, and the
        // check below fails instead of the whole run hanging.
        PostMessageA(there, WM_USER, 0, 0);
    }
    const MSG gotAgain = woken.get();
    other.join();
    for (const MSG& msg : {got, gotAgain}) {
        EXPECT_EQ(msg.hwnd, there);
        EXPECT_EQ(msg.message, WM_TIMER);
        EXPECT_EQ(msg.wParam, 8u);
    }
    // Already destroyed by its own thread, so TearDown is not to try again.
    created.erase(std::remove(created.begin(), created.end(), there), created.end());
}

} // namespace
