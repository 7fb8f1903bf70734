/*
 * Gives the desktop window a constant handle and works out its rectangle on each request.
 * ScreenRect prefers the monitor that GtkMonitor finds for the first top-level window, and falls
 * back to one rectangle kept for the whole process behind a mutex. SetDesktopRect replaces that
 * fallback, so it has no effect on the result while GTK reports a monitor.
 */
#include "platform/windows/Desktop.h"

#include "kov/kovwindows.h"
#include "platform/windows/GtkMonitor.h"
#include "platform/windows/GtkSurface.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace kov::detail {

namespace {

// Below the first handle of the window table (Windows.cpp), which never hands it out.
constexpr std::uintptr_t kDesktopHandle = 0x00010000;

struct HeadlessScreen {
    std::mutex mutex;
    RECT rect{0, 0, 1024, 768};
};

HeadlessScreen& Headless() {
    static HeadlessScreen screen;
    return screen;
}

} // namespace

HWND Desktop::Handle() {
    return reinterpret_cast<HWND>(kDesktopHandle);
}

bool Desktop::Is(HWND hWnd) {
    return hWnd == Handle();
}

RECT Desktop::ScreenRect() {
    if (GtkSurface* gtk = CurrentGtkSurface()) {
        if (const auto monitor = GtkMonitor::ScreenOf(gtk->FirstToplevel())) {
            return *monitor;
        }
    }
    HeadlessScreen& screen = Headless();
    std::lock_guard lock(screen.mutex);
    return screen.rect;
}

void Desktop::SetHeadlessRect(const RECT& rect) {
    HeadlessScreen& screen = Headless();
    std::lock_guard lock(screen.mutex);
    // Right and bottom are raised to left and top where needed: left 100 with right 50 is stored
    // as 100 to 100, width 0.
    screen.rect =
        RECT{rect.left, rect.top, std::max(rect.right, rect.left), std::max(rect.bottom, rect.top)};
}

} // namespace kov::detail

namespace kov {

void SetDesktopRect(const RECT& rect) {
    detail::Desktop::SetHeadlessRect(rect);
}

} // namespace kov

HWND GetDesktopWindow() {
    return kov::detail::Desktop::Handle();
}
