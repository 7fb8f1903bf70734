// The floor for kovhost's start: a bare WebKitGTK program that opens a window, loads one page
// and ends once the page has painted, judged as kovhost judges it (the shades of text in the
// view), saving the window as PNG as kovhost's screenshot does.
//   bare_webkit PAGE.htm OUT.png
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <set>

namespace {

// A view still blank has only a few flat colours, while the smoothed edges of drawn text add many
// shades between ink and background.
constexpr std::size_t kPaintedColours = 8;

struct Bench {
    GtkWidget* window;
    const char* out;
    int status = 1;
};

// Counts distinct colours, leaving alpha out, and stops at the eighth, so only a picture with
// fewer is scanned to its end. Rows are found through the stride because they may be padded. A
// pixel of 255, 128, 0 is packed as 0xFF8000.
bool LooksPainted(GdkPixbuf* picture) {
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
            if (colours.size() >= kPaintedColours) {
                return true;
            }
        }
    }
    return false;
}

// Runs as a repeating timer: G_SOURCE_CONTINUE asks for another try, and the picture of a failed
// try is released first.
gboolean CaptureWhenPainted(gpointer data) {
    auto* bench = static_cast<Bench*>(data);
    GdkWindow* native = gtk_widget_get_window(bench->window);
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(native, 0, 0, gdk_window_get_width(native),
                                                    gdk_window_get_height(native));
    if (picture == nullptr || !LooksPainted(picture)) {
        if (picture != nullptr) {
            g_object_unref(picture);
        }
        return G_SOURCE_CONTINUE;
    }
    bench->status = gdk_pixbuf_save(picture, bench->out, "png", nullptr, nullptr) ? 0 : 1;
    g_object_unref(picture);
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

// A finished load does not mean that the pixels are drawn, so the window is polled from here on.
// The 20 ms step is also the grain of the measured time.
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) {
        g_timeout_add(20, &CaptureWhenPainted, data);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The count is tested before GTK can take its own options out of argv. gtk_init_check returns
    // false without a display, where gtk_init would end the program.
    if (argc != 3 || !gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "usage: bare_webkit PAGE.htm OUT.png (with a display)\n");
        return 2;
    }
    Bench bench{gtk_window_new(GTK_WINDOW_TOPLEVEL), argv[2]};
    gtk_window_set_default_size(GTK_WINDOW(bench.window), 800, 600);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(bench.window), view);
    // Connected before the load starts, so no event is missed. The handlers may keep a pointer to
    // this local because gtk_main returns before it goes out of scope.
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &bench);
    gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
    gtk_widget_show_all(bench.window);
    gtk_main();
    return bench.status;
}
