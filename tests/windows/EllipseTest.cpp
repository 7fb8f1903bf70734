// Ellipse on a window's device context, on the headless backend's recording painter.
#include "kov/kovwindows.h"
#include "wingdi.h"
#include "winpaint.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rectangles are compared as text, so one EXPECT_EQ covers all four edges and a failure prints
// them, for example as (10,20,90,60).
std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// The window class is registered once for the suite, while each test gets a new window and a
// device context with nothing selected into it.
class EllipseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KovEllipseTest";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        window = CreateWindowExA(0, "KovEllipseTest", nullptr, 0, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        hdc = GetDC(window);
        ASSERT_NE(hdc, nullptr);
    }
    void TearDown() override {
        // The context is given back while its window still exists. The count afterwards catches a
        // window that a test left open.
        ReleaseDC(window, hdc);
        DestroyWindow(window);
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    HWND window = nullptr;
    HDC hdc = nullptr;
};

TEST_F(EllipseTest, TheEllipseIsRecordedWithTheContextsPenAndBrush) {
    struct Case {
        RECT asked;
        bool drawn;
        RECT recorded; // turned round when asked backwards
    };
    // The second case swaps both pairs of edges and must be recorded in normal order. The empty
    // rectangles still expect TRUE from Ellipse: drawing nothing is a success there, not an error.
    const Case cases[] = {
        {{10, 20, 90, 60}, true, {10, 20, 90, 60}},
        {{90, 60, 10, 20}, true, {10, 20, 90, 60}},
        {{-30, 5, 130, 6}, true, {-30, 5, 130, 6}}, // beyond the window, one pixel high
        {{40, 10, 40, 50}, false, {}},              // no width
        {{0, 30, 80, 30}, false, {}},               // no height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.asked));
        // All cases draw on the same context and the record keeps growing, so each case is judged
        // by the growth: one more entry when drawn, none otherwise.
        const size_t before = kov::PaintedEllipses(hdc).size();
        EXPECT_EQ(Ellipse(hdc, c.asked.left, c.asked.top, c.asked.right, c.asked.bottom), TRUE);
        const auto ellipses = kov::PaintedEllipses(hdc);
        ASSERT_EQ(ellipses.size(), before + (c.drawn ? 1 : 0));
        if (c.drawn) {
            EXPECT_EQ(Describe(ellipses.back().rect), Describe(c.recorded));
            // No pen or brush was selected, so these are the defaults of a device context: a black
            // pen and a white brush.
            EXPECT_EQ(ellipses.back().pen, RGB(0, 0, 0));
            EXPECT_EQ(ellipses.back().fill, RGB(255, 255, 255));
        }
    }
    EXPECT_TRUE(kov::PaintedFills(hdc).empty()) << "an ellipse is no fill";
}

TEST_F(EllipseTest, AHandleThatIsNoWindowsContextDrawsNothing) {
    EXPECT_EQ(Ellipse(nullptr, 0, 0, 10, 10), FALSE);
    // A made-up value that did not come from GetDC; it must be refused like null.
    EXPECT_EQ(Ellipse(reinterpret_cast<HDC>(0x1234), 0, 0, 10, 10), FALSE);
    // A handle that was valid until its release. The fixture's own context is still held, so the
    // refusal must concern this handle and not the window.
    HDC other = GetDC(window);
    ReleaseDC(window, other);
    EXPECT_EQ(Ellipse(other, 0, 0, 10, 10), FALSE);
    EXPECT_TRUE(kov::PaintedEllipses(other).empty());
}

} // namespace
