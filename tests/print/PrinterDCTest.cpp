// The cairo printer context: the font's measurements, clipping and visibility, the saved
// states, and the documents it leaves in a PDF folder.
#include "platform/gdi/PrinterDC.h"
#include "kov/kovprinting.h"
#include "platform/gdi/FontMetrics.h"
#include "platform/gdi/PdfFolderPrinter.h"
#include "platform/gdi/PrinterConfig.h"
#include "platform/gdi/TabStops.h"
#include "support/TempPrefix.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PrinterContext : public ::testing::Test {
protected:
    void SetUp() override {
        folder = prefix.Scratch() + "/out";
        hdc = kov::AttachDeviceContext(std::make_unique<kov::PrinterDC>(
            kov::PaperSize::A4(), std::make_unique<kov::PdfFolderPrinter>(folder)));
        ASSERT_NE(hdc, nullptr);
    }
    void TearDown() override { DeleteDC(hdc); }

    kovtest::TempPrefix prefix;
    std::string folder;
    HDC hdc = nullptr;
};

TEST_F(PrinterContext, IsA600DpiA4Page) {
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 4961);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 7016);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTSIZE), 297);
    EXPECT_EQ(SetMapMode(hdc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(hdc, 2), 0); // only MM_TEXT
    RECT r{600, 600, 4361, 6416};
    EXPECT_TRUE(DPtoLP(hdc, reinterpret_cast<LPPOINT>(&r), 2));
    EXPECT_EQ(r.left, 600);
    EXPECT_EQ(r.bottom, 6416);
}

TEST_F(PrinterContext, MeasuresWithTheFixedFontsRealAdvances) {
    EXPECT_EQ(kov::FontMetrics::Default().FamilyName(), "DejaVu Sans Mono");
    INT widths[256];
    ASSERT_TRUE(GetCharWidthA(hdc, 0, 255, widths));
    // 10 points at 600 dpi; DejaVu Sans Mono advances 1233/2048 of the em.
    const int w = widths['x'];
    EXPECT_EQ(w, 50);
    for (int c : {int('A'), int('i'), int('W'), int(' '), 0xE9, 0x80, 0x09, 0x00}) {
        EXPECT_EQ(widths[c], w) << c;
    }
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(hdc, &tm));
    EXPECT_EQ(tm.tmAveCharWidth, w);
    EXPECT_GT(tm.tmHeight, 83);
    EXPECT_LT(tm.tmHeight, 120);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 0); // fixed pitch

    // Tabs: the default stop is eight average widths; one stop repeats every that distance.
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(hdc, "\t", 1, 0, nullptr)), 8 * w);
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(hdc, "ab\tc", 4, 0, nullptr)), 9 * w);
    const INT stop = 3 * w;
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(hdc, "abc\td", 5, 1, &stop)), 7 * w);
    EXPECT_EQ(HIWORD(GetTabbedTextExtentA(hdc, "a", 1, 0, nullptr)), tm.tmHeight);
    EXPECT_EQ(LOWORD(TabbedTextOutA(hdc, 100, 100, "ab\tc", 4, 1, &stop, 100)), 4 * w);
}

TEST_F(PrinterContext, ClippingAndVisibility) {
    EXPECT_TRUE(RectVisible(hdc, std::array<RECT, 1>{RECT{0, 0, 10, 10}}.data()));
    EXPECT_EQ(SaveDC(hdc), 1);
    EXPECT_EQ(IntersectClipRect(hdc, 100, 100, 200, 200), SIMPLEREGION);
    const RECT inside{150, 150, 300, 300};
    const RECT touching{200, 200, 300, 300};
    EXPECT_TRUE(RectVisible(hdc, &inside));
    EXPECT_FALSE(RectVisible(hdc, &touching));
    EXPECT_EQ(SaveDC(hdc), 2);
    EXPECT_EQ(IntersectClipRect(hdc, 0, 0, 0, 0), NULLREGION);
    EXPECT_FALSE(RectVisible(hdc, &inside));
    EXPECT_EQ(IntersectClipRect(hdc, 0, 0, 500, 500), NULLREGION); // stays empty
    EXPECT_TRUE(RestoreDC(hdc, -1));
    EXPECT_TRUE(RectVisible(hdc, &inside));
    EXPECT_FALSE(RestoreDC(hdc, 2)); // level 2 no longer exists
    EXPECT_TRUE(RestoreDC(hdc, 1));
    EXPECT_TRUE(RectVisible(hdc, &touching));
    EXPECT_FALSE(RestoreDC(hdc, -1));
    EXPECT_FALSE(RestoreDC(hdc, 0));
}

TEST_F(PrinterContext, EmptyClipIsTheCairoClip) {
    DOCINFOA doc{sizeof(DOCINFOA), "clip", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &doc), 0);
    auto* dc = static_cast<kov::PrinterDC*>(kov::FindDeviceContext(hdc));
    double x1, y1, x2, y2;
    ASSERT_TRUE(dc->CairoClipExtents(x1, y1, x2, y2));
    EXPECT_NEAR(x2, 4961, 9); // cairo rounds the clip outwards to whole points
    IntersectClipRect(hdc, 0, 0, 0, 0);
    ASSERT_TRUE(dc->CairoClipExtents(x1, y1, x2, y2));
    EXPECT_EQ(x2 - x1, 0);
    EXPECT_EQ(y2 - y1, 0);
}

TEST_F(PrinterContext, EachDocumentBecomesOnePdfFile) {
    DOCINFOA doc{sizeof(DOCINFOA), nullptr, nullptr, nullptr, 0};
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(StartDocA(hdc, &doc), 0);
        EXPECT_LT(StartDocA(hdc, &doc), 1); // one document at a time
        EXPECT_GT(StartPage(hdc), 0);
        EXPECT_LT(StartPage(hdc), 0);
        TabbedTextOutA(hdc, 600, 600, "hello", 5, 0, nullptr, 600);
        EXPECT_GT(EndPage(hdc), 0);
        EXPECT_LT(EndPage(hdc), 0);
        EXPECT_GT(EndDoc(hdc), 0);
    }
    EXPECT_LT(EndDoc(hdc), 0);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"document-2.pdf", "document.pdf"}));
    EXPECT_GT(fs::file_size(folder + "/document.pdf"), 500u);
}

TEST_F(PrinterContext, DocumentNotEndedLeavesNoFile) {
    DOCINFOA doc{sizeof(DOCINFOA), "Report", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &doc), 0);
    StartPage(hdc);
    EXPECT_FALSE(FilesIn(folder).empty()); // the work file
    EXPECT_TRUE(DeleteDC(hdc));
    hdc = nullptr;
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_FALSE(DeleteDC(hdc));
}

TEST_F(PrinterContext, UnwritableFolderFailsStartDoc) {
    kovtest::TempPrefix::WriteFile(folder, "a file where the folder should be");
    DOCINFOA doc{sizeof(DOCINFOA), nullptr, nullptr, nullptr, 0};
    EXPECT_EQ(StartDocA(hdc, &doc), 0);
    EXPECT_LT(StartPage(hdc), 0);
}

TEST(PrinterHandles, UnknownHandlesFail) {
    HDC bogus = reinterpret_cast<HDC>(0x7);
    EXPECT_EQ(GetDeviceCaps(bogus, HORZRES), 0);
    EXPECT_EQ(SaveDC(bogus), 0);
    EXPECT_EQ(IntersectClipRect(bogus, 0, 0, 1, 1), ERROR);
    EXPECT_LT(StartPage(bogus), 0);
    EXPECT_FALSE(DeleteDC(bogus));
    EXPECT_FALSE(DeleteDC(nullptr));
}

TEST(PdfFolderPrinterNames, DocumentNamesBecomeSafeFileNames) {
    EXPECT_EQ(kov::PdfFolderPrinter::FileBaseName(""), "document");
    EXPECT_EQ(kov::PdfFolderPrinter::FileBaseName("Report"), "Report");
    EXPECT_EQ(kov::PdfFolderPrinter::FileBaseName("a/b\\c:d"), "a_b_c_d");
    EXPECT_EQ(kov::PdfFolderPrinter::FileBaseName(".."), "document..");
    EXPECT_EQ(kov::PdfFolderPrinter::FileBaseName("caf\xE9"), "caf\xC3\xA9");
}

TEST(TabStopPositions, RepeatOrListOrFallBack) {
    const INT one[] = {100};
    const INT zero[] = {0};
    const INT list[] = {30, 70};
    EXPECT_EQ(kov::TabStops(1, one, 0, 80).Next(0), 100);
    EXPECT_EQ(kov::TabStops(1, one, 0, 80).Next(100), 200);
    EXPECT_EQ(kov::TabStops(1, one, 50, 80).Next(120), 150);
    EXPECT_EQ(kov::TabStops(1, zero, 0, 80).Next(10), 80);
    EXPECT_EQ(kov::TabStops(0, nullptr, 0, 0).Next(5), 6); // never a zero distance
    EXPECT_EQ(kov::TabStops(2, list, 0, 80).Next(10), 30);
    EXPECT_EQ(kov::TabStops(2, list, 0, 80).Next(30), 70);
    EXPECT_EQ(kov::TabStops(2, list, 0, 80).Next(70), 150);
}

struct ConfigCase {
    const char* name;
    const char* text;
    bool printer;
    const char* folder;
    int paperWidth;
};

class PrinterConfigParse : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(PrinterConfigParse, ReadsFolderAndPaper) {
    const ConfigCase& c = GetParam();
    const auto config = kov::PrinterConfig::Parse(c.text, "/pfx");
    ASSERT_EQ(config.has_value(), c.printer);
    if (config) {
        EXPECT_EQ(config->pdfFolder, c.folder);
        EXPECT_EQ(config->paper.width, c.paperWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterConfigParse,
    ::testing::Values(ConfigCase{"Empty", "", false, "", 0},
                      ConfigCase{"NoFolder", "paper=letter\n", false, "", 0},
                      ConfigCase{"Absolute", "pdf_folder=/out\n", true, "/out", 4961},
                      ConfigCase{"Relative", "pdf_folder = prints \r\n", true, "/pfx/prints", 4961},
                      ConfigCase{"Letter", "[printer]\n; c\npdf_folder=/o\npaper=Letter\n", true,
                                 "/o", 5100},
                      ConfigCase{"UnknownPaper", "pdf_folder=/o\npaper=a3\n", true, "/o", 4961},
                      ConfigCase{"Commented", "#pdf_folder=/o\n", false, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
