// The control drawing itself where a container asks it to, on the headless backend's recording
// painter: the whole rectangle white, and the ellipse inscribed in it.
#include "control/CKovdvd2Ctrl.h"
#include "framework/CDC.h"
#include "framework/CRect.h"
#include "kov/kovwindows.h"
#include "winpaint.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

TEST(ControlDraw, TheBoundsAreFilledWhiteWithTheirInscribedEllipse) {
    struct Case {
        CRect bounds;
        CRect invalid; // only part of the control needs drawing: it draws itself whole
    };
    const Case cases[] = {
        {CRect(0, 0, 100, 50), CRect(0, 0, 100, 50)},
        {CRect(20, 10, 60, 90), CRect(30, 30, 40, 40)},
        {CRect(-5, -5, 5, 5), CRect(0, 0, 5, 5)},
    };
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "KovControlDraw";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "KovControlDraw", nullptr, 0, 0, 0, 120, 120, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CKovdvd2Ctrl control;
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.bounds));
        HDC hdc = GetDC(window);
        control.OnDraw(CDC::FromHandle(hdc), c.bounds, c.invalid);
        const auto fills = kov::PaintedFills(hdc);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(Describe(fills[0].rect), Describe(c.bounds));
        EXPECT_EQ(fills[0].color, RGB(255, 255, 255));
        const auto ellipses = kov::PaintedEllipses(hdc);
        ASSERT_EQ(ellipses.size(), 1u);
        EXPECT_EQ(Describe(ellipses[0].rect), Describe(c.bounds));
        EXPECT_EQ(ellipses[0].pen, RGB(0, 0, 0));
        EXPECT_EQ(ellipses[0].fill, RGB(255, 255, 255));
        ReleaseDC(window, hdc);
    }
    DestroyWindow(window);
    EXPECT_EQ(kov::WindowCount(), 0);
}

} // namespace
