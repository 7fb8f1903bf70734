#include "CVideoArea.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

CVideoArea::CVideoArea(GtkWidget* overlay)
    : m_overlay(GTK_WIDGET(g_object_ref(overlay))), m_area(gtk_drawing_area_new()) {
    g_object_ref_sink(m_area);
    gtk_widget_set_no_show_all(m_area, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_area);
}

CVideoArea::~CVideoArea() {
    Hide();
    if (gtk_widget_get_parent(m_area) == m_overlay) {
        gtk_container_remove(GTK_CONTAINER(m_overlay), m_area);
    }
    g_object_unref(m_area);
    g_object_unref(m_overlay);
}

bool CVideoArea::CoversScreen(const Placement& placement) const {
    GdkRectangle screen{0, 0, 0, 0};
    GdkDisplay* display = gtk_widget_get_display(m_overlay);
    GdkWindow* window = gtk_widget_get_window(m_overlay);
    GdkMonitor* monitor = window != nullptr ? gdk_display_get_monitor_at_window(display, window)
                                            : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor != nullptr) {
        gdk_monitor_get_geometry(monitor, &screen);
    }
    return placement.left <= screen.x && placement.top <= screen.y &&
           placement.left + placement.width >= screen.x + screen.width &&
           placement.top + placement.height >= screen.y + screen.height;
}

void CVideoArea::Show(const Placement& placement) {
    if (CoversScreen(placement)) {
        gtk_widget_set_halign(m_area, GTK_ALIGN_FILL);
        gtk_widget_set_valign(m_area, GTK_ALIGN_FILL);
        gtk_widget_set_margin_start(m_area, 0);
        gtk_widget_set_margin_top(m_area, 0);
        gtk_widget_set_size_request(m_area, -1, -1);
        GtkWidget* top = gtk_widget_get_toplevel(m_overlay);
        if (GTK_IS_WINDOW(top) && !m_fullScreen) {
            gtk_window_fullscreen(GTK_WINDOW(top));
            m_fullScreen = true;
        }
    } else {
        // The placement is on the screen; the area is placed in the window at the same offset
        // from the window's corner, which is where a host that fills the screen would show it.
        gtk_widget_set_halign(m_area, GTK_ALIGN_START);
        gtk_widget_set_valign(m_area, GTK_ALIGN_START);
        gtk_widget_set_margin_start(m_area, std::max(placement.left, 0));
        gtk_widget_set_margin_top(m_area, std::max(placement.top, 0));
        gtk_widget_set_size_request(m_area, std::max(placement.width, 1),
                                    std::max(placement.height, 1));
    }
    gtk_widget_show(m_area);
}

std::optional<int64_t> CVideoArea::NativeWindow() {
    gtk_widget_realize(m_area);
    GdkWindow* window = gtk_widget_get_window(m_area);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) {
        return std::nullopt;
    }
    // mpv draws into an X window of the area's own, not into the toplevel's.
    if (!gdk_window_ensure_native(window)) {
        return std::nullopt;
    }
    // mpv talks to the X server over a connection of its own: the window must be on the server
    // before mpv is given it, or mpv's first requests on it fail and its exit ends the process.
    gdk_display_sync(gdk_window_get_display(window));
    return static_cast<int64_t>(gdk_x11_window_get_xid(window));
}

void CVideoArea::Hide() {
    gtk_widget_hide(m_area);
    if (m_fullScreen) {
        GtkWidget* top = gtk_widget_get_toplevel(m_overlay);
        if (GTK_IS_WINDOW(top)) {
            gtk_window_unfullscreen(GTK_WINDOW(top));
        }
        m_fullScreen = false;
    }
}

bool CVideoArea::IsShown() const {
    return gtk_widget_get_visible(m_area) != FALSE;
}
