// Ellipse in a real GTK window's WM_PAINT: the pixels that reach the screen. Needs a display
// (Xvfb).
#include "kov/kovwindows.h"
#include "support/GtkWindowPicture.h"
#include "wingdi.h"
#include "winpaint.h"
#include "winuser.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <string>

namespace {

// Shared with EllipseProc, which takes no other input. It stays all zeros while the window is
// created and shown, so the expected outline can only come from a WM_PAINT handled after the test
// has set it.
RECT painted{0, 0, 0, 0};

LRESULT EllipseProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        Ellipse(hdc, painted.left, painted.top, painted.right, painted.bottom);
        EndPaint(hWnd, &ps);
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

using Screenshot = kovtest::GtkWindowPicture;
using kovtest::IterateGtk;

// Every channel below half: the outline, also where it is smoothed.
bool IsDark(std::uint32_t pixel) {
    // 0x7F7F7F passes and 0x808080 does not. Pure green fails through its middle channel and white
    // through all three, so neither the class brush nor the ellipse's inside can be taken for
    // outline.
    return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
}

TEST(EllipseGtk, TheOutlineIsInsideTheRectangleAndTheInsideIsWhite) {
    ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk));
    // The registered class goes on using this brush after the test body ends, so it is static and
    // not deleted here.
    static HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    WNDCLASSA wc{};
    wc.lpfnWndProc = &EllipseProc;
    wc.hbrBackground = green;
    wc.lpszClassName = "KovEllipseGtk";
    RegisterClassA(&wc);
    HWND top = CreateWindowExA(0, "KovEllipseGtk", nullptr, 0, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    ShowWindow(top, SW_SHOW);
    IterateGtk();

    painted = RECT{10, 20, 90, 70};
    const Screenshot shot(top, 100, 100);
    struct Point {
        int x, y;
        const char* what;
    };
    // The rectangle is 80 wide and 50 high, so the centre is (50, 45) and the half axes are 40 and
    // 25. The point (15, 45) is 35 from the centre, inside the 40.
    const Point white[] = {{50, 45, "centre"}, {15, 45, "inside, by the left edge"}};
    // Right and bottom are exclusive: 90 and 70 make column 89 and row 69 the last ones drawn.
    const Point dark[] = {{10, 45, "left"}, {89, 45, "right"}, {50, 20, "top"}, {50, 69, "bottom"}};
    // For (11, 21) the ellipse equation gives (39/40)² + (24/25)², about 1.87. That is above 1, so
    // the point lies outside the curve though inside the rectangle, and the green must survive
    // there.
    const Point background[] = {{9, 45, "left of the rectangle"},
                                {90, 45, "the right edge, excluded"},
                                {50, 70, "the bottom edge, excluded"},
                                {11, 21, "the rectangle's corner, outside the ellipse"}};
    for (const Point& p : white) {
        EXPECT_EQ(shot.At(p.x, p.y), 0xFFFFFFu) << p.what;
    }
    for (const Point& p : dark) {
        EXPECT_TRUE(IsDark(shot.At(p.x, p.y))) << p.what << " " << std::hex << shot.At(p.x, p.y);
    }
    for (const Point& p : background) {
        EXPECT_EQ(shot.At(p.x, p.y), 0x00FF00u) << p.what;
    }
    DestroyWindow(top);
    // Lets GTK work off what the destruction left in its loop before the windows are counted.
    IterateGtk();
    EXPECT_EQ(kov::WindowCount(), 0);
}

} // namespace
