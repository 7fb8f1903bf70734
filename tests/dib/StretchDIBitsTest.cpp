// The platform's StretchDIBits on a headless window context: which pixels of a bitmap in memory
// it takes for each row order and bit depth, and the calls it refuses without drawing.
#include "kov/kovwindows.h"
#include "wingdi.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Every test gets its own window and device context. The refusal test relies on that: it expects
// the context's list of painted bitmaps to be empty, so nothing else may have drawn there.
class StretchDIBitsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before the first window is created. The class name must stay
    // the same as the one SetUp passes to CreateWindowExA.
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KovStretchTest";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        window = CreateWindowExA(0, "KovStretchTest", nullptr, 0, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
        hdc = GetDC(window);
        // A fatal failure here makes GoogleTest skip the test body, so no test draws on a null
        // context. TearDown still runs.
        ASSERT_NE(hdc, nullptr);
    }
    void TearDown() override {
        // The context belongs to the window, so it is given back while the window still exists.
        ReleaseDC(window, hdc);
        DestroyWindow(window);
    }
    HWND window = nullptr;
    HDC hdc = nullptr;
};

// A 3 by 2 bitmap whose memory rows hold the pixels 0 1 2 and 3 4 5 (as blue values), rows
// padded to 4 bytes.
struct Bitmap {
    BITMAPINFO info{};
    std::vector<BYTE> bits;
};

// A positive height marks the rows as bottom up, a negative one as top down. The buffer has two
// rows whatever the height says, so callers pass 2 or -2, and 24 or 32 bits.
Bitmap MakeBitmap(int bitsPerPixel, LONG height) {
    Bitmap b;
    b.info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    b.info.bmiHeader.biWidth = 3;
    b.info.bmiHeader.biHeight = height;
    b.info.bmiHeader.biPlanes = 1;
    b.info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    b.info.bmiHeader.biCompression = BI_RGB;
    const int bytesPerPixel = bitsPerPixel / 8;
    // Rounds a row up to a multiple of 4 bytes. At 24 bits, 9 bytes become 12 / 4 * 4 = 12, with 3
    // bytes of padding; at 32 bits, 12 bytes stay 12.
    const int stride = (3 * bytesPerPixel + 3) / 4 * 4;
    // The filler stays in the padding and in the fourth byte of 32-bit pixels, so a wrong stride
    // or pixel size shows up as 0xEE in the result.
    b.bits.assign(static_cast<std::size_t>(stride * 2), 0xEE);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 3; ++x) {
            BYTE* p = b.bits.data() + row * stride + x * bytesPerPixel;
            p[0] = static_cast<BYTE>(row * 3 + x); // blue
            p[1] = 0x10;                           // green
            p[2] = 0x20;                           // red
        }
    }
    return b;
}

// A bitmap stores blue first, while a COLORREF keeps red in its low byte: value 3 becomes
// 0x00031020. Three different channel values make a red and blue swap visible.
std::vector<COLORREF> Blues(std::initializer_list<int> values) {
    std::vector<COLORREF> pixels;
    for (int v : values) {
        pixels.push_back(RGB(0x20, 0x10, v));
    }
    return pixels;
}

TEST_F(StretchDIBitsTest, TheSourceRectangleCountsInMemoryOrderAndComesOutTopRowFirst) {
    struct Case {
        const char* name;
        int bitsPerPixel;
        LONG height;
        int xSrc, ySrc, srcWidth, srcHeight;
        std::vector<COLORREF> pixels;
    };
    // ySrc counts rows from the start of memory for both row orders. In "32-bit bottom up" column
    // 2 of both rows is taken, and memory row 1 is the upper one, so pixel 5 comes before pixel 2.
    const Case cases[] = {
        // Bottom up: memory row 0 (pixels 0 1 2) is the bottom row of the image.
        {"bottom up, whole", 24, 2, 0, 0, 3, 2, Blues({3, 4, 5, 0, 1, 2})},
        {"bottom up, first row", 24, 2, 1, 0, 2, 1, Blues({1, 2})},
        {"bottom up, second row", 24, 2, 0, 1, 1, 1, Blues({3})},
        {"top down, whole", 24, -2, 0, 0, 3, 2, Blues({0, 1, 2, 3, 4, 5})},
        {"top down, second row", 24, -2, 1, 1, 2, 1, Blues({4, 5})},
        {"32-bit bottom up", 32, 2, 2, 0, 1, 2, Blues({5, 2})},
    };
    for (const Case& c : cases) {
        const Bitmap b = MakeBitmap(c.bitsPerPixel, c.height);
        // The result is the number of source rows. The destination's height of 20 differs from all
        // the source heights, so returning the wrong one would fail.
        EXPECT_EQ(StretchDIBits(hdc, 7, 8, 30, 20, c.xSrc, c.ySrc, c.srcWidth, c.srcHeight,
                                b.bits.data(), &b.info, DIB_RGB_COLORS, SRCCOPY),
                  c.srcHeight)
            << c.name;
        // The context collects the drawings of all cases, so the last entry is the one just made.
        // Its pixels are kept at source size, not stretched to 30 by 20.
        const kov::PaintedBitmap drawn = kov::PaintedBitmaps(hdc).back();
        EXPECT_EQ(drawn.dest.left, 7);
        EXPECT_EQ(drawn.dest.top, 8);
        // Right and bottom are exclusive edges: 7 + 30 = 37 and 8 + 20 = 28.
        EXPECT_EQ(drawn.dest.right, 37);
        EXPECT_EQ(drawn.dest.bottom, 28);
        EXPECT_EQ(drawn.width, c.srcWidth) << c.name;
        EXPECT_EQ(drawn.height, c.srcHeight) << c.name;
        EXPECT_EQ(drawn.pixels, c.pixels) << c.name;
    }
}

TEST_F(StretchDIBitsTest, CallsItCannotCarryOutAreRefusedWithoutDrawing) {
    struct Case {
        const char* name;
        std::function<void(Bitmap&)> spoil;
        // The defaults describe a call that would succeed, so each row breaks a single condition.
        // Rows are filled by position, so a new field belongs at the end.
        int xSrc = 0, ySrc = 0, srcWidth = 3, srcHeight = 2;
        int destWidth = 3, destHeight = 2;
        UINT usage = DIB_RGB_COLORS;
        DWORD rop = SRCCOPY;
        bool noBits = false;
        bool noInfo = false;
    };
    // Calling an empty std::function throws, so rows that leave the bitmap alone need a function
    // that does nothing.
    const auto none = [](Bitmap&) {};
    // The source cases overstep by one: 1 + 3 columns exceed the width 3, and 1 + 2 rows the
    // height 2. "huge width" keeps the rectangle inside the claimed width, but its stride of
    // 3145728 bytes would put the second row far beyond the 24 bytes held.
    const Case cases[] = {
        {"compressed", [](Bitmap& b) { b.info.bmiHeader.biCompression = 1; }},
        {"8 bits a pixel", [](Bitmap& b) { b.info.bmiHeader.biBitCount = 8; }},
        {"16 bits a pixel", [](Bitmap& b) { b.info.bmiHeader.biBitCount = 16; }},
        {"two planes", [](Bitmap& b) { b.info.bmiHeader.biPlanes = 2; }},
        {"short header", [](Bitmap& b) { b.info.bmiHeader.biSize = 12; }},
        {"no width", [](Bitmap& b) { b.info.bmiHeader.biWidth = 0; }},
        {"negative width", [](Bitmap& b) { b.info.bmiHeader.biWidth = -3; }},
        {"no height", [](Bitmap& b) { b.info.bmiHeader.biHeight = 0; }},
        {"huge width", [](Bitmap& b) { b.info.bmiHeader.biWidth = 1 << 20; }},
        {"source past the right", none, 1, 0, 3, 2},
        {"source past the top", none, 0, 1, 3, 2},
        {"source left of the bitmap", none, -1, 0, 2, 2},
        {"empty source", none, 0, 0, 0, 2},
        {"empty destination", none, 0, 0, 3, 2, 0, 2},
        {"mirrored destination", none, 0, 0, 3, 2, 3, -2},
        {"palette usage", none, 0, 0, 3, 2, 3, 2, 1},
        {"other raster operation", none, 0, 0, 3, 2, 3, 2, DIB_RGB_COLORS, 0x00000042},
        {"no bits", none, 0, 0, 3, 2, 3, 2, DIB_RGB_COLORS, SRCCOPY, true},
        {"no header", none, 0, 0, 3, 2, 3, 2, DIB_RGB_COLORS, SRCCOPY, false, true},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one case's damage does not carry over to the next.
        Bitmap b = MakeBitmap(24, 2);
        c.spoil(b);
        EXPECT_EQ(StretchDIBits(hdc, 0, 0, c.destWidth, c.destHeight, c.xSrc, c.ySrc, c.srcWidth,
                                c.srcHeight, c.noBits ? nullptr : b.bits.data(),
                                c.noInfo ? nullptr : &b.info, c.usage, c.rop),
                  0)
            << c.name;
    }
    // One check after the loop is enough, since a drawing by any of the cases would still be in
    // the list.
    EXPECT_TRUE(kov::PaintedBitmaps(hdc).empty());

    // A context that is no window's (released, or never one) takes nothing either.
    const Bitmap b = MakeBitmap(24, 2);
    // The bitmap and rectangles below are valid, which leaves the context as the only reason to
    // refuse.
    HDC released = GetDC(window);
    ReleaseDC(window, released);
    for (HDC other : {static_cast<HDC>(nullptr), released}) {
        EXPECT_EQ(StretchDIBits(other, 0, 0, 3, 2, 0, 0, 3, 2, b.bits.data(), &b.info,
                                DIB_RGB_COLORS, SRCCOPY),
                  0);
    }
}

} // namespace
