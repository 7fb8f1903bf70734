/*
 * Builds the host's window and links it to the rest of the host in both directions. Messages of
 * the platform window reach AreaProc and leave through the handlers, while banners, internet
 * channels and screenshots come in as calls that work on the GTK widgets. Create has to succeed
 * before Show, which uses the platform window made there. Without GTK m_window stays null, and the
 * banner, info bar and screenshot methods test it before they touch a widget.
 */
#include "CHostWindow.h"
#include "Cp1252Text.h"

#include "kov/kovhostwindow.h"
#include "wingdi.h"
#include "winuser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

constexpr char kAreaClass[] = "KovHostChannelArea";

// The user data is the address of m_handlers, as BuildGtkWindow connects it, not of the
// CHostWindow; cast and connection must change together.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* handlers = static_cast<CHostWindow::Handlers*>(self);
    if (handlers->closeRequested) {
        handlers->closeRequested();
    }
    return TRUE; // the host ends and destroys the window itself
}

// A page that has painted shows text, and text is drawn with many shades; an area that is still
// blank, or only partly laid out, shows one or two colours (the engine's white, the window's
// background).
constexpr std::size_t kPaintedColours = 8;

// Whether the rectangle of the picture holds as many colours as a painted page does.
bool LooksPainted(GdkPixbuf* picture, const GtkAllocation& area) {
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    // The area is clipped to the picture on all sides, so one that lies wholly outside leaves the
    // loops empty and counts as not painted.
    const int right = std::min(area.x + area.width, gdk_pixbuf_get_width(picture));
    const int bottom = std::min(area.y + area.height, gdk_pixbuf_get_height(picture));
    std::set<std::uint32_t> colours;
    for (int y = std::max(area.y, 0); y < bottom; ++y) {
        for (int x = std::max(area.x, 0); x < right; ++x) {
            // Rows may be padded, so the row offset comes from the stride, not from width times
            // channels: with stride 2400 and 3 channels, x=10, y=2 is byte 4830.
            const guchar* p = pixels + y * stride + x * channels;
            colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
            // A painted page ends the scan at its eighth colour; only a plain area is read to the
            // last pixel.
            if (colours.size() >= kPaintedColours) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

CHostWindow::CHostWindow(Handlers handlers) : m_handlers(std::move(handlers)) {}

// The platform window goes first because on GTK it sits inside the overlay, which dies with
// m_window. Messages sent while it is destroyed can still use m_handlers, since members outlive
// the destructor's body.
CHostWindow::~CHostWindow() {
    if (m_area != nullptr && IsWindow(m_area)) {
        DestroyWindow(m_area);
    }
    if (m_window != nullptr) {
        gtk_widget_destroy(m_window);
    }
}

LRESULT CHostWindow::AreaProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Ties the window to the object that Create passed as its last argument. Messages that
        // come before this find null and get the default treatment.
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    auto* self = reinterpret_cast<CHostWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_SIZE:
        // The new size is packed in lParam, width in the low word and height in the high one:
        // 0x02580320 is 800 by 600. An unset handler is skipped, because calling an empty
        // std::function throws.
        if (self->m_handlers.resized) {
            self->m_handlers.resized(LOWORD(static_cast<DWORD_PTR>(lParam)),
                                     HIWORD(static_cast<DWORD_PTR>(lParam)));
        }
        return 0;
    case WM_DEVICECHANGE:
        if (self->m_handlers.deviceChanged) {
            self->m_handlers.deviceChanged(wParam, lParam);
        }
        return TRUE;
    // The default procedure would destroy the window here; answering 0 instead keeps m_area valid
    // until the host ends it.
    case WM_CLOSE:
        if (self->m_handlers.closeRequested) {
            self->m_handlers.closeRequested();
        }
        return 0;
    default:
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

bool CHostWindow::Create(bool gtk, int width, int height, std::string* error) {
    WNDCLASSA existing;
    // A window class is registered once per process and outlives the window, so a second
    // CHostWindow finds it here and must not register it again.
    if (!GetClassInfoA(nullptr, kAreaClass, &existing)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &CHostWindow::AreaProc;
        wc.lpszClassName = kAreaClass;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        if (RegisterClassA(&wc) == 0) {
            *error = "cannot register the host's window class";
            return false;
        }
    }
    if (gtk) {
        // The overlay has to exist before the platform window can be put into it. If that fails,
        // the GTK window stays in m_window for the destructor to release.
        BuildGtkWindow(width, height);
        m_area = kov::CreateHostWindow(GTK_CONTAINER(m_overlay), kAreaClass, width, height, this);
    } else {
        m_area = CreateWindowExA(0, kAreaClass, "kovhost", 0, 0, 0, width, height, nullptr, nullptr,
                                 nullptr, this);
    }
    if (m_area == nullptr) {
        *error = "the platform did not make the host's window";
        return false;
    }
    return true;
}

void CHostWindow::BuildGtkWindow(int width, int height) {
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(m_window), width, height);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), &m_handlers);

    GtkWidget* header = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
    GtkWidget* title = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    m_bannerImage = gtk_image_new();
    m_bannerLabel = gtk_label_new("kovhost");
    gtk_box_pack_start(GTK_BOX(title), m_bannerImage, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(title), m_bannerLabel, FALSE, FALSE, 0);
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(header), title);
    gtk_window_set_titlebar(GTK_WINDOW(m_window), header);

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    m_infoBar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(m_infoBar), GTK_MESSAGE_INFO);
    gtk_info_bar_set_show_close_button(GTK_INFO_BAR(m_infoBar), TRUE);
    // The close button only emits "response". The signal's first argument is the info bar itself,
    // so gtk_widget_hide can serve as the handler, and the bar can be shown again later.
    g_signal_connect(m_infoBar, "response", G_CALLBACK(gtk_widget_hide), nullptr);
    m_infoLabel = gtk_label_new("");
    gtk_label_set_selectable(GTK_LABEL(m_infoLabel), TRUE);
    gtk_label_set_line_wrap(GTK_LABEL(m_infoLabel), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(m_infoBar))),
                      m_infoLabel);
    gtk_box_pack_start(GTK_BOX(content), m_infoBar, FALSE, FALSE, 0);
    m_overlay = gtk_overlay_new();
    gtk_widget_set_hexpand(m_overlay, TRUE);
    gtk_widget_set_vexpand(m_overlay, TRUE);
    gtk_box_pack_start(GTK_BOX(content), m_overlay, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), content);
}

void CHostWindow::Show() {
    if (m_window != nullptr) {
        // What the channel told before the window showed stays as it was.
        const bool picture =
            gtk_image_get_storage_type(GTK_IMAGE(m_bannerImage)) != GTK_IMAGE_EMPTY;
        // This is the bar's own flag, already true after ShowInternetChannel even while the window
        // is hidden. It must be read before gtk_widget_show_all, which sets it on every child.
        const bool info = gtk_widget_get_visible(m_infoBar);
        gtk_widget_show_all(m_window);
        gtk_widget_set_visible(m_infoBar, info);
        gtk_widget_set_visible(m_bannerImage, picture);
        gtk_widget_set_visible(m_bannerLabel, !picture);
    }
    ShowWindow(m_area, SW_SHOW);
}

DWORD CHostWindow::ChannelAreaHandle() const {
    // The handle is cut to 32 bits, so it must be a value that fits a DWORD.
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_area));
}

void CHostWindow::ShowBanner(const CBanner& banner) {
    if (m_window == nullptr) {
        return;
    }
    if (banner.Picture() != nullptr) {
        // The image takes its own reference to the picture, so the banner need not outlive this
        // call.
        gtk_image_set_from_pixbuf(GTK_IMAGE(m_bannerImage), banner.Picture());
        gtk_widget_show(m_bannerImage);
        gtk_widget_hide(m_bannerLabel);
    } else {
        gtk_label_set_text(GTK_LABEL(m_bannerLabel), Cp1252ToUtf8(banner.Text()).c_str());
        gtk_widget_show(m_bannerLabel);
        gtk_widget_hide(m_bannerImage);
    }
}

void CHostWindow::ClearBanner() {
    if (m_window == nullptr) {
        return;
    }
    // Emptying the image matters beyond hiding it: Show looks at the storage type to choose
    // between picture and label.
    gtk_image_clear(GTK_IMAGE(m_bannerImage));
    gtk_widget_hide(m_bannerImage);
    gtk_label_set_text(GTK_LABEL(m_bannerLabel), "");
    gtk_widget_show(m_bannerLabel);
}

void CHostWindow::ShowInternetChannel(const CInetAddress& address) {
    if (m_window == nullptr) {
        return;
    }
    // Keeps a missing parameter apart from an empty one: "?DISCID=HL0001&USERID=" reads "Disc:
    // HL0001 · User: empty · Maker: not in the address".
    const auto shown = [](const char* name, const std::optional<std::string>& value) {
        return std::string(name) + ": " +
               (!value           ? "not in the address"
                : value->empty() ? "empty"
                                 : Cp1252ToUtf8(*value));
    };
    const std::string text = "Internet channel " + Cp1252ToUtf8(address.Address()) + "\n" +
                             shown("Disc", address.DiscId()) + " · " +
                             shown("User", address.UserId()) + " · " +
                             shown("Maker", address.MakerId());
    // Set as plain text, not markup, so "&" and "<" in an address appear as they are.
    gtk_label_set_text(GTK_LABEL(m_infoLabel), text.c_str());
    gtk_widget_show(m_infoBar);
}

bool CHostWindow::SaveScreenshot(const std::string& file, int timeoutMs, std::string* problem) {
    if (m_window == nullptr) {
        *problem = "screenshots need the GTK backend (a display)";
        return false;
    }
    // GLib's clock counts microseconds, so 1500 ms becomes 1500000; the product is made in 64 bits
    // so that long waits do not overflow an int.
    const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
    GdkPixbuf* picture = nullptr;
    for (;;) {
        // Painting happens in the main loop, which this method holds up, so pending events are run
        // here without blocking. Handlers may therefore be called during a screenshot.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        GdkWindow* native = gtk_widget_get_window(m_window);
        if (native != nullptr && gtk_widget_get_mapped(m_window)) {
            // Each round takes a new picture, so the one from the round before is released first.
            if (picture != nullptr) {
                g_object_unref(picture);
            }
            picture = gdk_pixbuf_get_from_window(native, 0, 0, gdk_window_get_width(native),
                                                 gdk_window_get_height(native));
            GtkAllocation area;
            gtk_widget_get_allocation(m_overlay, &area);
            gint x = 0;
            gint y = 0;
            // The picture is measured from the window's corner, so the overlay's corner is
            // converted to that; below a header bar 46 pixels high, y becomes 46.
            gtk_widget_translate_coordinates(m_overlay, m_window, 0, 0, &x, &y);
            area.x = x;
            area.y = y;
            if (picture != nullptr && LooksPainted(picture, area)) {
                break;
            }
        }
        // Tested after the attempt, so even a timeout of 0 gets one picture.
        if (g_get_monotonic_time() >= deadline) {
            break; // saved as it is: a page may be plain
        }
        g_usleep(20000);
    }
    if (picture == nullptr) {
        *problem = "the window is not on screen";
        return false;
    }
    GError* failure = nullptr;
    const gboolean saved = gdk_pixbuf_save(picture, file.c_str(), "png", &failure, nullptr);
    // Released before the result is tested, so that success and failure both free it.
    g_object_unref(picture);
    if (!saved) {
        *problem = std::string("cannot write ") + file + ": " +
                   (failure != nullptr ? failure->message : "unknown error");
        g_clear_error(&failure);
        return false;
    }
    return true;
}
