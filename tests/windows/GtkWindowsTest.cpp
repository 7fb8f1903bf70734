// Windows and messages on the GTK backend: real widgets, the queue drained by the GLib loop, and
// painting through the window procedures. Needs a display (Xvfb).
#include "kov/kovhostwindow.h"
#include "kov/kovwindows.h"
#include "platform/windows/GtkSurface.h"
#include "winpaint.h"
#include "winuser.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The trace PostingProc leaves behind. File-wide because a window procedure has no other way to
// reach the test's data; tests clear it first.
std::vector<std::string> order;

// WM_USER posts a second message from inside its own handling. If posting called the procedure
// directly, "posted" would stand between "begin" and "end".
LRESULT PostingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        order.push_back("begin");
        PostMessageA(hWnd, WM_USER + 1, 0, 0);
        order.push_back("end");
        return 0;
    }
    if (message == WM_USER + 1) {
        order.push_back("posted");
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

std::vector<std::pair<int, int>> sizes;

LRESULT SizeProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        // WM_SIZE packs the client width into the low word of lParam and the height into the high
        // word: 320 by 240 arrives as 0x00F00140.
        sizes.emplace_back(LOWORD(static_cast<DWORD_PTR>(lParam)),
                           HIWORD(static_cast<DWORD_PTR>(lParam)));
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// lParam carries the address of the caller's vector through EnumWindows. Returning TRUE keeps the
// enumeration going; FALSE would stop it at the first window.
BOOL CollectTopLevel(HWND hWnd, LPARAM lParam) {
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

// Fills its own background, with the device context taken from wParam. The 1 says that the
// background is erased, and the message does not reach DefWindowProcA.
LRESULT BlueProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(hWnd, &client);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(reinterpret_cast<HDC>(wParam), &client, blue);
        DeleteObject(blue);
        return 1;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

void Iterate(int rounds = 50) {
    for (int i = 0; i < rounds; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

class GtkWindowsTest : public ::testing::Test {
protected:
    // One WNDCLASSA is reused for all four classes, so the order matters: the brush is set last,
    // which leaves the first three classes without a background and gives red only to KovGtkRed.
    static void SetUpTestSuite() {
        ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk));
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PostingProc;
        wc.lpszClassName = "KovGtkPosting";
        RegisterClassA(&wc);
        wc.lpfnWndProc = &BlueProc;
        wc.lpszClassName = "KovGtkBlue";
        RegisterClassA(&wc);
        static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        wc.lpfnWndProc = &SizeProc;
        wc.lpszClassName = "KovGtkSizes";
        RegisterClassA(&wc);
        wc.lpfnWndProc = &DefWindowProcA;
        wc.hbrBackground = red;
        wc.lpszClassName = "KovGtkRed";
        RegisterClassA(&wc);
    }
    void TearDown() override {
        // Null when a test made no window or has already destroyed its own and reset the member.
        DestroyWindow(top);
        Iterate();
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    // Null once the window is destroyed, which one of the tests uses to check that the widget is
    // forgotten.
    static GtkWidget* Widget(HWND hWnd) { return kov::detail::CurrentGtkSurface()->WidgetOf(hWnd); }
    HWND top = nullptr;
};

TEST_F(GtkWindowsTest, APostedMessageIsHandledByTheMainLoopAfterThePosterReturns) {
    order.clear();
    top = CreateWindowExA(0, "KovGtkPosting", nullptr, 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(top, nullptr);
    // SendMessageA calls the procedure directly and no loop runs before the first check, so the
    // posted message must still be waiting there.
    SendMessageA(top, WM_USER, 0, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "end"}));
    Iterate();
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "end", "posted"}));
}

TEST_F(GtkWindowsTest, ChildWindowsAreWidgetsAtTheirRectangleInTheirParent) {
    top = CreateWindowExA(0, "KovGtkRed", nullptr, 0, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                          nullptr);
    HWND child = CreateWindowExA(0, "KovGtkBlue", nullptr, WS_CHILD | WS_VISIBLE, 10, 20, 30, 40,
                                 top, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    GtkWidget* widget = Widget(child);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(gtk_widget_get_parent(widget), Widget(top));
    // The negative position puts the child partly outside its parent, and it must reach GTK as it
    // is, not clamped to 0.
    SetWindowPos(child, nullptr, -2, -2, 50, 60, SWP_NOZORDER);
    int x = 0;
    int y = 0;
    // The position is a property the container keeps for its child, while the size is the widget's
    // own size request; hence the two separate queries.
    gtk_container_child_get(GTK_CONTAINER(Widget(top)), widget, "x", &x, "y", &y, nullptr);
    int w = 0;
    int h = 0;
    gtk_widget_get_size_request(widget, &w, &h);
    EXPECT_EQ(x, -2);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 60);
    EXPECT_TRUE(gtk_widget_get_visible(widget));
    ShowWindow(child, SW_HIDE);
    EXPECT_FALSE(gtk_widget_get_visible(widget));
    DestroyWindow(child);
    EXPECT_EQ(Widget(child), nullptr);
}

TEST_F(GtkWindowsTest, DrawingGoesThroughEraseBackground) {
    top = CreateWindowExA(0, "KovGtkRed", nullptr, 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                          nullptr);
    HWND child = CreateWindowExA(0, "KovGtkBlue", nullptr, WS_CHILD | WS_VISIBLE, 50, 0, 50, 100,
                                 top, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    ShowWindow(top, SW_SHOW);
    // Painting needs the widgets mapped and given their sizes, so the loop gets more rounds here
    // than the default.
    Iterate(200);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1); // white where nothing is drawn
    cairo_paint(cr);
    // Draws the widget tree into an image in memory, so the result does not depend on what covers
    // the window on the display.
    gtk_widget_draw(Widget(top), cr);
    cairo_destroy(cr);
    // Pending drawing must reach the image before its bytes are read directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    auto pixel = [&](int px, int py) {
        // The stride counts bytes, so the row is added before the cast and the column after it, in
        // steps of 4 bytes. The mask drops the top byte, which CAIRO_FORMAT_RGB24 leaves unused.
        const auto* p = reinterpret_cast<const uint32_t*>(data + py * stride) + px;
        return *p & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(10, 50), 0xFF0000u); // the parent's class brush
    // The child covers columns 50 to 99. Red here would mean the child was not drawn over its
    // parent, and white that neither was.
    EXPECT_EQ(pixel(75, 50), 0x0000FFu); // the child's own background
    cairo_surface_destroy(image);
}

// Iterates the loop until the window has had WM_SIZE with that size, for at most two seconds.
bool SizedTo(int width, int height) {
    for (int i = 0; i < 200; ++i) {
        Iterate(10);
        // Only the latest size counts, since a resize may pass through other sizes first. The
        // pause of 10 ms in each of the 200 rounds makes up the two seconds.
        if (!sizes.empty() && sizes.back() == std::make_pair(width, height)) {
            return true;
        }
        g_usleep(10000);
    }
    return false;
}

TEST_F(GtkWindowsTest, AHostWindowLivesInTheHostsContainerAndFollowsItsSize) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 240);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    // Cleared before the creation because the WM_SIZE sent during it is checked below.
    sizes.clear();
    top = kov::CreateHostWindow(GTK_CONTAINER(box), "KovGtkSizes", 100, 50);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(gtk_widget_get_parent(Widget(top)), box);
    // For GTK the window sits inside the host's box, yet for the window functions it has no parent
    // and is listed as a top-level window.
    EXPECT_EQ(GetParent(top), nullptr);
    std::vector<HWND> topLevel;
    EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&topLevel));
    EXPECT_EQ(topLevel, std::vector<HWND>{top}) << "the drive watcher tells it of discs";
    // Exactly one WM_SIZE with the requested size arrives during creation, before GTK has laid out
    // anything.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{100, 50}})) << "its size until GTK's";
    HWND child = CreateWindowExA(0, "KovGtkBlue", nullptr, WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, top,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(gtk_widget_get_parent(Widget(child)), Widget(top));

    ShowWindow(top, SW_SHOW);
    // Only now is the host's window shown, so its default size reaches the box and, through it,
    // the host window as WM_SIZE.
    gtk_widget_show_all(window);
    EXPECT_TRUE(SizedTo(320, 240));
    gtk_window_resize(GTK_WINDOW(window), 200, 120);
    EXPECT_TRUE(SizedTo(200, 120)) << "it shrinks with its container";
    RECT rect{};
    // Screen coordinates, so only the differences between the edges tell the size.
    GetWindowRect(top, &rect);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 120);
    // The host's own moves do not fight the container.
    SetWindowPos(top, nullptr, 0, 0, 500, 400, SWP_NOZORDER);
    Iterate();
    int w = 0;
    int h = 0;
    gtk_widget_get_size_request(Widget(top), &w, &h);
    // -1 means that no size is requested. A request of 500 by 400 would act as a minimum and keep
    // the container from shrinking below it.
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);

    // Destroyed ahead of the GTK window around it, so that the box can be checked while it still
    // exists. The null below spares TearDown a second destruction.
    DestroyWindow(top);
    top = nullptr;
    // The returned list is newly allocated and belongs to the caller; an empty container gives a
    // null list, which g_list_free accepts.
    GList* left = gtk_container_get_children(GTK_CONTAINER(box));
    EXPECT_EQ(left, nullptr) << "its area left the container";
    g_list_free(left);
    gtk_widget_destroy(window);
}

TEST_F(GtkWindowsTest, AHostWindowThatIsNotMadeLeavesTheNextWindowItsOwnToplevel) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // A new widget has only a floating reference. This box is never put into a container, so the
    // test takes ownership itself and gives it up with the unref at the end.
    g_object_ref_sink(box);
    EXPECT_EQ(kov::CreateHostWindow(GTK_CONTAINER(box), "NoSuchClass", 10, 10), nullptr);
    EXPECT_EQ(kov::CreateHostWindow(nullptr, "KovGtkSizes", 10, 10), nullptr);
    // An ordinary window made right after the two refused ones. A container remembered from a
    // failed call would show up here as its parent.
    top = CreateWindowExA(0, "KovGtkSizes", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(top, nullptr);
    // An ordinary top-level window's widget lies directly inside a GtkWindow; the box is none, so
    // landing there would fail this check.
    EXPECT_TRUE(GTK_IS_WINDOW(gtk_widget_get_parent(Widget(top))));
    g_object_unref(box);
}

} // namespace
