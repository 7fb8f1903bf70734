// The timers of every thread. A timer does not queue messages: when its interval runs out (the
// backend says so) it is marked due, and the thread's queue hands out a WM_TIMER for it once no
// posted message is waiting. So a timer never has more than one WM_TIMER pending.
#pragma once

#include "winuser.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace kov::detail {

class TimerTable {
public:
    static TimerTable& Instance();

    // Starts a timer of a window (owned by that window's thread) or, with hWnd null, of the
    // calling thread, replacing one of the same key; the id the caller gets, 0 on failure.
    UINT_PTR Set(HWND hWnd, std::thread::id thread, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool Kill(HWND hWnd, UINT_PTR id);
    void KillAllOf(HWND hWnd);

    // From the backend: the interval of the timer started as `serial` ran out. False when that
    // timer is gone.
    bool Elapsed(std::uint64_t serial);

    // The WM_TIMER of the thread's first due timer that matches a GetMessage filter; with
    // remove, the timer is no longer due.
    std::optional<MSG> TakeDue(std::thread::id thread, HWND hWnd, UINT filterMin, UINT filterMax,
                               bool remove);
    int DueCount(std::thread::id thread);

    // Calls the TIMERPROC a WM_TIMER names, when it is the procedure of that timer; false (and
    // nothing called) for any other message.
    bool DispatchToTimerProc(const MSG& msg);

private:
    TimerTable() = default;

    struct Timer {
        std::thread::id thread;
        TIMERPROC proc = nullptr;
        std::uint64_t serial = 0;
        std::uint64_t dueSince = 0; // 0: not due; else the order in which timers fell due
    };
    using Key = std::pair<std::uintptr_t, UINT_PTR>; // window handle value, id

    UINT_PTR ThreadTimerId(std::thread::id thread, UINT_PTR requested) const;
    static Key KeyOf(HWND hWnd, UINT_PTR id);
    static HWND WindowOf(const Key& key);
    static bool Matches(const Key& key, HWND hWnd, UINT filterMin, UINT filterMax);

    std::mutex mutex_;
    std::map<Key, Timer> timers_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t nextDue_ = 1;
    UINT_PTR nextThreadTimerId_ = 1;
};

} // namespace kov::detail
