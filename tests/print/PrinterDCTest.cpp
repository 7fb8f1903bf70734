// The printer context: the font's measurements, clipping and visibility, the saved states, the
// page content it writes, and the documents it leaves in a PDF folder.
#include "platform/gdi/PrinterDC.h"
#include "PdfInspection.h"
#include "kov/kovprinting.h"
#include "platform/gdi/FontMetrics.h"
#include "platform/gdi/PdfFolderPrinter.h"
#include "platform/gdi/PdfFont.h"
#include "platform/gdi/PdfPageContent.h"
#include "platform/gdi/PrinterConfig.h"
#include "platform/gdi/TabStops.h"
#include "support/TempPrefix.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Directory iteration has no fixed order, so the names are sorted before a test compares them with
// a literal list. The order is by byte: "document-2.pdf" comes before "document.pdf" because '-'
// is below '.'. The iterator throws if the folder does not exist, so call this after a job has
// created it.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The work files (".printing-...") in a folder.
std::vector<std::string> WorkFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : FilesIn(folder)) {
        // Searching backwards from position 0 can match only at the start, so a name with this
        // text further in is not counted.
        if (name.rfind(".printing-", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// Gives each test an A4 printer context that prints into its own scratch folder. TearDown runs
// before the members are destroyed, so the context is gone before the prefix it writes into.
class PrinterContext : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is only named here. UnwritableFolderFailsStartDoc relies on nothing being there
        // yet, so that it can put a plain file in its place.
        folder = prefix.Scratch() + "/out";
        hdc = kov::AttachDeviceContext(std::make_unique<kov::PrinterDC>(
            kov::PaperSize::A4(), std::make_unique<kov::PdfFolderPrinter>(folder)));
        ASSERT_NE(hdc, nullptr);
    }
    // A test that deletes the context itself sets hdc to null first; DeleteDC then just returns
    // FALSE here.
    void TearDown() override { DeleteDC(hdc); }

    kovtest::TempPrefix prefix;
    std::string folder;
    HDC hdc = nullptr;
};

TEST_F(PrinterContext, IsA600DpiA4Page) {
    // 210 mm / 25.4 * 600 = 4960.6 and 297 mm / 25.4 * 600 = 7015.7, both rounded to the nearest
    // pixel.
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 4961);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 7016);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTSIZE), 297);
    EXPECT_EQ(SetMapMode(hdc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(hdc, 2), 0); // only MM_TEXT
    // The page less a margin of 600 on each side: 4961 - 600 = 4361 and 7016 - 600 = 6416. DPtoLP
    // takes the RECT as two points, and under MM_TEXT with no shifted origin they come back
    // unchanged.
    RECT r{600, 600, 4361, 6416};
    EXPECT_TRUE(DPtoLP(hdc, reinterpret_cast<LPPOINT>(&r), 2));
    EXPECT_EQ(r.left, 600);
    EXPECT_EQ(r.bottom, 6416);
}

TEST_F(PrinterContext, MeasuresWithTheFixedFontsRealAdvances) {
    EXPECT_EQ(kov::FontMetrics::Default().FamilyName(), "DejaVu Sans Mono");
    INT widths[256];
    // Both ends of the range are inclusive, so 0 to 255 fills all 256 entries and a byte is its
    // own index.
    ASSERT_TRUE(GetCharWidthA(hdc, 0, 255, widths));
    // 10 points at 600 dpi; DejaVu Sans Mono advances 1233/2048 of the em.
    const int w = widths['x'];
    // The em is 10 * 600 / 72 = 83.33 pixels, and 83.33 * 1233 / 2048 = 50.17, which becomes 50
    // whole pixels.
    EXPECT_EQ(w, 50);
    // Tab and the zero byte have no glyph but still get a full cell. The high bytes are written as
    // ints because a signed char would give a negative index.
    for (int c : {int('A'), int('i'), int('W'), int(' '), 0xE9, 0x80, 0x09, 0x00}) {
        EXPECT_EQ(widths[c], w) << c;
    }
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(hdc, &tm));
    EXPECT_EQ(tm.tmAveCharWidth, w);
    // The cell has to be taller than the em of about 83 pixels; the upper bound only catches a
    // grossly wrong scale.
    EXPECT_GT(tm.tmHeight, 83);
    EXPECT_LT(tm.tmHeight, 120);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // The Windows flag reads the wrong way round: a set bit means variable pitch.
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 0); // fixed pitch

    // Tabs: the default stop is eight average widths; one stop repeats every that distance.
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(hdc, "\t", 1, 0, nullptr)), 8 * w);
    // "ab" ends at 100, the tab moves to the stop at 400 and "c" ends at 450, which is nine widths
    // of 50.
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(hdc, "ab\tc", 4, 0, nullptr)), 9 * w);
    const INT stop = 3 * w;
    // "abc" ends exactly on the stop at 150. A tab that starts on a stop goes to the next one,
    // 300, and "d" ends at 350.
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(hdc, "abc\td", 5, 1, &stop)), 7 * w);
    EXPECT_EQ(HIWORD(GetTabbedTextExtentA(hdc, "a", 1, 0, nullptr)), tm.tmHeight);
    // The result is the extent of the text, not its end position. With the tab origin equal to the
    // start x of 100, "ab" ends at 100 units, the tab at 150 and "c" at 200.
    EXPECT_EQ(LOWORD(TabbedTextOutA(hdc, 100, 100, "ab\tc", 4, 1, &stop, 100)), 4 * w);
}

TEST_F(PrinterContext, ClippingAndVisibility) {
    EXPECT_TRUE(RectVisible(hdc, std::array<RECT, 1>{RECT{0, 0, 10, 10}}.data()));
    // SaveDC returns the level it stored, counted from 1. RestoreDC accepts that number, or a
    // negative count back from the newest level.
    EXPECT_EQ(SaveDC(hdc), 1);
    EXPECT_EQ(IntersectClipRect(hdc, 100, 100, 200, 200), SIMPLEREGION);
    const RECT inside{150, 150, 300, 300};
    // The right and bottom edges of a clip are exclusive, so a clip up to 200 shares no pixel with
    // a rectangle that starts at 200.
    const RECT touching{200, 200, 300, 300};
    EXPECT_TRUE(RectVisible(hdc, &inside));
    EXPECT_FALSE(RectVisible(hdc, &touching));
    EXPECT_EQ(SaveDC(hdc), 2);
    EXPECT_EQ(IntersectClipRect(hdc, 0, 0, 0, 0), NULLREGION);
    EXPECT_FALSE(RectVisible(hdc, &inside));
    EXPECT_EQ(IntersectClipRect(hdc, 0, 0, 500, 500), NULLREGION); // stays empty
    // Drops level 2 and brings back the clip that was in force when it was saved, 100 to 200,
    // rather than the empty one.
    EXPECT_TRUE(RestoreDC(hdc, -1));
    EXPECT_TRUE(RectVisible(hdc, &inside));
    EXPECT_FALSE(RestoreDC(hdc, 2)); // level 2 no longer exists
    // Level 1 was saved before any clipping, so the whole page is visible again and the rectangle
    // at 200 with it.
    EXPECT_TRUE(RestoreDC(hdc, 1));
    EXPECT_TRUE(RectVisible(hdc, &touching));
    // The stack is empty now, so a relative restore has nothing to go back to; 0 names no level at
    // all.
    EXPECT_FALSE(RestoreDC(hdc, -1));
    EXPECT_FALSE(RestoreDC(hdc, 0));
}

TEST(PrinterFont, IsSizedSoThatItsAdvanceIsWholePixels) {
    const kov::FontMetrics& font = kov::FontMetrics::Default();
    // 1233/2048 of the em is 50.17 pixels at 10 points: the size is 50/50.17 of that.
    EXPECT_NEAR(font.EmSize(), 50.0 * 2048 / 1233, 1e-9);
    // 50 * 2048 / 1233 is 83.05 pixels, against 83.33 for an exact 10 points: the font is shrunk
    // by about a third of a percent.
    EXPECT_NEAR(font.EmSize() / (10.0 * 600 / 72), 0.9966, 0.0001);
    // The font as the document draws it (its Widths and its size, as written) advances every
    // glyph by the whole pixels the layout counts with.
    const kov::PdfFont pdfFont(font);
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        // Bytes without a glyph are left out. The layout gives them a width, but the document does
        // not draw them, so there is no advance to compare.
        if (font.HasGlyph(byte)) {
            EXPECT_NEAR(pdfFont.Advance(byte), font.Width(byte), 1e-6) << b;
        }
    }
}

// One byte and the glyph expected for it. Without a glyph, glyphCharacter is 0, the value
// GlyphCodePoint returns in that case.
struct GlyphCase {
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // letters and digits.
    const char* name;
    unsigned char byte;
    bool hasGlyph;
    char32_t glyphCharacter;
};

// GoogleTest finds this overload by argument type and shows the case's name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const GlyphCase& c, std::ostream* os) {
    *os << c.name;
}

class PrinterFontGlyphs : public ::testing::TestWithParam<GlyphCase> {};

// The glyph a viewer shows for a byte of WinAnsiEncoding is the one measured.
TEST_P(PrinterFontGlyphs, EachByteHasTheGlyphOfItsCharacter) {
    const GlyphCase& c = GetParam();
    const kov::FontMetrics& font = kov::FontMetrics::Default();
    EXPECT_EQ(font.HasGlyph(c.byte), c.hasGlyph);
    EXPECT_EQ(font.GlyphCodePoint(c.byte), c.glyphCharacter);
    // Holds for the bytes without a glyph too: they still move the pen by a full cell, which is
    // why text after them in a page's content is placed with a new offset.
    EXPECT_EQ(font.Width(c.byte), 50);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterFontGlyphs,
    ::testing::Values(
        GlyphCase{"Letter", 'A', true, U'A'}, GlyphCase{"Space", ' ', true, U' '},
        GlyphCase{"Euro", 0x80, true, U'\u20AC'}, GlyphCase{"LowQuote", 0x84, true, U'\u201E'},
        GlyphCase{"SmallYDiaeresis", 0xFF, true, U'\u00FF'},
        // WinAnsiEncoding names these "space" and "hyphen".
        GlyphCase{"NoBreakSpace", 0xA0, true, U' '}, GlyphCase{"SoftHyphen", 0xAD, true, U'-'},
        GlyphCase{"Tab", '\t', false, 0}, GlyphCase{"Delete", 0x7F, false, 0},
        // The five bytes Windows-1252 leaves undefined print nothing.
        GlyphCase{"Undefined81", 0x81, false, 0}, GlyphCase{"Undefined8D", 0x8D, false, 0},
        GlyphCase{"Undefined8F", 0x8F, false, 0}, GlyphCase{"Undefined90", 0x90, false, 0},
        GlyphCase{"Undefined9D", 0x9D, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What one text call on a fresh page writes into the page's content. The page is A4 (7016
// pixels high), the font's ascent 78 pixels: a line drawn at y = 600 has its baseline at
// 7016 - 678 = 6338 in the page's upward coordinates.
struct ContentCase {
    const char* name;
    std::string text;
    std::string expected; // a part of the page's content; empty: no text object at all
};

void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << c.name;
}

class PrinterPageContent : public ::testing::TestWithParam<ContentCase> {
protected:
    // A fresh folder for each case, so the file is named document.pdf and does not get the number
    // that a second document in the same folder would.
    kovtest::TempPrefix prefix;
};

TEST_P(PrinterPageContent, TextCallBecomesOneTextObjectAtTheLayoutsPositions) {
    const ContentCase& c = GetParam();
    const std::string folder = prefix.Scratch() + "/out";
    HDC hdc = kov::AttachDeviceContext(std::make_unique<kov::PrinterDC>(
        kov::PaperSize::A4(), std::make_unique<kov::PdfFolderPrinter>(folder)));
    // The document name is null, which makes "document" the base of the file name read back below.
    DOCINFOA doc{sizeof(DOCINFOA), nullptr, nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &doc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    // A single stop repeats, here every 400 units from the origin 600, so the stops lie at 1000,
    // 1400 and so on. That gives the "400 0 Td" steps and the 1000 of the leading tab in the
    // table.
    const INT tab = 400;
    TabbedTextOutA(hdc, 600, 600, c.text.data(), static_cast<int>(c.text.size()), 1, &tab, 600);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    const kovtest::PdfInspection pdf = kovtest::PdfInspection::Read(folder + "/document.pdf");
    ASSERT_EQ(pdf.pageContents.size(), 1u);
    const std::string& content = pdf.pageContents[0];
    // When no byte of the call has a glyph, the page holds no text object, and the file carries no
    // font either.
    if (c.expected.empty()) {
        EXPECT_EQ(kovtest::PdfInspection::Count(content, "BT"), 0) << content;
        EXPECT_FALSE(pdf.font.present);
        return;
    }
    EXPECT_EQ(kovtest::PdfInspection::Count(content, "BT "), 1) << content;
    EXPECT_NE(content.find(c.expected), std::string::npos) << content;
    EXPECT_TRUE(pdf.font.present);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterPageContent,
    ::testing::Values(
        ContentCase{"Plain", "abc", "BT 600 6338 Td (abc)Tj ET"},
        // A tab ends the run; the next starts at the tab stop, relative to the run before.
        ContentCase{"Tab", "a\tb\tc", "600 6338 Td (a)Tj 400 0 Td (b)Tj 400 0 Td (c)Tj ET"},
        ContentCase{"LeadingTab", "\tx", "1000 6338 Td (x)Tj ET"},
        ContentCase{"Parentheses", "f(x)\\", "(f\\(x\\)\\\\)Tj"},
        // Windows-1252 bytes go in as they are.
        ContentCase{"Accents", "\x80\xE9\xFF\x9F", "(\x80\xE9\xFF\x9F)Tj"},
        // A byte without a glyph moves the pen like the missing glyph, and draws nothing.
        ContentCase{"UndefinedByte",
                    "a\x81"
                    "b",
                    "(a)Tj 100 0 Td (b)Tj"},
        ContentCase{"LineFeed", "a\nb", "(a)Tj 100 0 Td (b)Tj"},
        ContentCase{"OnlyControlBytes", "\x01\t\x7F", ""}, ContentCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A font whose advances are not whole pixels (a proportional one, measured in rounded pixels
// as the layout measures): where the font's own advances drift from the layout's pens, the run
// is broken and the next glyph placed at the layout's pen, so no glyph is more than a hundredth
// of a pixel off.
TEST(PrinterPageContentDrift, GlyphsStayAtTheLayoutsPensWithAProportionalFont) {
    // The test needs DejaVu Sans on the machine. The family name is checked as well, so that it
    // does not run on some other font.
    std::unique_ptr<kov::TrueTypeFont> file = kov::TrueTypeFont::FindFamily("DejaVu Sans");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->FamilyName(), "DejaVu Sans");
    const kov::FontMetrics metrics(std::move(file));
    kov::PdfFont font(metrics);
    kov::PdfPageContent page(font, 7016);
    const std::string text = "illumination WAVE, Mississippi; fffiii jjj ... MMMWWW";
    std::vector<int> pens;
    int pen = 600;
    for (char c : text) {
        // The pen is advanced before it is stored, so pens[i] is where glyph i ends and glyph i +
        // 1 begins. The first glyph starts at 600, which is not in the list.
        pen += metrics.Width(static_cast<unsigned char>(c));
        pens.push_back(pen);
    }
    // The rectangle is the whole A4 page. 678 is the baseline, the line's top at 600 plus an
    // ascent of 78.
    page.AddText(RECT{0, 0, 4961, 7016}, 600, 678, text.data(), static_cast<int>(text.size()),
                 pens.data());
    const std::string content = page.Finish();

    // Replays the text object: "x y Td" moves the line start, "(...)Tj" shows glyphs.
    std::istringstream in(content.substr(content.find("BT ") + 3));
    std::vector<double> placed;
    double lineStart = 0;
    bool first = true;
    std::string token;
    while (in >> token && token != "ET") {
        // The stream splits at white space, so a shown string with spaces arrives in several
        // tokens, which are joined again until one ends in ")Tj". This works because the sample
        // has only single spaces and no parentheses or backslashes that would be escaped.
        if (token[0] == '(') {
            std::string shown = token.substr(1);
            // The length is tested first: for a run that starts with a space the token is a lone
            // "(", which leaves an empty string, and substr would throw on the wrapped position.
            while (shown.size() < 3 || shown.substr(shown.size() - 3) != ")Tj") {
                std::string more;
                in >> more;
                shown += " " + more;
            }
            shown.resize(shown.size() - 3);
            double x = lineStart;
            for (char c : shown) {
                placed.push_back(x);
                // Steps by the font's own fractional advance, as a viewer does, and not by the
                // rounded width. The drift between the two is what the test measures.
                x += font.Advance(static_cast<unsigned char>(c));
            }
            continue;
        }
        std::string y, op;
        in >> y >> op;
        ASSERT_EQ(op, "Td") << content;
        // The first Td counts from the page's origin. Later ones count from the start of the
        // previous run, not from where its last glyph ended.
        lineStart = first ? std::stod(token) : lineStart + std::stod(token);
        first = false;
    }
    // As many positions as bytes means that breaking the runs neither lost nor repeated a glyph.
    ASSERT_EQ(placed.size(), text.size()) << content;
    // Without a second Td the text would be one unbroken run, and the correction of the drift
    // would not have been exercised.
    EXPECT_GT(kovtest::PdfInspection::Count(content, " Td"), 1) << content;
    for (size_t i = 0; i < text.size(); ++i) {
        // Glyph i starts where glyph i - 1 ended, hence the shifted index and the special case for
        // the first.
        EXPECT_NEAR(placed[i], i == 0 ? 600 : pens[i - 1], 0.01) << i << " " << content;
    }
}

// Two lines share the first clip, one has a second clip and one falls under an empty clip. The
// content should hold three text objects and two rectangles.
TEST_F(PrinterContext, EachClipChangeIsOneClipRectangle) {
    DOCINFOA doc{sizeof(DOCINFOA), nullptr, nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &doc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    SaveDC(hdc);
    IntersectClipRect(hdc, 600, 600, 4361, 6416);
    TabbedTextOutA(hdc, 600, 600, "one", 3, 0, nullptr, 600);
    TabbedTextOutA(hdc, 600, 698, "two", 3, 0, nullptr, 600);
    RestoreDC(hdc, -1);
    // The restore above removed the first clip. Without it the new rectangle would be intersected
    // with the old one instead of starting from the whole page.
    SaveDC(hdc);
    IntersectClipRect(hdc, 600, 600, 2000, 2000);
    TabbedTextOutA(hdc, 600, 796, "three", 5, 0, nullptr, 600);
    // Leaves nothing visible, so the next text is dropped from the content and no third rectangle
    // is written for it.
    IntersectClipRect(hdc, 0, 0, 0, 0);
    TabbedTextOutA(hdc, 600, 894, "hidden", 6, 0, nullptr, 600);
    RestoreDC(hdc, -1);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);

    const kovtest::PdfInspection pdf = kovtest::PdfInspection::Read(folder + "/document.pdf");
    ASSERT_EQ(pdf.pageContents.size(), 1u);
    const std::string& content = pdf.pageContents[0];
    EXPECT_EQ(kovtest::PdfInspection::Count(content, "BT "), 3) << content;
    EXPECT_EQ(kovtest::PdfInspection::Count(content, " re W n"), 2) << content;
    // Rectangles in the page's upward coordinates: x, 7016 - bottom, width, height.
    const size_t first = content.find("q 600 600 3761 5816 re W n");
    // The first rectangle is 7016 - 6416 = 600 up, 4361 - 600 = 3761 wide and 5816 high; this one
    // is 7016 - 2000 = 5016 up and 1400 square. The leading "Q" matters: a PDF clip can only
    // shrink, so the old state has to be closed before another clip is set.
    const size_t second = content.find("Q q 600 5016 1400 1400 re W n");
    ASSERT_NE(first, std::string::npos) << content;
    ASSERT_NE(second, std::string::npos) << content;
    EXPECT_LT(first, content.find("(two)"));
    EXPECT_LT(content.find("(two)"), second);
    EXPECT_EQ(content.find("hidden"), std::string::npos);
    // Each saved graphics state has to be closed again before the page ends.
    EXPECT_EQ(kovtest::PdfInspection::Count(content, "q "),
              kovtest::PdfInspection::Count(content, "Q"));
}

TEST_F(PrinterContext, EachDocumentBecomesOnePdfFile) {
    DOCINFOA doc{sizeof(DOCINFOA), nullptr, nullptr, nullptr, 0};
    // The second round shows that one context can print again after EndDoc, and that the new file
    // gets a number instead of replacing the first.
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(StartDocA(hdc, &doc), 0);
        EXPECT_LT(StartDocA(hdc, &doc), 1); // one document at a time
        EXPECT_GT(StartPage(hdc), 0);
        // Pages do not nest: a second StartPage fails, and so does an EndPage without an open
        // page. Neither failure disturbs the document, as EndDoc still succeeds.
        EXPECT_LT(StartPage(hdc), 0);
        TabbedTextOutA(hdc, 600, 600, "hello", 5, 0, nullptr, 600);
        EXPECT_GT(EndPage(hdc), 0);
        EXPECT_LT(EndPage(hdc), 0);
        EXPECT_GT(EndDoc(hdc), 0);
    }
    EXPECT_LT(EndDoc(hdc), 0);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"document-2.pdf", "document.pdf"}));
    // Only tells a written document from an empty or barely begun file.
    EXPECT_GT(fs::file_size(folder + "/document.pdf"), 500u);
}

TEST_F(PrinterContext, DocumentNotEndedLeavesNoFile) {
    DOCINFOA doc{sizeof(DOCINFOA), "Report", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &doc), 0);
    StartPage(hdc);
    EXPECT_FALSE(FilesIn(folder).empty()); // the work file
    EXPECT_TRUE(DeleteDC(hdc));
    // Keeps TearDown from deleting the same handle again, and is the null handle for the last
    // check.
    hdc = nullptr;
    // Deleting the context with a document still open removes the work file and delivers nothing.
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_FALSE(DeleteDC(hdc));
}

// A PDF-folder printer that counts the documents handed over to it.
class CountingPdfPrinter : public kov::PdfFolderPrinter {
public:
    // The counter belongs to the test, because the context takes ownership of the printer. It is
    // held by reference, so it must outlive the context.
    CountingPdfPrinter(std::string folder, int& delivered)
        : PdfFolderPrinter(std::move(folder)), m_delivered(delivered) {}
    bool Deliver(const std::string& workFile, const std::string& docName) override {
        // Counts before delivering, so an attempt that fails is counted as well.
        ++m_delivered;
        return PdfFolderPrinter::Deliver(workFile, docName);
    }

private:
    int& m_delivered;
};

// What counts is finished pages: a document is delivered once at least one page was ended.
// endedPages may be at most one less than startedPages, because a new page cannot start while one
// is open.
struct DocumentCase {
    const char* name;
    int startedPages;
    int endedPages;
    int deliveredPdfs;
};

void PrintTo(const DocumentCase& c, std::ostream* os) {
    *os << c.name;
}

class PrinterDocuments : public ::testing::TestWithParam<DocumentCase> {
protected:
    kovtest::TempPrefix prefix;
};

TEST_P(PrinterDocuments, OnlyADocumentWithAFinishedPageIsPrinted) {
    const DocumentCase& c = GetParam();
    const std::string folder = prefix.Scratch() + "/out";
    int delivered = 0;
    HDC hdc = kov::AttachDeviceContext(std::make_unique<kov::PrinterDC>(
        kov::PaperSize::A4(), std::make_unique<CountingPdfPrinter>(folder, delivered)));
    DOCINFOA doc{sizeof(DOCINFOA), nullptr, nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &doc), 0);
    for (int page = 0; page < c.startedPages; ++page) {
        ASSERT_GT(StartPage(hdc), 0);
        // Ends the first endedPages pages and leaves the next one open. With 2 started and 1
        // ended, page 0 is finished and page 1 is still open at EndDoc.
        if (page < c.endedPages) {
            ASSERT_GT(EndPage(hdc), 0);
        }
    }
    // EndDoc reports success even when there was nothing to print.
    EXPECT_GT(EndDoc(hdc), 0);
    EXPECT_EQ(delivered, c.deliveredPdfs);
    const std::vector<std::string> expected =
        c.deliveredPdfs ? std::vector<std::string>{"document.pdf"} : std::vector<std::string>{};
    // With nothing delivered the folder has to be empty, so the work file must be gone too.
    EXPECT_EQ(FilesIn(folder), expected);
    EXPECT_TRUE(DeleteDC(hdc));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrinterDocuments,
                         ::testing::Values(DocumentCase{"NoPage", 0, 0, 0},
                                           DocumentCase{"PageNeverEnded", 1, 0, 0},
                                           DocumentCase{"OnePage", 1, 1, 1},
                                           DocumentCase{"LastPageNeverEnded", 2, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another process that prints into the same folder: it starts a document and a page, then
// waits until it is told to finish, or is killed.
class PrintingProcess {
public:
    // Each pipe carries one byte: the child answers 'y' or 'n' once its page is started, then
    // waits for the go-ahead. Since the constructor waits for that answer, the child's work file
    // is already in the folder when the caller lists it.
    explicit PrintingProcess(const std::string& folder) {
        if (pipe(m_toChild) != 0 || pipe(m_fromChild) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            // Does not return, so everything below runs in the parent alone.
            RunChild(folder);
        }
        close(m_toChild[0]);
        // The parent gives up its copy of the writing end. If it kept it, the read below would
        // block forever when the child died before answering, instead of seeing the end of the
        // pipe.
        close(m_fromChild[1]);
        char answer = 0;
        m_started = m_pid > 0 && read(m_fromChild[0], &answer, 1) == 1 && answer == 'y';
    }
    // Ends and reaps a child that is still waiting, so a test that stops early leaves no process
    // behind. The check on m_pid is essential: kill with -1 would signal every process the user
    // may signal.
    ~PrintingProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        close(m_toChild[1]);
        close(m_fromChild[0]);
    }
    // A copy would close the same descriptors and kill the same child a second time.
    PrintingProcess(const PrintingProcess&) = delete;
    PrintingProcess& operator=(const PrintingProcess&) = delete;

    bool Started() const { return m_started; }
    // Call this only after Started() returned true. SIGKILL cannot be caught, so the child gets no
    // chance to remove its work file, and the wait makes sure that it has ended before the test
    // goes on.
    void Kill() {
        kill(m_pid, SIGKILL);
        Wait();
    }
    // True when the child delivered its document.
    bool Finish() {
        const char go = 'g';
        if (write(m_toChild[1], &go, 1) != 1) {
            return false;
        }
        const int status = Wait();
        // A child ended by a signal has no exit code, so that is ruled out first.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    [[noreturn]] void RunChild(const std::string& folder) {
        HDC hdc = kov::AttachDeviceContext(std::make_unique<kov::PrinterDC>(
            kov::PaperSize::A4(), std::make_unique<kov::PdfFolderPrinter>(folder)));
        DOCINFOA doc{sizeof(DOCINFOA), "child", nullptr, nullptr, 0};
        // The short-circuit matters: no page is started when the document could not be.
        const char started = StartDocA(hdc, &doc) > 0 && StartPage(hdc) > 0 ? 'y' : 'n';
        char go = 0;
        if (write(m_fromChild[1], &started, 1) != 1 || read(m_toChild[0], &go, 1) != 1) {
            _exit(2);
        }
        TabbedTextOutA(hdc, 600, 600, "child", 5, 0, nullptr, 600);
        // Leaves with _exit so that the forked copy does not run the test program's exit handlers
        // or flush output buffered before the fork. The code is 0 only if both calls succeeded.
        _exit(EndPage(hdc) > 0 && EndDoc(hdc) > 0 ? 0 : 1);
    }
    int Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        // Marks the child as reaped, so that the destructor does not signal a process id that may
        // have been given to another process.
        m_pid = -1;
        return status;
    }

    int m_toChild[2] = {-1, -1};
    int m_fromChild[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_started = false;
};

TEST_F(PrinterContext, WorkFileOfAKilledJobIsRemovedByTheNextJobButNotThatOfARunningOne) {
    PrintingProcess killed(folder);
    ASSERT_TRUE(killed.Started());
    // Listed before the second process starts, while there is only one work file, to learn which
    // name belongs to the first.
    const std::vector<std::string> killedWork = WorkFilesIn(folder);
    ASSERT_EQ(killedWork.size(), 1u);
    PrintingProcess running(folder);
    ASSERT_TRUE(running.Started());
    std::vector<std::string> runningWork = WorkFilesIn(folder);
    ASSERT_EQ(runningWork.size(), 2u); // the first job is still running: its file stays
    // Takes out the first job's name and leaves the second job's at index 0.
    runningWork.erase(std::find(runningWork.begin(), runningWork.end(), killedWork[0]));
    killed.Kill();

    DOCINFOA doc{sizeof(DOCINFOA), "Report", nullptr, nullptr, 0};
    // Starting a document is what clears the killed job's file away. The two that remain are the
    // running child's and this job's own.
    ASSERT_GT(StartDocA(hdc, &doc), 0);
    std::vector<std::string> work = WorkFilesIn(folder);
    EXPECT_EQ(std::count(work.begin(), work.end(), killedWork[0]), 0);
    EXPECT_EQ(std::count(work.begin(), work.end(), runningWork[0]), 1);
    EXPECT_EQ(work.size(), 2u);
    ASSERT_GT(StartPage(hdc), 0);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);

    // The other process's job was left alone and ends as it should.
    EXPECT_TRUE(running.Finish());
    // 'R' sorts before 'c' by byte value. No work file is left once both jobs have ended.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"Report.pdf", "child.pdf"}));
}

TEST_F(PrinterContext, UnwritableFolderFailsStartDoc) {
    // A plain file takes the folder's path, so neither the folder nor a work file in it can be
    // created.
    kovtest::TempPrefix::WriteFile(folder, "a file where the folder should be");
    DOCINFOA doc{sizeof(DOCINFOA), nullptr, nullptr, nullptr, 0};
    EXPECT_EQ(StartDocA(hdc, &doc), 0);
    // The failed StartDoc left no document open, so there is nothing to start a page in.
    EXPECT_LT(StartPage(hdc), 0);
}

TEST(PrinterHandles, UnknownHandlesFail) {
    // A value that was not obtained from AttachDeviceContext. The calls differ in how they report
    // failure: 0, ERROR, a negative number or FALSE.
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
    // Left alone, ".." would name the parent folder.
    EXPECT_EQ(kov::PdfFolderPrinter::FileBaseName(".."), "document..");
    // The name arrives in Windows-1252, where 0xE9 is an accented e, and becomes its two UTF-8
    // bytes.
    EXPECT_EQ(kov::PdfFolderPrinter::FileBaseName("caf\xE9"), "caf\xC3\xA9");
}

TEST(TabStopPositions, RepeatOrListOrFallBack) {
    const INT one[] = {100};
    const INT zero[] = {0};
    const INT list[] = {30, 70};
    EXPECT_EQ(kov::TabStops(1, one, 0, 80).Next(0), 100);
    // A position already on a stop moves to the next one, so a tab has some width wherever it
    // starts.
    EXPECT_EQ(kov::TabStops(1, one, 0, 80).Next(100), 200);
    // Stops are counted from the origin: 50 + 100 = 150 is the first one past 120.
    EXPECT_EQ(kov::TabStops(1, one, 50, 80).Next(120), 150);
    // A single stop of 0 cannot repeat, so the default distance of 80 is used.
    EXPECT_EQ(kov::TabStops(1, zero, 0, 80).Next(10), 80);
    EXPECT_EQ(kov::TabStops(0, nullptr, 0, 0).Next(5), 6); // never a zero distance
    EXPECT_EQ(kov::TabStops(2, list, 0, 80).Next(10), 30);
    EXPECT_EQ(kov::TabStops(2, list, 0, 80).Next(30), 70);
    // Past the last listed stop the default distance is added to that stop: 70 + 80 = 150, not the
    // next multiple of 80.
    EXPECT_EQ(kov::TabStops(2, list, 0, 80).Next(70), 150);
}

// When printer is false, Parse returns no value, and folder and paperWidth are not compared.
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
    // The second argument is the base for a relative folder: "prints" becomes "/pfx/prints", while
    // "/out" stays as it is.
    const auto config = kov::PrinterConfig::Parse(c.text, "/pfx");
    ASSERT_EQ(config.has_value(), c.printer);
    if (config) {
        EXPECT_EQ(config->pdfFolder, c.folder);
        EXPECT_EQ(config->paper.width, c.paperWidth);
    }
}

// A folder is what makes a printer; paper alone does not. Spaces around the key and value, a
// trailing carriage return, a section line and comment lines are passed over. Letter is 8.5 * 600
// = 5100 wide; a missing or unknown paper gives A4 with 4961.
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
