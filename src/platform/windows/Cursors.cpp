// Stock cursors. A cursor handle is the stock name's number; the shown one is remembered per
// process, and with the GTK backend set on every top-level window as GDK's matching cursor.
#include "kov/kovwindows.h"
#include "winuser.h"

#include <gtk/gtk.h>

#include <atomic>
#include <cstdint>

namespace {

constexpr uintptr_t kArrow = 32512;
constexpr uintptr_t kWait = 32514;

std::atomic<HCURSOR> shown{nullptr};

HCURSOR StockCursor(uintptr_t name) {
    return reinterpret_cast<HCURSOR>(name);
}

void ShowOnTopLevels(HCURSOR cursor) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return;
    }
    GdkCursor* gdkCursor = cursor == StockCursor(kWait)
                               ? gdk_cursor_new_from_name(display, "wait")
                               : nullptr; // null: the window's default arrow
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data));
        if (window != nullptr) {
            gdk_window_set_cursor(window, gdkCursor);
        }
    }
    g_list_free(windows);
    if (gdkCursor != nullptr) {
        g_object_unref(gdkCursor);
    }
    gdk_display_flush(display);
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    const auto name = reinterpret_cast<uintptr_t>(cursorName);
    if (instance != nullptr || (name != kArrow && name != kWait)) {
        return nullptr;
    }
    return StockCursor(name);
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = shown.exchange(cursor);
    if (kov::CurrentWindowBackend() == kov::WindowBackend::Gtk) {
        ShowOnTopLevels(cursor);
    }
    return previous;
}

HCURSOR GetCursor() {
    return shown.load();
}
