/*
 * Keeps the timers in one map ordered by window and id, and turns elapsed intervals into WM_TIMER
 * messages on demand. Set starts an interval on the surface under a fresh serial; when it runs
 * out, Elapsed finds the timer by that serial, marks it due and wakes whoever waits. TakeDue later
 * builds the message from that mark, and DispatchToTimerProc calls the procedure the message
 * names. One mutex guards the map and the counters, and the window table's lock must not be
 * requested while it is held.
 */
#include "platform/windows/TimerTable.h"

#include "platform/windows/WindowSurface.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace kov::detail {

namespace {

// An elapse of 0 becomes USER_TIMER_MINIMUM, so no timer is started with an empty interval.
UINT ClampElapse(UINT elapse) {
    return std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

// Milliseconds cut to 32 bits, so the value wraps to 0 about every 49.7 days.
DWORD TickCount() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

TimerTable& TimerTable::Instance() {
    static TimerTable table;
    return table;
}

// An id the thread's timers do not use yet, unless the caller names one of them to replace.
UINT_PTR TimerTable::ThreadTimerId(std::thread::id thread, UINT_PTR requested) const {
    auto it = timers_.find(KeyOf(nullptr, requested));
    if (requested != 0 && it != timers_.end() && it->second.thread == thread) {
        return requested;
    }
    // Timers without a window share the null window key across threads, so an id taken by another
    // thread is skipped too. With no timer 7 of this thread, a request for 7 gets the next free id
    // instead. 0 is skipped because it means failure.
    UINT_PTR id = nextThreadTimerId_;
    while (id == 0 || timers_.contains(KeyOf(nullptr, id))) {
        ++id;
    }
    return id;
}

UINT_PTR TimerTable::Set(HWND hWnd, std::thread::id thread, UINT_PTR id, UINT elapse,
                         TIMERPROC proc) {
    // Taken before the table's lock: the surface lives under the window table's lock, which is
    // always taken first.
    WindowSurface* surface = CurrentSurface();
    std::lock_guard lock(mutex_);
    if (hWnd == nullptr) {
        id = ThreadTimerId(thread, id);
        // Moves past a fresh id but does not go back for a replaced one: with the counter at 8,
        // replacing timer 3 leaves it at 8.
        nextThreadTimerId_ = std::max(nextThreadTimerId_, id + 1);
    }
    const Key key = KeyOf(hWnd, id);
    if (auto old = timers_.find(key); old != timers_.end()) {
        surface->StopTimer(old->second.serial);
        timers_.erase(old);
    }
    // The new serial separates this timer from the one it replaces: a late report for the old
    // serial finds no entry. The old due mark has gone with the old entry.
    const std::uint64_t serial = nextSerial_++;
    timers_.emplace(key, Timer{thread, proc, serial, 0});
    surface->StartTimer(serial, ClampElapse(elapse));
    // A window timer with id 0 is stored under 0 but reported as 1, since 0 would read as failure.
    return hWnd != nullptr && id == 0 ? 1 : id;
}

bool TimerTable::Kill(HWND hWnd, UINT_PTR id) {
    WindowSurface* surface = CurrentSurface();
    std::lock_guard lock(mutex_);
    auto it = timers_.find(KeyOf(hWnd, id));
    if (it == timers_.end()) {
        return false;
    }
    // The due mark goes with the entry, so a WM_TIMER that was not yet taken is no longer handed
    // out.
    surface->StopTimer(it->second.serial);
    timers_.erase(it);
    return true;
}

void TimerTable::KillAllOf(HWND hWnd) {
    // The null key holds the window-less timers of all threads, which must not be stopped
    // together.
    if (hWnd == nullptr) {
        return;
    }
    WindowSurface* surface = CurrentSurface();
    std::lock_guard lock(mutex_);
    // Keys sort by window first, so the timers of one window lie side by side, starting at id 0.
    for (auto it = timers_.lower_bound(KeyOf(hWnd, 0));
         it != timers_.end() && WindowOf(it->first) == hWnd;) {
        surface->StopTimer(it->second.serial);
        it = timers_.erase(it);
    }
}

bool TimerTable::Elapsed(std::uint64_t serial) {
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const auto& entry) { return entry.second.serial == serial; });
        if (it == timers_.end()) {
            return false;
        }
        // A timer that is already due keeps its place in the order, so several elapsed intervals
        // merge into one WM_TIMER.
        if (it->second.dueSince == 0) {
            it->second.dueSince = nextDue_++;
        }
    }
    // Called after the mutex is released, because it takes the window table's lock, which comes
    // first in the lock order.
    NotifyTimerDue();
    return true;
}

TimerTable::Key TimerTable::KeyOf(HWND hWnd, UINT_PTR id) {
    return Key{reinterpret_cast<std::uintptr_t>(hWnd), id};
}

HWND TimerTable::WindowOf(const Key& key) {
    return reinterpret_cast<HWND>(key.first);
}

// A null window matches every timer, and a range of 0 to 0 means no filter. Otherwise WM_TIMER
// must lie within the range, both ends included.
bool TimerTable::Matches(const Key& key, HWND hWnd, UINT filterMin, UINT filterMax) {
    if (hWnd != nullptr && WindowOf(key) != hWnd) {
        return false;
    }
    return (filterMin == 0 && filterMax == 0) || (WM_TIMER >= filterMin && WM_TIMER <= filterMax);
}

std::optional<MSG> TimerTable::TakeDue(std::thread::id thread, HWND hWnd, UINT filterMin,
                                       UINT filterMax, bool remove) {
    std::lock_guard lock(mutex_);
    // Picks the smallest mark, the timer that fell due first: of marks 5 and 3, the one with 3
    // wins.
    auto first = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        const Timer& t = it->second;
        if (t.dueSince != 0 && t.thread == thread &&
            Matches(it->first, hWnd, filterMin, filterMax) &&
            (first == timers_.end() || t.dueSince < first->second.dueSince)) {
            first = it;
        }
    }
    if (first == timers_.end()) {
        return std::nullopt;
    }
    // Only the mark is cleared. The timer keeps running and can fall due again.
    if (remove) {
        first->second.dueSince = 0;
    }
    return MSG{WindowOf(first->first),
               WM_TIMER,
               first->first.second,
               reinterpret_cast<LPARAM>(first->second.proc),
               TickCount(),
               {0, 0}};
}

int TimerTable::DueCount(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [&](const auto& entry) {
        return entry.second.dueSince != 0 && entry.second.thread == thread;
    }));
}

bool TimerTable::DispatchToTimerProc(const MSG& msg) {
    if (msg.message != WM_TIMER || msg.lParam == 0) {
        return false;
    }
    TIMERPROC proc = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = timers_.find(KeyOf(msg.hwnd, msg.wParam));
        // Only a procedure the timer was set with is called: a WM_TIMER posted by hand may carry
        // anything in lParam.
        if (it == timers_.end() || reinterpret_cast<LPARAM>(it->second.proc) != msg.lParam) {
            return false;
        }
        // The pointer is copied so that the call happens without the lock; a procedure that calls
        // SetTimer or KillTimer would otherwise block on it.
        proc = it->second.proc;
    }
    proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
    return true;
}

} // namespace kov::detail
