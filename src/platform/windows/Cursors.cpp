// Stock cursors. A cursor handle is the stock name's number; the shown one is remembered per
// process. The headless backend records each change; the GTK backend puts GDK's watch on every
// top-level window while the wait cursor is shown, and gives each window back the cursor it had
// before, a host's own included.
#include "kov/kovwindows.h"
#include "winuser.h"

#include <gtk/gtk.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr uintptr_t kArrow = 32512;
constexpr uintptr_t kWait = 32514;

std::atomic<HCURSOR> shown{nullptr};

struct Record {
    std::mutex mutex;
    std::vector<HCURSOR> changes;
};

Record& Changes() {
    static Record record;
    return record;
}

HCURSOR StockCursor(uintptr_t name) {
    return reinterpret_cast<HCURSOR>(name);
}

// A top-level GDK window under the watch, with the cursor it had before (null: its default).
// Both are referenced, so a window destroyed meanwhile is still safe to hand back to.
struct Covered {
    GdkWindow* window;
    GdkCursor* before;
};

// The windows under the watch; only touched on the GTK thread.
std::vector<Covered>& CoveredWindows() {
    static std::vector<Covered> covered;
    return covered;
}

bool IsCovered(GdkWindow* window) {
    for (const Covered& c : CoveredWindows()) {
        if (c.window == window) {
            return true;
        }
    }
    return false;
}

void CoverTopLevels(GdkDisplay* display) {
    GdkCursor* watch = gdk_cursor_new_for_display(display, GDK_WATCH);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data));
        if (window == nullptr) {
            continue;
        }
        if (!IsCovered(window)) {
            GdkCursor* before = gdk_window_get_cursor(window);
            CoveredWindows().push_back(
                Covered{GDK_WINDOW(g_object_ref(window)),
                        before != nullptr ? GDK_CURSOR(g_object_ref(before)) : nullptr});
        }
        gdk_window_set_cursor(window, watch);
    }
    g_list_free(windows);
    g_object_unref(watch);
}

void UncoverTopLevels() {
    for (const Covered& c : CoveredWindows()) {
        gdk_window_set_cursor(c.window, c.before);
        if (c.before != nullptr) {
            g_object_unref(c.before);
        }
        g_object_unref(c.window);
    }
    CoveredWindows().clear();
}

void ShowOnTopLevels(HCURSOR cursor) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return;
    }
    if (cursor == StockCursor(kWait)) {
        CoverTopLevels(display);
    } else {
        UncoverTopLevels();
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
    } else {
        Record& record = Changes();
        std::lock_guard<std::mutex> lock(record.mutex);
        record.changes.push_back(cursor);
    }
    return previous;
}

HCURSOR GetCursor() {
    return shown.load();
}

namespace kov {

std::vector<HCURSOR> RecordedCursorChanges() {
    Record& record = Changes();
    std::lock_guard<std::mutex> lock(record.mutex);
    return record.changes;
}

void ClearRecordedCursorChanges() {
    Record& record = Changes();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.changes.clear();
}

} // namespace kov
