/*
 * Finds a monitor for a window and returns its area as edges instead of GDK's position and size.
 * The choice falls from the window's own monitor to the primary one, then to the first.
 */
#include "platform/windows/GtkMonitor.h"

#include <gtk/gtk.h>

namespace kov::detail {

namespace {

GdkMonitor* MonitorOf(GdkDisplay* display, GtkWidget* window) {
    GdkWindow* native = window != nullptr ? gtk_widget_get_window(window) : nullptr;
    if (native != nullptr) {
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, native)) {
            return monitor;
        }
    }
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) {
        return primary;
    }
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

} // namespace

std::optional<RECT> GtkMonitor::ScreenOf(GtkWidget* window) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? MonitorOf(display, window) : nullptr;
    if (monitor == nullptr) {
        return std::nullopt;
    }
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    // Right and bottom lie one past the last pixel: a 1920 wide monitor at x 1280 gives left 1280,
    // right 3200.
    return RECT{geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height};
}

} // namespace kov::detail
