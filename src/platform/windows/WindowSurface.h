// What a window backend does for the window table: show windows somewhere and wake the thread
// when a message is posted. The table itself (handles, classes, queues) is backend-neutral.
#pragma once

#include "kov/kovwindows.h"
#include "winpaint.h"
#include "winuser.h"

#include <cstdint>
#include <thread>

namespace kov::detail {

class WindowSurface {
public:
    virtual ~WindowSurface() = default;

    virtual void Create(HWND hWnd, HWND parent, const RECT& rect) = 0;
    virtual void Destroy(HWND hWnd) = 0;
    virtual void Move(HWND hWnd, const RECT& rect) = 0;
    virtual void Show(HWND hWnd, bool visible) = 0;
    virtual void Focus(HWND hWnd) = 0;
    virtual void Invalidate(HWND hWnd) = 0;
    // Paints a rectangle on the native drawing target of a device context (null: none).
    virtual void Fill(void* target, const RECT& rect, COLORREF color) = 0;
    // Paints the ellipse inscribed in the rectangle (right and bottom excluded) on a native
    // target: its inside in fill, its outline one pixel wide in pen.
    virtual void DrawEllipse(void* target, const RECT& rect, COLORREF pen, COLORREF fill) = 0;
    // Paints a bitmap's pixels, scaled to its destination rectangle, on a native target.
    virtual void DrawBitmap(void* target, const PaintedBitmap& bitmap) = 0;
    // A message was posted to the queue of the calling thread, or of another one.
    virtual void MessagePosted() = 0;
    // Runs what is pending in the backend's own event loop; true if anything ran.
    virtual bool RunPendingEvents() = 0;
    // Blocks until the backend has handled at least one event of its own loop; false when the
    // backend has no loop and the caller must wait for posted messages instead.
    virtual bool WaitForEvent() = 0;
    // Timers: until stopped, the backend calls TimerElapsed(serial) each time the interval (in
    // milliseconds) has passed.
    virtual void StartTimer(std::uint64_t serial, UINT interval) = 0;
    virtual void StopTimer(std::uint64_t serial) = 0;

protected:
    WindowSurface() = default;

public:
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;
};

WindowSurface* CurrentSurface();

// For the backends: calls made back into the window table.
void DrainPostedMessages();
void PaintFromBackend(HWND hWnd, void* target);
void CloseFromBackend(HWND hWnd);
void TimerElapsed(std::uint64_t serial);

// For the timers: the thread a window belongs to (false for no such window), and the wake-up
// of whoever waits for a message, when a timer fell due.
bool WindowThread(HWND hWnd, std::thread::id* thread);
void NotifyTimerDue();

// For painting: the erase flag that InvalidateRect sets and BeginPaint takes, and the
// background brush of the window's class.
bool TakeEraseFlag(HWND hWnd);
void MarkForErase(HWND hWnd);
HBRUSH ClassBackground(HWND hWnd);
// Records a bitmap drawn on a window's device context and gives its native target (null when
// the context is not painting on the screen); false for a handle that is no window's context.
bool RecordBitmap(HDC hdc, const PaintedBitmap& bitmap, void** target);

} // namespace kov::detail
