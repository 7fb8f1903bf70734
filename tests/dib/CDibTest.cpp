// CDib on the headless backend: files loaded through DOS paths, what a bitmap draws where for
// each flag pair and clipping rectangle (read back from the window context's record), empty
// bitmaps that draw nothing, and files that are no bitmaps.
#include "dib/CDib.h"
#include "dib/BmpFile.h"
#include "framework/CDC.h"
#include "kov/kovwindows.h"
#include "support/SpecialFiles.h"
#include "support/TempPrefix.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using kovtest::TempPrefix;

// A headless window and a device context of it for the life of a test.
class DibTest : public ::testing::Test {
protected:
    // Runs once for the suite: the class registered here is the one each test's window is created
    // from, so it must be in place before the first SetUp. DefWindowProcA suffices because the
    // tests draw directly into a context and never paint from a message.
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KovDibTest";
        RegisterClassA(&wc);
    }
    // Both handles are asserted, because every later step of a test draws through hdc and reads
    // its results back from that same handle.
    void SetUp() override {
        window = CreateWindowExA(0, "KovDibTest", nullptr, 0, 0, 0, 200, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        hdc = GetDC(window);
        ASSERT_NE(hdc, nullptr);
    }
    // The context goes back before its window is destroyed. The count then shows that neither the
    // test nor the fixture left a window behind.
    void TearDown() override {
        ReleaseDC(window, hdc);
        DestroyWindow(window);
        EXPECT_EQ(kov::WindowCount(), 0);
    }

    // Writes a file under drive C: of the prefix and returns its DOS path.
    std::string WriteOnC(const std::string& unixRelative, const std::string& bytes,
                         const std::string& dosPath) {
        // unixRelative and dosPath must name the same file; nothing here checks that they agree.
        // They may differ in case when a test is about the lookup itself.
        TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/" + unixRelative, bytes);
        return dosPath;
    }

    // The record grows with every drawing on hdc during a test, so a test with several cases looks
    // at back() or compares the size before and after.
    std::vector<kov::PaintedBitmap> Drawn() const { return kov::PaintedBitmaps(hdc); }

    // A member of the fixture, and gtest builds a fixture for each test, so files written by one
    // test are not seen by the next.
    TempPrefix tmp;
    HWND window = nullptr;
    HDC hdc = nullptr;
};

// Gives the expected pixels of a part of the pattern image, in image coordinates, row by row from
// the top. Right and bottom are exclusive: (1,0,3,2) yields the pixels (1,0), (2,0), (1,1), (2,1).
std::vector<COLORREF> PatternPixels(int left, int top, int right, int bottom) {
    std::vector<COLORREF> pixels;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            pixels.push_back(kovtest::Pattern(x, y));
        }
    }
    return pixels;
}

// RECT is a plain C struct with no comparison of its own, so the tests compare its four edges
// here.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

TEST_F(DibTest, AnEmptyBitmapDrawsNothingWhateverItIsAsked) {
    CDib dib;
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(dib.GetWidth(), 0);
    EXPECT_EQ(dib.GetHeight(), 0);
    EXPECT_TRUE(SameRect(dib.GetDestRect(), RECT{0, 0, 0, 0}));
    const RECT clip{0, 0, 50, 50};
    CDC dc;
    dc.Attach(hdc);
    // The second rectangle has room to draw in, so a refusal there can only come from the missing
    // image. Each rectangle is tried with all four flag pairs, through both the HDC and the CDC
    // overload.
    for (const RECT& dest : {RECT{0, 0, 0, 0}, RECT{0, 0, 100, 100}}) {
        dib.SetDestRect(dest);
        for (BOOL stretch : {FALSE, TRUE}) {
            for (BOOL center : {FALSE, TRUE}) {
                EXPECT_FALSE(dib.OnDraw(hdc, stretch, center));
                EXPECT_FALSE(dib.OnDraw(&dc, stretch, center, &clip));
            }
        }
    }
    // Takes the handle back out of the wrapper, since the fixture still reads the record from it
    // and releases it in TearDown.
    dc.Detach();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_TRUE(kov::PaintedFills(hdc).empty());
}

TEST_F(DibTest, GetRectIsTheDestinationRectangleItself) {
    CDib dib;
    // Compares addresses, not values: both accessors must refer to one rectangle, which is what
    // lets the assignment further down move the image.
    EXPECT_EQ(&dib.GetRect(), &dib.GetDestRect());
    EXPECT_TRUE(SameRect(dib.GetRect(), RECT{0, 0, 0, 0}));
    ASSERT_TRUE(dib.Load(
        WriteOnC("p.bmp", kovtest::BmpBytes(4, 2, kovtest::Pattern), "C:\\p.bmp").c_str()));
    // Loading replaces the empty rectangle with one at the origin of the image's own size, here 4
    // by 2.
    EXPECT_TRUE(SameRect(dib.GetRect(), RECT{0, 0, 4, 2}));
    // Moved through the reference, the image is drawn there.
    dib.GetRect() = RECT{30, 40, 34, 42};
    ASSERT_TRUE(dib.OnDraw(hdc, FALSE, FALSE));
    EXPECT_TRUE(SameRect(Drawn().back().dest, RECT{30, 40, 34, 42}));
}

TEST_F(DibTest, HitTestFindsThePointsInsideTheDestinationRectangle) {
    struct Case {
        RECT dest;
        POINT point;
        BOOL inside;
    };
    // Left and top belong to the rectangle, right and bottom do not: {10,20,30,40} holds x from 10
    // to 29 and y from 20 to 39.
    const Case cases[] = {
        {{10, 20, 30, 40}, {15, 25}, TRUE},
        {{10, 20, 30, 40}, {10, 20}, TRUE},  // the top-left corner
        {{10, 20, 30, 40}, {29, 39}, TRUE},  // the last pixel
        {{10, 20, 30, 40}, {30, 25}, FALSE}, // the right edge
        {{10, 20, 30, 40}, {15, 40}, FALSE}, // the bottom edge
        {{10, 20, 30, 40}, {9, 25}, FALSE},
        {{10, 20, 30, 40}, {15, 19}, FALSE},
        {{-10, -10, 0, 0}, {-1, -10}, TRUE},
        {{0, 0, 0, 0}, {0, 0}, FALSE},       // an empty rectangle holds nothing
        {{30, 40, 10, 20}, {15, 25}, FALSE}, // nor does one given backwards
    };
    for (const Case& c : cases) {
        CDib dib; // the image does not matter, only the rectangle
        dib.SetDestRect(c.dest);
        // A BOOL may be any non-zero value for true, so both sides are reduced to bool before they
        // are compared.
        EXPECT_EQ(dib.HitTest(c.point) != FALSE, c.inside != FALSE)
            << Describe(c.dest) << " " << c.point.x << "," << c.point.y;
    }
}

TEST_F(DibTest, BmpFilesOfEachLayoutLoadWithTheirSizeAndPixels) {
    struct Case {
        const char* name;
        int width;
        int height;
        int bitsPerPixel;
        bool topDown;
    };
    // Widths of 1, 3 and 5 leave padding at the end of each row.
    const Case cases[] = {
        {"24-bit bottom up", 4, 3, 24, false}, {"24-bit top down", 4, 3, 24, true},
        {"32-bit", 3, 2, 32, false},           {"one pixel", 1, 1, 24, false},
        {"odd width", 5, 2, 24, false},        {"single row", 3, 1, 24, true},
    };
    // Each case overwrites the same file and loads it into a new CDib, so nothing of the previous
    // layout can satisfy the checks.
    for (const Case& c : cases) {
        const std::string path = WriteOnC(
            "Pics/Banner.BMP",
            kovtest::BmpBytes(c.width, c.height, kovtest::Pattern, c.bitsPerPixel, c.topDown),
            "c:\\PICS\\banner.bmp"); // found without regard to case
        CDib dib;
        ASSERT_TRUE(dib.Load(path.c_str())) << c.name;
        EXPECT_FALSE(dib.IsEmpty());
        EXPECT_EQ(dib.GetWidth(), c.width) << c.name;
        EXPECT_EQ(dib.GetHeight(), c.height) << c.name;
        EXPECT_TRUE(SameRect(dib.GetDestRect(), RECT{0, 0, c.width, c.height})) << c.name;
        ASSERT_TRUE(dib.OnDraw(hdc, FALSE, FALSE)) << c.name;
        const kov::PaintedBitmap drawn = Drawn().back();
        EXPECT_TRUE(SameRect(drawn.dest, RECT{0, 0, c.width, c.height})) << c.name;
        // The expected pixels run from the top row down for both storage orders, so rows left
        // unflipped, channels swapped or padding read as pixels would all show up as a difference.
        EXPECT_EQ(drawn.pixels, PatternPixels(0, 0, c.width, c.height)) << c.name;
    }
}

TEST_F(DibTest, AnImageOfItsOwnSizeIsPlacedAndCutByTheRectangles) {
    // A 4 by 2 image of distinct pixels.
    const std::string path =
        WriteOnC("p.bmp", kovtest::BmpBytes(4, 2, kovtest::Pattern), "C:\\p.bmp");
    struct Case {
        const char* name;
        RECT dest;
        BOOL center;
        std::optional<RECT> clip;
        RECT drawnAt;
        RECT fromImage; // the part of the image drawn there
    };
    // Centring halves the spare room: a 4 by 2 image in 10 by 10 starts at (3,4). In a 2 by 2
    // rectangle the spare width is -2, so the image starts at x -1 and its columns 1 and 2 remain
    // visible. In the last case it starts at x -2, and the one-pixel-wide clip leaves only column
    // 2.
    const Case cases[] = {
        {"corner", {10, 20, 110, 120}, FALSE, {}, {10, 20, 14, 22}, {0, 0, 4, 2}},
        {"centred", {0, 0, 10, 10}, TRUE, {}, {3, 4, 7, 6}, {0, 0, 4, 2}},
        {"cut at a small rectangle", {5, 5, 8, 6}, FALSE, {}, {5, 5, 8, 6}, {0, 0, 3, 1}},
        {"centred in a small rectangle", {0, 0, 2, 2}, TRUE, {}, {0, 0, 2, 2}, {1, 0, 3, 2}},
        {"clipped", {0, 0, 100, 100}, FALSE, RECT{2, 1, 50, 50}, {2, 1, 4, 2}, {2, 1, 4, 2}},
        {"clipped on the left",
         {-2, 0, 100, 100},
         FALSE,
         RECT{0, 0, 1, 9},
         {0, 0, 1, 2},
         {2, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        CDib dib;
        ASSERT_TRUE(dib.Load(path.c_str()));
        dib.SetDestRect(c.dest);
        const std::size_t before = Drawn().size();
        // An absent clip is passed as a null pointer, which means no clipping; an empty rectangle
        // would instead hide everything.
        ASSERT_TRUE(dib.OnDraw(hdc, FALSE, c.center, c.clip ? &*c.clip : nullptr)) << c.name;
        // One call must add exactly one bitmap, so that back() is certain to be this case's
        // drawing and not an earlier one.
        ASSERT_EQ(Drawn().size(), before + 1) << c.name;
        const kov::PaintedBitmap drawn = Drawn().back();
        EXPECT_TRUE(SameRect(drawn.dest, c.drawnAt)) << c.name << ": " << Describe(drawn.dest);
        const RECT& f = c.fromImage;
        // Because the pattern's pixels are all different, an image cut at the wrong column or row
        // fails here even when its rectangle on the window is right.
        EXPECT_EQ(drawn.pixels, PatternPixels(f.left, f.top, f.right, f.bottom)) << c.name;
    }
}

TEST_F(DibTest, StretchingScalesToTheRectangleOrAsLargeAsFitsWhenCentred) {
    const int w = 8;
    const int h = 4;
    const std::string path = WriteOnC(
        "halves.bmp", kovtest::BmpBytes(w, h, [](int x, int) { return kovtest::Halves(x, 8); }),
        "C:\\halves.bmp");
    struct Case {
        const char* name;
        RECT dest;
        BOOL center;
        std::optional<RECT> clip;
        RECT drawnAt;
    };
    // Without centring the image takes the rectangle's shape. With it, the 2:1 proportions are
    // kept: 8 by 4 in 40 by 40 scales by 5 to 40 by 20, starting at y 10; in 80 by 20 it is again
    // 40 by 20, starting at x 20. The last case cuts the first of these at x 20 and y 15.
    const Case cases[] = {
        {"filling", {0, 0, 32, 40}, FALSE, {}, {0, 0, 32, 40}},
        {"shrunk", {4, 4, 8, 6}, FALSE, {}, {4, 4, 8, 6}},
        {"fitted across", {0, 0, 40, 40}, TRUE, {}, {0, 10, 40, 30}},
        {"fitted down", {0, 0, 80, 20}, TRUE, {}, {20, 0, 60, 20}},
        {"fitted and clipped", {0, 0, 40, 40}, TRUE, RECT{0, 0, 20, 15}, {0, 10, 20, 15}},
    };
    for (const Case& c : cases) {
        CDib dib;
        ASSERT_TRUE(dib.Load(path.c_str()));
        dib.SetDestRect(c.dest);
        ASSERT_TRUE(dib.OnDraw(hdc, TRUE, c.center, c.clip ? &*c.clip : nullptr)) << c.name;
        const kov::PaintedBitmap drawn = Drawn().back();
        EXPECT_TRUE(SameRect(drawn.dest, c.drawnAt)) << c.name << ": " << Describe(drawn.dest);
        const LONG dw = c.drawnAt.right - c.drawnAt.left;
        const LONG dh = c.drawnAt.bottom - c.drawnAt.top;
        // The record holds only the visible part, at its scaled size, so the clipped case has 20
        // by 5 pixels and not 40 by 20.
        ASSERT_EQ(drawn.width, dw) << c.name;
        ASSERT_EQ(drawn.height, dh) << c.name;
        ASSERT_EQ(drawn.pixels.size(), static_cast<std::size_t>(dw * dh)) << c.name;
        // The red half stays on the left and the blue on the right of the whole scaled image;
        // only within one scaled source pixel of the middle do they blend.
        const RECT whole = c.clip ? RECT{0, 10, 40, 30} : c.drawnAt;
        const LONG wholeWidth = whole.right - whole.left;
        // The width of one scaled source pixel, rounded up so that it stays at least 1 when
        // shrinking: 32 wide gives 4, and 4 wide gives 1, which still leaves the outermost pixel
        // on each side to check.
        const LONG blend = (wholeWidth + w - 1) / w;
        for (LONG x = 0; x < dw; ++x) {
            // Turns a column of the visible part into one of the whole image, since the middle
            // between the colours is that of the unclipped image.
            const LONG inWhole = c.drawnAt.left + x - whole.left;
            // One row through the middle is enough, as the source colours depend on x alone.
            const COLORREF pixel = drawn.pixels[static_cast<std::size_t>(dh / 2 * dw + x)];
            if (inWhole < wholeWidth / 2 - blend) {
                EXPECT_EQ(pixel, RGB(255, 0, 0)) << c.name << " x " << x;
            } else if (inWhole >= wholeWidth / 2 + blend) {
                EXPECT_EQ(pixel, RGB(0, 0, 255)) << c.name << " x " << x;
            }
        }
    }
}

TEST_F(DibTest, NothingIsDrawnWhereNothingCanBeSeen) {
    const std::string path =
        WriteOnC("p.bmp", kovtest::BmpBytes(4, 2, kovtest::Pattern), "C:\\p.bmp");
    CDib dib;
    ASSERT_TRUE(dib.Load(path.c_str()));
    struct Case {
        const char* name;
        RECT dest;
        std::optional<RECT> clip;
    };
    const Case cases[] = {
        {"empty rectangle", {10, 10, 10, 20}, {}},
        {"upside-down rectangle", {10, 10, 0, 0}, {}},
        {"clip elsewhere", {0, 0, 4, 2}, RECT{50, 50, 60, 60}},
        {"empty clip", {0, 0, 4, 2}, RECT{1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        dib.SetDestRect(c.dest);
        for (BOOL stretch : {FALSE, TRUE}) {
            EXPECT_FALSE(dib.OnDraw(hdc, stretch, TRUE, c.clip ? &*c.clip : nullptr)) << c.name;
        }
    }
    // A FALSE result alone would not rule out a drawing made before the refusal; the empty record
    // does.
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(DibTest, AContextThatIsNoWindowsRefusesTheDrawing) {
    const std::string path =
        WriteOnC("p.bmp", kovtest::BmpBytes(4, 2, kovtest::Pattern), "C:\\p.bmp");
    CDib dib;
    ASSERT_TRUE(dib.Load(path.c_str()));
    // The casts choose between the HDC and CDC* overloads, which a bare nullptr would leave
    // ambiguous.
    EXPECT_FALSE(dib.OnDraw(static_cast<HDC>(nullptr), FALSE, FALSE));
    EXPECT_FALSE(dib.OnDraw(static_cast<CDC*>(nullptr), FALSE, FALSE));
    // A handle that was valid once, to test a stale context as well as a null one. The fixture's
    // own hdc stays open and must still accept the same image below, which shows that the refusals
    // are due to the context.
    HDC gone = GetDC(window);
    ReleaseDC(window, gone);
    EXPECT_FALSE(dib.OnDraw(gone, FALSE, FALSE));
    CDC dc;
    dc.Attach(hdc);
    EXPECT_TRUE(dib.OnDraw(&dc, FALSE, FALSE));
    dc.Detach();
}

TEST_F(DibTest, WhatIsNoReadableBitmapFailsToLoadAndKeepsThePreviousImage) {
    const std::string good = kovtest::BmpBytes(4, 2, kovtest::Pattern);
    // The headers take 54 bytes; of the 24 pixel bytes that should follow, 8 are kept, so the data
    // ends within the first row.
    std::string truncated = good.substr(0, 54 + 8);
    std::string huge = good.substr(0, 54);
    huge[18] = '\x40'; // 0x00010040 by 0x00010040 pixels in 54 bytes
    huge[20] = '\x01';
    huge[22] = '\x40';
    huge[24] = '\x01';
    std::string zeroWidth = good;
    // The width is stored little-endian from byte 18, and for a width of 4 only that byte is
    // non-zero, so clearing it makes the width 0.
    zeroWidth[18] = 0;
    const std::string driveC = tmp.Prefix() + "/drive_c";
    std::filesystem::create_directories(driveC + "/folder.bmp");
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
    // an end, so a loader that simply read these paths would not return.
    kovtest::MakeFifo(driveC + "/fifo.bmp");
    kovtest::MakeLink("/dev/zero", driveC + "/zero.bmp");
    struct Case {
        const char* name;
        std::string bytes; // written to C:\bad.bmp unless the path is another
        const char* path;
    };
    // The PNG case replaces only the first eight bytes and keeps the info header and pixels, so
    // the signature has to be what gives it away.
    const Case cases[] = {
        {"text", "This is a text file, not a bitmap.\r\n", "C:\\bad.bmp"},
        {"empty file", "", "C:\\bad.bmp"},
        {"PNG signature", std::string("\x89PNG\r\n\x1a\n", 8) + good.substr(8), "C:\\bad.bmp"},
        {"cut after the header", truncated, "C:\\bad.bmp"},
        {"huge size claimed", huge, "C:\\bad.bmp"},
        {"zero width", zeroWidth, "C:\\bad.bmp"},
        {"missing file", "", "C:\\missing.bmp"},
        {"unmapped drive", "", "Q:\\p.bmp"},
        {"folder", "", "C:\\folder.bmp"},
        {"FIFO", "", "C:\\fifo.bmp"},
        {"device", "", "C:\\zero.bmp"},
    };
    const std::string goodPath = WriteOnC("good.bmp", good, "C:\\good.bmp");
    const kovtest::HangGuard guard;
    for (const Case& c : cases) {
        TempPrefix::WriteFile(driveC + "/bad.bmp", c.bytes);
        CDib dib;
        EXPECT_FALSE(dib.Load(c.path)) << c.name;
        EXPECT_TRUE(dib.IsEmpty()) << c.name;
        // The same bad path is tried twice: first on an empty bitmap, which must stay empty, then
        // on one that already holds an image.
        ASSERT_TRUE(dib.Load(goodPath.c_str()));
        // Differs from the {0,0,4,2} that a successful load sets, so a failed load that reset the
        // rectangle would be noticed.
        dib.SetDestRect(RECT{1, 1, 9, 9});
        EXPECT_FALSE(dib.Load(c.path)) << c.name;
        EXPECT_EQ(dib.GetWidth(), 4) << c.name;
        EXPECT_EQ(dib.GetHeight(), 2) << c.name;
        EXPECT_TRUE(SameRect(dib.GetDestRect(), RECT{1, 1, 9, 9})) << c.name;
    }
    CDib dib;
    // A null path is refused like an unreadable file.
    EXPECT_FALSE(dib.Load(nullptr));
}

} // namespace
