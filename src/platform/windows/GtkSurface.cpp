/*
 * Maps window handles to GTK widgets and carries traffic both ways between them. Calls from the
 * window side look the handle up in m_windows and change its widgets, doing nothing for an unknown
 * handle; GTK signals come back with the handle as their data and go on to PaintFromBackend,
 * CloseFromBackend or SetWindowPos. The drawing methods use no window state, only the cairo
 * context they are given. Posted messages and embedded resizes are put off to idle callbacks, so
 * they need the GLib loop to run.
 */
#include "platform/windows/GtkSurface.h"
#include "kov/kovwindows.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kov::detail {

namespace {

// COLORREF is 0x00BBGGRR.
void SetSourceColor(cairo_t* cr, COLORREF color) {
    // Red sits in the low byte: 0x000080FF gives red 1.0, green 128/255 and blue 0.
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                         ((color >> 16) & 0xFF) / 255.0);
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer hWnd) {
    PaintFromBackend(static_cast<HWND>(hWnd), cr);
    return FALSE; // the layout goes on drawing its children
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer hWnd) {
    CloseFromBackend(static_cast<HWND>(hWnd));
    return TRUE; // the window goes away through DestroyWindow, not through GTK
}

// Moves an embedded window to the size its container gave it. It runs from the loop, after the
// allocation: the window's WM_SIZE may resize its children, which GTK does not take from inside
// an allocation.
gboolean FollowAllocation(gpointer hWnd) {
    const auto window = static_cast<HWND>(hWnd);
    GtkSurface* surface = CurrentGtkSurface();
    GtkWidget* layout = surface != nullptr ? surface->WidgetOf(window) : nullptr;
    if (layout == nullptr) {
        return G_SOURCE_REMOVE; // destroyed meanwhile
    }
    GtkAllocation allocation;
    gtk_widget_get_allocation(layout, &allocation);
    RECT rect{};
    GetWindowRect(window, &rect);
    // Several of these callbacks may be queued for one window. Once the sizes agree, the remaining
    // ones change nothing.
    if (rect.right - rect.left != allocation.width || rect.bottom - rect.top != allocation.height) {
        SetWindowPos(window, nullptr, 0, 0, allocation.width, allocation.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return G_SOURCE_REMOVE;
}

void OnEmbeddedSizeAllocate(GtkWidget*, GdkRectangle*, gpointer hWnd) {
    g_idle_add(&FollowAllocation, hWnd);
}

} // namespace

std::unique_ptr<GtkSurface> GtkSurface::Open() {
    // Unlike gtk_init, this reports a missing display instead of ending the process, so the caller
    // can react to null.
    if (!gtk_init_check(nullptr, nullptr)) {
        return nullptr;
    }
    return std::unique_ptr<GtkSurface>(new GtkSurface);
}

GtkSurface::~GtkSurface() {
    // A drain still queued holds this object as a bare pointer and would run on freed memory.
    g_idle_remove_by_data(this);
}

// A parent found in the map wins over a waiting container, so child windows leave m_embedInto for
// the next window without one. The position in rect is relative to the parent's layout for a
// child, and to the screen for a top-level window; an embedded window ignores it.
void GtkSurface::Create(HWND hWnd, HWND parent, const RECT& rect) {
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_size_request(layout, rect.right - rect.left, rect.bottom - rect.top);
    gtk_widget_set_app_paintable(layout, TRUE);
    g_signal_connect(layout, "draw", G_CALLBACK(OnDraw), hWnd);
    GtkWidget* toplevel = nullptr;
    auto parentIt = m_windows.find(parent);
    if (parentIt != m_windows.end()) {
        gtk_layout_put(GTK_LAYOUT(parentIt->second.layout), layout, rect.left, rect.top);
    } else if (m_embedInto != nullptr) {
        Embed(hWnd, layout);
        return;
    } else {
        toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // The sizes are kept at 1 or more, so an empty rectangle still makes a 1 by 1 window.
        gtk_window_set_default_size(GTK_WINDOW(toplevel), std::max<LONG>(rect.right - rect.left, 1),
                                    std::max<LONG>(rect.bottom - rect.top, 1));
        gtk_window_move(GTK_WINDOW(toplevel), rect.left, rect.top);
        gtk_container_add(GTK_CONTAINER(toplevel), layout);
        g_signal_connect(toplevel, "delete-event", G_CALLBACK(OnDeleteEvent), hWnd);
    }
    m_windows[hWnd] = NativeWindow{layout, toplevel, false};
}

void GtkSurface::Embed(HWND hWnd, GtkWidget* layout) {
    // No size request, and all the room a box gives: the container's allocation is the
    // window's size, smaller or larger.
    gtk_widget_set_size_request(layout, -1, -1);
    gtk_widget_set_hexpand(layout, TRUE);
    gtk_widget_set_vexpand(layout, TRUE);
    // The slot is emptied before the layout is added, so the container is used for one window
    // only, even if adding it causes another to be created.
    gtk_container_add(std::exchange(m_embedInto, nullptr), layout);
    g_signal_connect(layout, "size-allocate", G_CALLBACK(OnEmbeddedSizeAllocate), hWnd);
    m_windows[hWnd] = NativeWindow{layout, nullptr, true};
}

void GtkSurface::Destroy(HWND hWnd) {
    auto it = m_windows.find(hWnd);
    if (it == m_windows.end()) {
        return;
    }
    // Handlers go first, so that tearing the widgets down cannot call back with a handle that is
    // being destroyed. Destroying a widget also destroys the layouts inside it, so a child's own
    // Destroy has to come before its parent's, while its entry still points to a live widget.
    g_signal_handlers_disconnect_by_data(it->second.layout, hWnd);
    if (it->second.toplevel != nullptr) {
        g_signal_handlers_disconnect_by_data(it->second.toplevel, hWnd);
        gtk_widget_destroy(it->second.toplevel);
    } else {
        gtk_widget_destroy(it->second.layout);
    }
    m_windows.erase(it);
}

void GtkSurface::Move(HWND hWnd, const RECT& rect) {
    auto it = m_windows.find(hWnd);
    if (it == m_windows.end()) {
        return;
    }
    if (it->second.embedded) {
        return; // it follows its container, never the other way round
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (it->second.toplevel != nullptr) {
        gtk_window_move(GTK_WINDOW(it->second.toplevel), rect.left, rect.top);
        // gtk_window_resize accepts only positive sizes, hence the lower bound.
        gtk_window_resize(GTK_WINDOW(it->second.toplevel), std::max(width, 1), std::max(height, 1));
    } else {
        GtkWidget* parent = gtk_widget_get_parent(it->second.layout);
        if (GTK_IS_LAYOUT(parent)) {
            gtk_layout_move(GTK_LAYOUT(parent), it->second.layout, rect.left, rect.top);
        }
    }
    // For a child this is what changes its size: gtk_layout_move sets only the position, and a
    // GtkLayout gives its children the size they request.
    gtk_widget_set_size_request(it->second.layout, width, height);
}

void GtkSurface::Show(HWND hWnd, bool visible) {
    auto it = m_windows.find(hWnd);
    if (it == m_windows.end()) {
        return;
    }
    if (visible) {
        // The layout is shown before its top-level window, so the window appears with its content
        // in place. Hiding then needs only the outer widget.
        gtk_widget_show(it->second.layout);
        if (it->second.toplevel != nullptr) {
            gtk_widget_show(it->second.toplevel);
        }
    } else {
        gtk_widget_hide(it->second.toplevel != nullptr ? it->second.toplevel : it->second.layout);
    }
}

void GtkSurface::Focus(HWND hWnd) {
    auto it = m_windows.find(hWnd);
    if (it == m_windows.end()) {
        return;
    }
    // A GtkLayout does not take the focus by default, and the grab would have no effect without
    // this.
    gtk_widget_set_can_focus(it->second.layout, TRUE);
    gtk_widget_grab_focus(it->second.layout);
}

void GtkSurface::Invalidate(HWND hWnd) {
    auto it = m_windows.find(hWnd);
    if (it != m_windows.end()) {
        // This only marks the area; the painting comes later from the loop, through OnDraw.
        gtk_widget_queue_draw(it->second.layout);
    }
}

void GtkSurface::Fill(void* target, const RECT& rect, COLORREF color) {
    auto* cr = static_cast<cairo_t*>(target);
    cairo_save(cr);
    SetSourceColor(cr, color);
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

void GtkSurface::DrawEllipse(void* target, const RECT& rect, COLORREF pen, COLORREF fill) {
    auto* cr = static_cast<cairo_t*>(target);
    // The outline runs along the middle of the outermost pixels inside the rectangle; a
    // rectangle one pixel across still gets a path cairo can scale.
    const double width = std::max(rect.right - rect.left - 1.0, 0.5);
    // A rectangle from 0 to 10 gives 9 here: the centre is 0.5 + 4.5 = 5, the path runs from 0.5
    // to 9.5, and the one pixel pen covers exactly 0 to 10.
    const double height = std::max(rect.bottom - rect.top - 1.0, 0.5);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, rect.left + 0.5 + width / 2, rect.top + 0.5 + height / 2);
    cairo_scale(cr, width / 2, height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
    cairo_restore(cr); // the pen is one pixel wide whatever the ellipse's shape
    SetSourceColor(cr, fill);
    // The path is kept for the stroke, which is drawn second so that the outline lies over the
    // fill.
    cairo_fill_preserve(cr);
    SetSourceColor(cr, pen);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void GtkSurface::DrawBitmap(void* target, const PaintedBitmap& bitmap) {
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return;
    }
    // Cairo requires a flush before its pixels are written directly, and mark_dirty afterwards so
    // that it does not use stale content.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const COLORREF* pixel = bitmap.pixels.data();
    for (LONG y = 0; y < bitmap.height; ++y) {
        // The stride is in bytes and may be larger than a row of pixels, so each row's start is
        // computed from it. The source has no such padding: its pointer simply runs on and needs
        // width times height entries.
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        // The red and blue bytes change places and green stays: 0x00112233 becomes 0x00332211.
        for (LONG x = 0; x < bitmap.width; ++x, ++pixel) {
            // COLORREF is 0x00BBGGRR; cairo's RGB24 is 0x00RRGGBB in native order.
            row[x] = ((*pixel & 0xFF) << 16) | (*pixel & 0xFF00) | ((*pixel >> 16) & 0xFF);
        }
    }
    cairo_surface_mark_dirty(image);

    const RECT& d = bitmap.dest;
    auto* cr = static_cast<cairo_t*>(target);
    cairo_save(cr);
    cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
    // The paint below covers the whole clip, and the padded pattern has no end, so without this
    // clip it would spill past the destination.
    cairo_clip(cr);
    cairo_translate(cr, d.left, d.top);
    // A bitmap 16 pixels wide drawn into 32 is scaled by 2; the two axes are independent, so
    // proportions may change.
    cairo_scale(cr, static_cast<double>(d.right - d.left) / bitmap.width,
                static_cast<double>(d.bottom - d.top) / bitmap.height);
    cairo_set_source_surface(cr, image, 0, 0);
    // Edge pixels stretch to the rectangle's border instead of fading into it.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

void GtkSurface::MessagePosted() {
    // The exchange lets only the first of several posts add an idle source, from whichever thread
    // it comes; the others share that drain.
    if (!m_drainScheduled.exchange(true)) {
        g_idle_add(&GtkSurface::DrainIdle, this);
    }
}

int GtkSurface::DrainIdle(void* self) {
    // Cleared before draining: a message posted during the drain then schedules another. Clearing
    // it afterwards could wipe out that request and leave the message waiting.
    static_cast<GtkSurface*>(self)->m_drainScheduled = false;
    DrainPostedMessages();
    return G_SOURCE_REMOVE;
}

bool GtkSurface::RunPendingEvents() {
    bool ran = false;
    // Each call runs what is ready without blocking, and the loop ends when nothing is left.
    while (g_main_context_iteration(nullptr, FALSE)) {
        ran = true;
    }
    return ran;
}

bool GtkSurface::WaitForEvent() {
    // This may block until a source is ready. A post from another thread ends the wait, because
    // its idle source joins this same default context.
    g_main_context_iteration(nullptr, TRUE);
    return true;
}

void GtkSurface::StartTimer(std::uint64_t serial, UINT interval) {
    m_timers.Start(serial, interval);
}

void GtkSurface::StopTimer(std::uint64_t serial) {
    m_timers.Stop(serial);
}

GtkWidget* GtkSurface::WidgetOf(HWND hWnd) const {
    auto it = m_windows.find(hWnd);
    return it != m_windows.end() ? it->second.layout : nullptr;
}

GtkWidget* GtkSurface::FirstToplevel() const {
    // Handles grow, so the map's order is the order of creation.
    for (const auto& [hWnd, native] : m_windows) {
        if (native.toplevel != nullptr) {
            return native.toplevel;
        }
        if (native.embedded) {
            GtkWidget* host = gtk_widget_get_toplevel(native.layout);
            // For a layout not yet inside a window, GTK returns the topmost widget it has, which
            // need not be a window. The search then goes on to later entries.
            if (gtk_widget_is_toplevel(host)) {
                return host;
            }
        }
    }
    return nullptr;
}

GtkSurface* CurrentGtkSurface() {
    // The cast also gives null when there is no surface at all, so callers need one test only.
    return dynamic_cast<GtkSurface*>(CurrentSurface());
}

} // namespace kov::detail
