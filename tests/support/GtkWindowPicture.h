// For tests of platform windows on the GTK backend (needs a display): running GTK's pending
// work, and a window as GTK draws it, read back pixel by pixel.
#pragma once

#include "platform/windows/GtkSurface.h"
#include "windef.h"

#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>

namespace kovtest {

// Lets GTK handle what is pending (mapping, sizing, drawing) for a number of loop rounds.
inline void IterateGtk(int rounds = 200) {
    for (int i = 0; i < rounds; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

// The window drawn by GTK onto white, read back as 0xRRGGBB.
class GtkWindowPicture {
public:
    GtkWindowPicture(HWND hWnd, int width, int height)
        : m_image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
        cairo_t* cr = cairo_create(m_image);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        gtk_widget_draw(kov::detail::CurrentGtkSurface()->WidgetOf(hWnd), cr);
        cairo_destroy(cr);
        cairo_surface_flush(m_image);
    }
    ~GtkWindowPicture() { cairo_surface_destroy(m_image); }
    GtkWindowPicture(const GtkWindowPicture&) = delete;
    GtkWindowPicture& operator=(const GtkWindowPicture&) = delete;

    std::uint32_t At(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(m_image) +
            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(m_image);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }

private:
    cairo_surface_t* m_image;
};

} // namespace kovtest
