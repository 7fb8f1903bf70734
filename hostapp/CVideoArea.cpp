/*
 * Shows mpv's picture in a GTK drawing area laid over another widget. mpv announces a change on a
 * thread of its own; that becomes one idle callback on the main loop, which queues a redraw, and
 * the draw handler has mpv render in software into a buffer that cairo paints. Until AttachPlayer
 * succeeds, and again after DetachPlayer, the area paints black. DetachPlayer must run before the
 * mpv handle is destroyed, because libmpv requires its render context to be freed first. Show and
 * Hide handle placement and full screen independently of the player.
 */
#include "CVideoArea.h"

#include "CMpvLibrary.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>

namespace {

// mpv renders fastest into lines that start on 64-byte boundaries.
constexpr std::size_t kLineAlignment = 64;

// cairo's RGB24 pixel is a 32-bit word with the unused byte on top, so its bytes in memory run
// blue, green, red, unused on a little-endian machine.
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
constexpr char kMpvPixelFormat[] = "bgr0";
#else
constexpr char kMpvPixelFormat[] = "0rgb";
#endif

} // namespace

CVideoArea::CVideoArea(GtkWidget* overlay)
    : m_overlay(GTK_WIDGET(g_object_ref(overlay))), m_area(gtk_drawing_area_new()),
      m_pixels(nullptr, &std::free) {
    // A new widget has a floating reference; sinking it makes this object an owner, so the area
    // stays valid even after the overlay lets go of it.
    g_object_ref_sink(m_area);
    // Keeps a gtk_widget_show_all on the window from revealing the area before Show does.
    gtk_widget_set_no_show_all(m_area, TRUE);
    g_signal_connect(m_area, "draw", G_CALLBACK(&CVideoArea::OnDraw), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_area);
}

CVideoArea::~CVideoArea() {
    // The player goes first, so that no mpv thread can call back into an object being torn down.
    // Hide still needs both widgets, so the references are dropped last.
    DetachPlayer();
    Hide();
    g_signal_handlers_disconnect_by_data(m_area, this);
    // The area may already have left the overlay, for instance when the window was destroyed
    // earlier; removing it again would be an error in GTK.
    if (gtk_widget_get_parent(m_area) == m_overlay) {
        gtk_container_remove(GTK_CONTAINER(m_overlay), m_area);
    }
    FreeFrame();
    g_object_unref(m_area);
    g_object_unref(m_overlay);
}

// Does nothing if a player is already attached. Only the address of the library is kept, so it
// must outlive the attachment. After a failure m_render is null again and a later call can retry.
bool CVideoArea::AttachPlayer(const CMpvLibrary& library, mpv_handle* mpv) {
    if (m_render != nullptr) {
        return true;
    }
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (library.render_context_create(&m_render, mpv, params) < 0) {
        m_render = nullptr;
        return false;
    }
    m_library = &library;
    m_library->render_context_set_update_callback(m_render, &CVideoArea::OnRenderUpdate, this);
    return true;
}

void CVideoArea::DetachPlayer() {
    if (m_render == nullptr) {
        return;
    }
    // Once the callback is cleared mpv calls it no more; at most the one update already asked
    // of the main loop is left to take back.
    m_library->render_context_set_update_callback(m_render, nullptr, nullptr);
    // A queued idle callback holds a bare pointer to this object and would run on freed memory if
    // it stayed behind after destruction.
    if (m_updatePending.exchange(false)) {
        g_idle_remove_by_data(this);
    }
    m_library->render_context_free(m_render);
    m_render = nullptr;
    m_library = nullptr;
    // With m_render now null, this redraw replaces the last picture with black.
    gtk_widget_queue_draw(m_area);
}

// Called on one of mpv's threads, where no mpv call may be made: the main loop asks mpv what
// changed.
void CVideoArea::OnRenderUpdate(void* self) {
    auto* area = static_cast<CVideoArea*>(self);
    // Only the update that turns the flag from false to true queues a callback; those arriving
    // while it is pending are covered by it.
    if (!area->m_updatePending.exchange(true)) {
        g_idle_add(&CVideoArea::OnRenderUpdateInMainLoop, self);
    }
}

int CVideoArea::OnRenderUpdateInMainLoop(void* self) {
    auto* area = static_cast<CVideoArea*>(self);
    // Cleared before mpv is asked, so an update that arrives during the query queues another round
    // instead of being lost.
    area->m_updatePending = false;
    if (area->m_render != nullptr &&
        (area->m_library->render_context_update(area->m_render) & MPV_RENDER_UPDATE_FRAME) != 0) {
        gtk_widget_queue_draw(area->m_area);
    }
    return G_SOURCE_REMOVE;
}

int CVideoArea::OnDraw(GtkWidget* /*widget*/, cairo_t* cr, void* self) {
    static_cast<CVideoArea*>(self)->Draw(cr);
    return TRUE;
}

void CVideoArea::Draw(cairo_t* cr) {
    // GTK sizes are in logical units: an area of 640 by 360 at scale 2 is rendered as 1280 by 720
    // pixels.
    const int scale = gtk_widget_get_scale_factor(m_area);
    const int width = gtk_widget_get_allocated_width(m_area) * scale;
    const int height = gtk_widget_get_allocated_height(m_area) * scale;
    if (m_render == nullptr || !MakeFrame(width, height)) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        return;
    }
    int size[2] = {width, height};
    // The render parameters take non-const pointers, so the constant is copied; the locals must
    // live until the render call returns.
    char format[sizeof kMpvPixelFormat];
    std::copy(std::begin(kMpvPixelFormat), std::end(kMpvPixelFormat), format);
    std::size_t stride = m_stride;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, m_pixels.get()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    // mpv writes to the pixels behind cairo's back: the flush completes cairo's pending work on
    // them, and marking the surface dirty afterwards makes it read them anew.
    cairo_surface_flush(m_frame);
    m_library->render_context_render(m_render, params);
    cairo_surface_mark_dirty(m_frame);
    cairo_set_source_surface(cr, m_frame, 0, 0);
    cairo_paint(cr);
}

// The buffer for a picture of the area's size in device pixels, made again when the size
// changes.
bool CVideoArea::MakeFrame(int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (m_frame != nullptr && width == m_frameWidth && height == m_frameHeight) {
        return true;
    }
    // Resets the stored size too, so if an allocation below fails the next draw tries again.
    FreeFrame();
    const std::size_t line = static_cast<std::size_t>(width) * 4;
    // Rounds up to a multiple of 64: a width of 854 needs 3416 bytes and gets 3456. This also
    // makes the total size a multiple of the alignment, as std::aligned_alloc requires.
    const std::size_t stride = (line + kLineAlignment - 1) / kLineAlignment * kLineAlignment;
    m_pixels.reset(static_cast<unsigned char*>(
        std::aligned_alloc(kLineAlignment, stride * static_cast<std::size_t>(height))));
    if (!m_pixels) {
        return false;
    }
    m_frame = cairo_image_surface_create_for_data(m_pixels.get(), CAIRO_FORMAT_RGB24, width, height,
                                                  static_cast<int>(stride));
    // On failure cairo returns a surface in an error state, not null, so the status has to be
    // checked.
    if (cairo_surface_status(m_frame) != CAIRO_STATUS_SUCCESS) {
        FreeFrame();
        return false;
    }
    // Lets cairo treat the device pixels as logical units, so the picture fills the area exactly
    // instead of appearing enlarged by the scale.
    const int scale = gtk_widget_get_scale_factor(m_area);
    cairo_surface_set_device_scale(m_frame, scale, scale);
    m_stride = stride;
    m_frameWidth = width;
    m_frameHeight = height;
    return true;
}

void CVideoArea::FreeFrame() {
    if (m_frame != nullptr) {
        // The surface goes before the pixels, because it uses that memory without owning it.
        cairo_surface_destroy(m_frame);
        m_frame = nullptr;
    }
    m_pixels.reset();
    m_stride = 0;
    m_frameWidth = 0;
    m_frameHeight = 0;
}

// Compares with the monitor the window is on, or the primary one while there is no window yet, or
// else the first. On a 1920 by 1080 monitor at 0,0, a placement of that size covers it; one pixel
// less in width does not.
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
        // Clears the margins and size request that an earlier, smaller placement may have left.
        gtk_widget_set_halign(m_area, GTK_ALIGN_FILL);
        gtk_widget_set_valign(m_area, GTK_ALIGN_FILL);
        gtk_widget_set_margin_start(m_area, 0);
        gtk_widget_set_margin_top(m_area, 0);
        gtk_widget_set_size_request(m_area, -1, -1);
        GtkWidget* top = gtk_widget_get_toplevel(m_overlay);
        // The flag prevents a second request on repeated calls and tells Hide that there is a full
        // screen to undo.
        if (GTK_IS_WINDOW(top) && !m_fullScreen) {
            gtk_window_fullscreen(GTK_WINDOW(top));
            m_fullScreen = true;
        }
    } else {
        // The placement is on the screen; the area is placed in the window at the same offset
        // from the window's corner, which is where a host that fills the screen would show it.
        gtk_widget_set_halign(m_area, GTK_ALIGN_START);
        gtk_widget_set_valign(m_area, GTK_ALIGN_START);
        // GTK margins cannot be negative, so a placement starting left of or above the corner is
        // moved to it; the size is kept to at least one pixel.
        gtk_widget_set_margin_start(m_area, std::max(placement.left, 0));
        gtk_widget_set_margin_top(m_area, std::max(placement.top, 0));
        gtk_widget_set_size_request(m_area, std::max(placement.width, 1),
                                    std::max(placement.height, 1));
    }
    gtk_widget_show(m_area);
}

// Can be called when nothing is shown, as the destructor does; the window leaves full screen only
// if Show asked for it.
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
    // This is the widget's own flag, so it can be true while the window around it is hidden.
    return gtk_widget_get_visible(m_area) != FALSE;
}
