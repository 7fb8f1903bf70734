// CDib drawn in a real GTK window's WM_PAINT: the pixels that reach the screen. Needs a display
// (Xvfb).
#include "dib/BmpFile.h"
#include "dib/CDib.h"
#include "kov/kovwindows.h"
#include "support/GtkWindowPicture.h"
#include "support/TempPrefix.h"
#include "wingdi.h"
#include "winpaint.h"
#include "winuser.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// What the window's WM_PAINT draws between BeginPaint and EndPaint.
std::function<void(HDC)> paint;

LRESULT PaintingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        if (paint) {
            paint(hdc);
        }
        EndPaint(hWnd, &ps);
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

std::uint32_t ToScreen(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

using Screenshot = kovtest::GtkWindowPicture;
using kovtest::IterateGtk;

class DibGtkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk));
        static HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PaintingProc;
        wc.hbrBackground = green;
        wc.lpszClassName = "KovDibGtk";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        top = CreateWindowExA(0, "KovDibGtk", nullptr, 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
        ASSERT_NE(top, nullptr);
        ShowWindow(top, SW_SHOW);
        IterateGtk();
    }
    void TearDown() override {
        paint = nullptr;
        DestroyWindow(top);
        IterateGtk();
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    std::string WriteBmp(const std::string& bytes) {
        kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/pic.bmp", bytes);
        return "C:\\pic.bmp";
    }

    kovtest::TempPrefix tmp;
    HWND top = nullptr;
};

TEST_F(DibGtkTest, AnEmptyBitmapLeavesTheBackground) {
    CDib dib;
    dib.SetDestRect(RECT{0, 0, 100, 100});
    paint = [&](HDC hdc) { dib.OnDraw(hdc, TRUE, FALSE); };
    const Screenshot shot(top, 100, 100);
    EXPECT_EQ(shot.At(50, 50), 0x00FF00u);
}

TEST_F(DibGtkTest, AnImageOfItsOwnSizeReachesTheScreenPixelForPixel) {
    CDib dib;
    ASSERT_TRUE(dib.Load(WriteBmp(kovtest::BmpBytes(5, 3, kovtest::Pattern)).c_str()));
    dib.SetDestRect(RECT{10, 20, 90, 90});
    paint = [&](HDC hdc) { dib.OnDraw(hdc, FALSE, FALSE); };
    const Screenshot shot(top, 100, 100);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(shot.At(10 + x, 20 + y), ToScreen(kovtest::Pattern(x, y))) << x << "," << y;
        }
    }
    EXPECT_EQ(shot.At(15, 20), 0x00FF00u); // beside the image: the background
    EXPECT_EQ(shot.At(10, 23), 0x00FF00u);
}

TEST_F(DibGtkTest, AStretchedImageFillsItsRectangle) {
    CDib dib;
    ASSERT_TRUE(dib.Load(WriteBmp(kovtest::BmpBytes(4, 2, [](int x, int) {
                             return kovtest::Halves(x, 4);
                         })).c_str()));
    dib.SetDestRect(RECT{0, 0, 80, 40});
    // 80 by 40 has the image's proportions: centred and fitted, it fills the rectangle.
    paint = [&](HDC hdc) { dib.OnDraw(hdc, TRUE, TRUE); };
    const Screenshot shot(top, 100, 100);
    // One source pixel is 20 screen pixels; they blend only between the pixels' centres.
    EXPECT_EQ(shot.At(5, 20), 0xFF0000u);
    EXPECT_EQ(shot.At(28, 35), 0xFF0000u);
    EXPECT_EQ(shot.At(52, 5), 0x0000FFu);
    EXPECT_EQ(shot.At(75, 35), 0x0000FFu);
    EXPECT_EQ(shot.At(85, 20), 0x00FF00u);
    EXPECT_EQ(shot.At(40, 45), 0x00FF00u);
}

// The platform scales on the screen what a caller asks to scale.
TEST_F(DibGtkTest, StretchDIBitsScalesToTheDestination) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const BYTE bits[8] = {0, 0, 255, 0, 255, 0, 0, 0}; // red, blue
    int rows = 0;
    paint = [&](HDC hdc) {
        rows = StretchDIBits(hdc, 20, 20, 60, 30, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    };
    const Screenshot shot(top, 100, 100);
    EXPECT_EQ(rows, 1);
    // Each source pixel is 30 wide; the two blend only between their centres, at 35 and 65.
    EXPECT_EQ(shot.At(22, 22), 0xFF0000u);
    EXPECT_EQ(shot.At(33, 48), 0xFF0000u);
    EXPECT_EQ(shot.At(67, 22), 0x0000FFu);
    EXPECT_EQ(shot.At(78, 48), 0x0000FFu);
    EXPECT_EQ(shot.At(19, 30), 0x00FF00u);
    EXPECT_EQ(shot.At(80, 30), 0x00FF00u);
    EXPECT_EQ(shot.At(50, 50), 0x00FF00u);
}

} // namespace
