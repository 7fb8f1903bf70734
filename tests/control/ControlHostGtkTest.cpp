// KOVDVD2.OCX in a host on the GTK backend: the host's window is a real top-level GTK window,
// the channel is opened in it through CoCreateInstance and IChannel, and the demo page shows
// inside it in the web view, and the host's window shows the watch while the channel is shown.
// Needs a display (Xvfb).
#include "ControlHost.h"
#include "platform/windows/GtkSurface.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <thread>

namespace kovtest {
namespace {

// Opens the control's channel in a real GTK window and checks what GTK and WebKit then hold: the
// web view's address, size and picture, and the host window's cursor. ControlHost does the
// registering, creating and opening, while the fixture here selects the GTK backend once for the
// suite and lays out an installation with the demo pages. Page loads and snapshots finish later,
// so RunUntil pumps messages until a condition holds or the time is up. It tests the condition
// first, so one that already holds returns true without pumping.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        kov::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void CollectWebViews(GtkWidget* widget, gpointer found) {
    // Tested before the container case because a web view is itself a GTK container, and the
    // search should stop at it.
    if (WEBKIT_IS_WEB_VIEW(widget)) {
        static_cast<std::vector<WebKitWebView*>*>(found)->push_back(WEBKIT_WEB_VIEW(widget));
    } else if (GTK_IS_CONTAINER(widget)) {
        // Calls this function again for each child, internal ones included, which is how any depth
        // is reached.
        gtk_container_forall(GTK_CONTAINER(widget), &CollectWebViews, found);
    }
}

// The web views inside a GTK window, at any depth.
std::vector<WebKitWebView*> WebViewsIn(GtkWidget* window) {
    std::vector<WebKitWebView*> found;
    gtk_container_forall(GTK_CONTAINER(window), &CollectWebViews, &found);
    // The pointers are borrowed: no reference is taken, so they are good only while the widgets
    // live.
    return found;
}

// What the web view shows, as WebKit renders it; null when no picture came within the time.
cairo_surface_t* Snapshot(WebKitWebView* view) {
    struct Result {
        bool done = false;
        cairo_surface_t* surface = nullptr;
    } result;
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* r = static_cast<Result*>(data);
            // The caller owns the surface. On an error it is null, but done is still set, so a
            // failed snapshot ends the wait at once.
            r->surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), async, nullptr);
            r->done = true;
        },
        &result);
    // The callback runs from the messages pumped here; without this wait the function would return
    // before any picture came.
    RunUntil([&] { return result.done; });
    return result.surface;
}

// Whether the picture holds more than one colour.
bool HasContent(cairo_surface_t* picture) {
    // The picture is painted onto an RGB24 image first, so the pixels read below have one known
    // layout of 32 bits each.
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(picture),
                                   cairo_image_surface_get_height(picture));
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo may still hold back drawing, so it has to be flushed before the memory is read
    // directly.
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const auto pixel = [&](int x, int y) {
        // Rows are stride bytes apart, which may be more than the pixels need. With a stride of
        // 2560, pixel (1, 2) is at byte 2 * 2560 + 4 = 5124. The mask drops the top byte, which
        // RGB24 leaves undefined.
        return reinterpret_cast<const std::uint32_t*>(data +
                                                      static_cast<std::ptrdiff_t>(y) * stride)[x] &
               0xFFFFFF;
    };
    bool varied = false;
    for (int y = 0; y < height && !varied; ++y) {
        for (int x = 0; x < width && !varied; ++x) {
            // Compared with the top left pixel, so a single different one is enough and ends both
            // loops. An empty picture gives false.
            varied = pixel(x, y) != pixel(0, 0);
        }
    }
    // Only the copy is destroyed, and only after its last pixel was read; the picture stays the
    // caller's.
    cairo_surface_destroy(image);
    return varied;
}

class ControlHostGtkTest : public ControlHost {
protected:
    static void SetUpTestSuite() {
        // The backend is chosen once, before any test makes a window. A failure is remembered, so
        // each test is skipped instead of failing.
        if (!kov::SelectWindowBackend(kov::WindowBackend::Gtk)) {
            displayMissing = true;
        }
    }
    void SetUp() override {
        if (displayMissing) {
            GTEST_SKIP() << "no display for the GTK backend";
        }
        ControlHost::SetUp();
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, and then the base class has set nothing up to
        // take down.
        if (displayMissing) {
            return;
        }
        ControlHost::TearDown();
        // The condition is never true, so this always pumps for about 100 ms, giving GTK time to
        // finish closing the windows before the next test.
        RunUntil([] { return false; }, 100);
    }

    // An installation of the English library and the demo pages, where the set's "{i}" points.
    std::string DemoInstallation() {
        const std::string dos = InstallationWith({"kovlanen.dll"});
        // Goes into the install folder that InstallationWith has just made. Copying over existing
        // pages would throw, so call this once for each prefix.
        std::filesystem::copy(KOV_DEMO_INSTALL_DIR "/html", prefix.Scratch() + "/install/html",
                              std::filesystem::copy_options::recursive);
        return dos + "\\";
    }

    static bool displayMissing;
};

bool ControlHostGtkTest::displayMissing = false;

TEST_F(ControlHostGtkTest, TheChannelsPageShowsInsideTheHostsGtkWindow) {
    SetMainValue("Installed Path", DemoInstallation());
    CreateControl();
    CreateHostWindow();
    // The host handle's widget may lie inside the window, so the search goes up to the top-level
    // one.
    GtkWidget* hostWindow =
        gtk_widget_get_toplevel(kov::detail::CurrentGtkSurface()->WidgetOf(host.GetSafeHwnd()));
    ASSERT_TRUE(GTK_IS_WINDOW(hostWindow));

    ASSERT_EQ(Open(0, 0, 640, 480), S_OK);
    ASSERT_EQ(channel->ShowChannel(SW_SHOW), S_OK);
    const HWND pane = WebControlWindow();
    ASSERT_NE(pane, nullptr);
    // The address and the picture are checked below, so one load has to be complete first.
    ASSERT_TRUE(RunUntil([&] { return kov::WebControlCompletedLoads(pane) >= 1; }));

    const std::vector<WebKitWebView*> views = WebViewsIn(hostWindow);
    ASSERT_EQ(views.size(), 1u);
    WebKitWebView* view = views[0];
    EXPECT_TRUE(gtk_widget_is_drawable(GTK_WIDGET(view)));
    char page[PATH_MAX];
    // Gives the absolute path with symbolic links resolved, the form the view's address is
    // expected in. It also fails if the page was not copied.
    ASSERT_NE(realpath((prefix.Scratch() + "/install/html/crossing.htm").c_str(), page), nullptr);
    gchar* expected = g_filename_to_uri(page, nullptr, nullptr);
    EXPECT_STREQ(webkit_web_view_get_uri(view), expected);
    g_free(expected);
    GtkAllocation shown{};
    gtk_widget_get_allocation(GTK_WIDGET(view), &shown);
    // The view may be larger than the 640 by 480 asked for, but not smaller.
    EXPECT_GE(shown.width, 640);
    EXPECT_GE(shown.height, 480);

    cairo_surface_t* picture = Snapshot(view);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(HasContent(picture)) << "the page painted something";
    cairo_surface_destroy(picture);

    EXPECT_EQ(channel->CloseChannel(), S_FALSE);
    // Closing must take the web view out of the host's window, so view is not to be used after
    // this.
    EXPECT_TRUE(WebViewsIn(hostWindow).empty());
}

// The cursor of a GDK window as a GDK cursor type; GDK_BLANK_CURSOR stands for none set (the
// window's default arrow).
GdkCursorType CursorTypeOf(GdkWindow* window) {
    GdkCursor* cursor = gdk_window_get_cursor(window);
    return cursor != nullptr ? gdk_cursor_get_cursor_type(cursor) : GDK_BLANK_CURSOR;
}

TEST_F(ControlHostGtkTest, TheHostsWindowShowsTheWatchWhileTheChannelIsShown) {
    SetMainValue("Installed Path", DemoInstallation());
    CreateControl();
    CreateHostWindow();
    GtkWidget* hostWindow =
        gtk_widget_get_toplevel(kov::detail::CurrentGtkSurface()->WidgetOf(host.GetSafeHwnd()));
    ASSERT_TRUE(GTK_IS_WINDOW(hostWindow));
    GdkWindow* hostGdkWindow = gtk_widget_get_window(hostWindow);
    ASSERT_NE(hostGdkWindow, nullptr);

    struct Case {
        const char* name;
        GdkCursorType hostsOwn; // GDK_BLANK_CURSOR: the host set none
    };
    const Case cases[] = {
        {"the default arrow", GDK_BLANK_CURSOR},
        {"a cursor the host set", GDK_HAND2},
    };
    for (const Case& c : cases) {
        // Stays null for the default arrow, and setting a null cursor clears the window's own.
        GdkCursor* own = c.hostsOwn != GDK_BLANK_CURSOR
                             ? gdk_cursor_new_for_display(gdk_display_get_default(), c.hostsOwn)
                             : nullptr;
        gdk_window_set_cursor(hostGdkWindow, own);
        ASSERT_EQ(Open(0, 0, 320, 240), S_OK) << c.name;
        GtkWidget* channelWidget = kov::detail::CurrentGtkSurface()->WidgetOf(ChannelWindow());
        ASSERT_NE(channelWidget, nullptr) << c.name;

        // The host's cursor at the moment the channel's widget is shown.
        struct Seen {
            GdkWindow* window;
            bool shown = false;
            GdkCursorType cursor = GDK_BLANK_CURSOR;
        } seen{hostGdkWindow};
        // GTK emits "show" while ShowChannel is still running, the one moment the watch can be
        // seen; after the call the old cursor is already back. The handler therefore has to be
        // connected first.
        const gulong handler =
            g_signal_connect(channelWidget, "show", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                                 auto* s = static_cast<Seen*>(data);
                                 s->shown = true;
                                 s->cursor = CursorTypeOf(s->window);
                             }),
                             &seen);
        EXPECT_EQ(channel->ShowChannel(SW_SHOW), S_OK) << c.name;
        // The handler writes to seen, a local of this round, so it is removed before seen goes out
        // of scope.
        g_signal_handler_disconnect(channelWidget, handler);

        EXPECT_TRUE(seen.shown) << c.name;
        EXPECT_EQ(seen.cursor, GDK_WATCH) << c.name;
        // The cursor from before must return: GDK_HAND2 in the second case, and none set, read as
        // GDK_BLANK_CURSOR, in the first.
        EXPECT_EQ(CursorTypeOf(hostGdkWindow), c.hostsOwn) << c.name << ": given back";
        EXPECT_EQ(channel->CloseChannel(), S_FALSE) << c.name;
        // Leaves the window without a cursor of its own, so the next case starts clean.
        gdk_window_set_cursor(hostGdkWindow, nullptr);
        // The window keeps its own reference, so this gives up just the one from
        // gdk_cursor_new_for_display. The first case has none to give up.
        if (own != nullptr) {
            g_object_unref(own);
        }
    }
}

} // namespace
} // namespace kovtest
