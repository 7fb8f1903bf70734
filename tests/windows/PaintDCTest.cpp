// Stock brushes on window device contexts, and the framework's paint context, on the headless
// backend's recording painter.
#include "framework/CDC.h"
#include "framework/CPaintDC.h"
#include "framework/CWnd.h"
#include "kov/kovwindows.h"
#include "wingdi.h"
#include "winpaint.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks what reaches the recording painter when windows are filled, erased and painted. The first
// group of tests draws straight through FillRect and BeginPaint with stock brushes, and reads the
// fills back from the device context. The second group sends a paint through the framework:
// CPaintingWnd handles the erase and paint messages and copies what it saw into its members, which
// the test reads once UpdateWindow returns. Fills belong to a context, so they must be read before
// that context ends.
HBRUSH Stock(int index) {
    return static_cast<HBRUSH>(GetStockObject(index));
}

class StockBrushTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KovTestPlain";
        RegisterClassA(&wc);
        // The same structure is registered twice. KovTestPlain was registered with a null
        // background, so only the second class has a brush to erase with.
        wc.hbrBackground = Stock(BLACK_BRUSH);
        wc.lpszClassName = "KovTestBlackBackground";
        RegisterClassA(&wc);
    }
    void TearDown() override {
        DestroyWindow(window);
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    HWND Make(LPCSTR className) {
        // The fixture remembers one window. A second Make in the same test would overwrite the
        // handle, and TearDown would then find a window left over.
        window = CreateWindowExA(0, className, nullptr, 0, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                                 nullptr);
        return window;
    }
    HWND window = nullptr;
};

TEST_F(StockBrushTest, StockBrushesFillWithTheirColourAndTheNullBrushWithNothing) {
    Make("KovTestPlain");
    HDC hdc = GetDC(window);
    const RECT rect{1, 2, 11, 12};
    struct Case {
        int index;
        bool paints;
        COLORREF color;
    };
    for (const Case& c :
         {Case{BLACK_BRUSH, true, RGB(0, 0, 0)}, Case{WHITE_BRUSH, true, RGB(255, 255, 255)},
          Case{NULL_BRUSH, false, 0}}) {
        SCOPED_TRACE(c.index);
        // Fills pile up on the context from case to case, so each case compares with the count
        // before it: black takes it from 0 to 1, white to 2, and the null brush leaves it at 2.
        const size_t before = kov::PaintedFills(hdc).size();
        ASSERT_NE(Stock(c.index), nullptr);
        // Filling with the null brush counts as success although nothing is painted.
        EXPECT_NE(FillRect(hdc, &rect, Stock(c.index)), 0);
        const auto fills = kov::PaintedFills(hdc);
        ASSERT_EQ(fills.size(), before + (c.paints ? 1 : 0));
        if (c.paints) {
            EXPECT_EQ(fills.back().color, c.color);
            // The rectangle is recorded by its edges, not as a width and height: 11, although the
            // fill is 10 wide.
            EXPECT_EQ(fills.back().rect.right, 11);
            EXPECT_EQ(fills.back().rect.bottom, 12);
        }
    }
    ReleaseDC(window, hdc);
}

TEST_F(StockBrushTest, StockObjectsAreFixedDistinctAndNeverDeleted) {
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), GetStockObject(BLACK_BRUSH));
    // Two names for one object, which is why the list below holds only one of them; it would
    // otherwise fail the pairwise check.
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    const std::vector<HGDIOBJ> objects = {GetStockObject(WHITE_BRUSH), GetStockObject(BLACK_BRUSH),
                                          GetStockObject(NULL_BRUSH),
                                          GetStockObject(DEVICE_DEFAULT_FONT)};
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_NE(objects[i], nullptr);
        for (size_t j = i + 1; j < objects.size(); ++j) {
            EXPECT_NE(objects[i], objects[j]);
        }
    }
    EXPECT_EQ(GetStockObject(99), nullptr);
    HBRUSH made = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_NE(static_cast<HGDIOBJ>(made), GetStockObject(WHITE_BRUSH));
    DeleteObject(made);

    Make("KovTestPlain");
    HDC hdc = GetDC(window);
    const RECT rect{0, 0, 5, 5};
    // Stock objects are shared by all callers, so deleting one is refused and the brush goes on
    // working.
    EXPECT_FALSE(DeleteObject(Stock(BLACK_BRUSH)));
    EXPECT_EQ(FillRect(hdc, &rect, Stock(BLACK_BRUSH)), 1); // still a brush
    // The cast satisfies the compiler but checks nothing, so FillRect itself has to notice that
    // the handle is a font and return 0.
    EXPECT_EQ(FillRect(hdc, &rect, static_cast<HBRUSH>(GetStockObject(DEVICE_DEFAULT_FONT))), 0);
    ReleaseDC(window, hdc);
}

TEST_F(StockBrushTest, AStockBrushAsClassBackgroundErasesTheWindow) {
    Make("KovTestBlackBackground");
    InvalidateRect(window, nullptr, TRUE);
    PAINTSTRUCT ps;
    // BeginPaint has the background erased before it returns, so the black fill is already
    // recorded here and fErase comes back false.
    HDC hdc = BeginPaint(window, &ps);
    // Copied before EndPaint, which ends the context the fills are read from.
    const auto fills = kov::PaintedFills(hdc);
    EndPaint(window, &ps);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, RGB(0, 0, 0));
    EXPECT_EQ(fills[0].rect.right, 40);
    EXPECT_EQ(fills[0].rect.bottom, 30);
    EXPECT_FALSE(ps.fErase);
}

// Erases black through a CDC for the erase message's context and paints a white square with
// the paint context, as a window of the system does.
class CPaintingWnd : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    BOOL OnEraseBkgnd(HDC hdc) {
        CDC* dc = CDC::FromHandle(hdc);
        eraseHadWrapper = dc != nullptr;
        if (dc != nullptr) {
            RECT client;
            GetClientRect(&client);
            dc->FillRect(&client, Stock(BLACK_BRUSH));
        }
        // TRUE reports the background as erased, and this is what leaves fErase false in the paint
        // structure.
        return TRUE;
    }
    void OnPaint() {
        // Constructing the context begins the paint and thereby runs OnEraseBkgnd first, so the
        // black fill comes before the white square. The paint ends when dc goes out of scope, so
        // the results are copied to members before that.
        CPaintDC dc(this);
        paintDC = dc.m_hDC;
        ps = dc.m_ps;
        const RECT square{2, 2, 6, 6};
        dc.FillRect(&square, Stock(WHITE_BRUSH));
        fills = kov::PaintedFills(dc.m_hDC);
    }

    bool eraseHadWrapper = false;
    HDC paintDC = nullptr;
    PAINTSTRUCT ps{};
    std::vector<kov::PaintedFill> fills;
};

// clang-format off
BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()
// clang-format on

TEST(CPaintDC, BeginsAndEndsThePaintAroundTheDrawing) {
    CPaintingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, 0, 0, 0, 64, 48, nullptr, nullptr));
    wnd.Invalidate(TRUE);
    // UpdateWindow delivers WM_PAINT directly, so the members are filled when it returns and no
    // message loop is needed.
    UpdateWindow(wnd.GetSafeHwnd());
    ASSERT_NE(wnd.paintDC, nullptr);
    EXPECT_EQ(wnd.ps.hdc, wnd.paintDC);
    EXPECT_EQ(wnd.ps.rcPaint.right, 64);
    EXPECT_EQ(wnd.ps.rcPaint.bottom, 48);
    EXPECT_FALSE(wnd.ps.fErase); // the erase handler erased
    EXPECT_TRUE(wnd.eraseHadWrapper);
    ASSERT_EQ(wnd.fills.size(), 2u);
    EXPECT_EQ(wnd.fills[0].color, RGB(0, 0, 0));
    EXPECT_EQ(wnd.fills[0].rect.right, 64);
    EXPECT_EQ(wnd.fills[1].color, RGB(255, 255, 255));
    EXPECT_EQ(wnd.fills[1].rect.left, 2);
    // EndPaint came with the context's end: the context is gone, and so is its wrapper.
    EXPECT_EQ(WindowFromDC(wnd.paintDC), nullptr);
    // The handle is used here only as a value to look up, since the context behind it has ended.
    EXPECT_EQ(CDC::FromHandle(wnd.paintDC), nullptr);
    wnd.DestroyWindow();
}

TEST(CPaintDC, AWindowThatIsGoneGivesANullContextThatDrawsNothing) {
    // This object never had a window created for it, so there is nothing to begin a paint on.
    CWnd none;
    CPaintDC dc(&none);
    EXPECT_EQ(dc.m_hDC, nullptr);
    const RECT rect{0, 0, 1, 1};
    dc.FillRect(&rect, Stock(BLACK_BRUSH)); // no context: nothing happens
    CPaintDC nothing(nullptr);
    EXPECT_EQ(nothing.m_hDC, nullptr);
}

} // namespace
