// SetTimer, KillTimer and the headless backend's clock (kovwindows.h).
#include "kov/kovwindows.h"
#include "platform/windows/HeadlessSurface.h"
#include "platform/windows/TimerTable.h"
#include "platform/windows/WindowSurface.h"
#include "winuser.h"

// A window's timer belongs to the thread that owns the window, whichever thread calls; without a
// window it belongs to the caller.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC timerFunc) {
    std::thread::id thread = std::this_thread::get_id();
    if (hWnd != nullptr && !kov::detail::WindowThread(hWnd, &thread)) {
        return 0;
    }
    kov::detail::TimerTable& timers = kov::detail::TimerTable::Instance();
    const UINT_PTR id = timers.Set(hWnd, thread, idEvent, elapse, timerFunc);
    // The window may have been destroyed meanwhile, after its timers were stopped.
    if (hWnd != nullptr && !IsWindow(hWnd)) {
        // Uses idEvent rather than id, because a timer with id 0 is stored under 0 although Set
        // returned 1 for it.
        timers.Kill(hWnd, idEvent);
        return 0;
    }
    return id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR idEvent) {
    return kov::detail::TimerTable::Instance().Kill(hWnd, idEvent) ? TRUE : FALSE;
}

namespace kov {

namespace detail {

void TimerElapsed(std::uint64_t serial) {
    TimerTable::Instance().Elapsed(serial);
}

} // namespace detail

// Moves the headless clock and returns how many of the reported serials still had a timer, those
// already due included. With another backend nothing moves and the result is 0.
int AdvanceTimers(unsigned milliseconds) {
    auto* headless = dynamic_cast<detail::HeadlessSurface*>(detail::CurrentSurface());
    if (headless == nullptr) {
        return 0;
    }
    int fellDue = 0;
    for (std::uint64_t serial : headless->Clock().Advance(milliseconds)) {
        if (detail::TimerTable::Instance().Elapsed(serial)) {
            ++fellDue;
        }
    }
    return fellDue;
}

} // namespace kov
