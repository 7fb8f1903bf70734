// The headless window backend: windows exist only in the window table; nothing is shown and
// posted messages wait until the program pumps its queue.
#pragma once

#include "platform/windows/HeadlessTimerClock.h"
#include "platform/windows/WindowSurface.h"

namespace kov::detail {

class HeadlessSurface : public WindowSurface {
public:
    HeadlessSurface() = default;

    void Create(HWND, HWND, const RECT&) override {}
    void Destroy(HWND) override {}
    void Move(HWND, const RECT&) override {}
    void Show(HWND, bool) override {}
    void Focus(HWND) override {}
    void Invalidate(HWND) override {}
    void Fill(void*, const RECT&, COLORREF) override {}
    void DrawEllipse(void*, const RECT&, COLORREF, COLORREF) override {}
    void DrawBitmap(void*, const PaintedBitmap&) override {}
    void MessagePosted() override {}
    bool RunPendingEvents() override { return false; }
    bool WaitForEvent() override { return false; }

    // Timers run on a clock of their own that tests move on (kov::AdvanceTimers).
    void StartTimer(std::uint64_t serial, UINT interval) override {
        m_clock.Start(serial, interval);
    }
    void StopTimer(std::uint64_t serial) override { m_clock.Stop(serial); }
    HeadlessTimerClock& Clock() { return m_clock; }

private:
    HeadlessTimerClock m_clock;
};

} // namespace kov::detail
