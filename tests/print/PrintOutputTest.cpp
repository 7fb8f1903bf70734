// Real output: text files printed through the prefix's PDF printer, checked with qpdf and with
// poppler's pdfinfo, pdffonts, pdftotext and pdftoppm; GTK's print dialog under Xvfb.
#include "PdfInspection.h"
#include "PrintTestSupport.h"
#include "kov/kovwindows.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/FontMetrics.h"
#include "platform/gdi/PdfFolderPrinter.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/gdi/TabStops.h"
#include "print/CPrinterSelection.h"
#include "print/PrintTextFile.h"
#include "winuser.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtk/gtkunixprint.h>
#include <set>
#include <sstream>

namespace kovtest {
namespace {

namespace fs = std::filesystem;

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        out.append(buf.data(), n);
    }
    pclose(pipe);
    return out;
}

std::string WithoutWhiteSpace(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c > ' ') {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// pdftotext ends every page with a form feed.
int PagesWithText(const std::string& extracted) {
    int pages = 0;
    std::istringstream in(extracted);
    std::string page;
    while (std::getline(in, page, '\f')) {
        pages += WithoutWhiteSpace(page).empty() ? 0 : 1;
    }
    return pages;
}

int PageCount(const std::string& pdf) {
    std::istringstream info(RunCommand("pdfinfo '" + pdf + "'"));
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("Pages:", 0) == 0) {
            return std::stoi(line.substr(6));
        }
    }
    return -1;
}

// A text of many CR LF lines: short ones, blank ones, long ones that wrap, tabs, accents.
std::string SampleText() {
    std::string text;
    for (int i = 0; i < 120; ++i) {
        text += "Line " + std::to_string(i) +
                "\tcaf\xE9 \x80"
                "5\r\n";
        if (i % 7 == 0) {
            text += "\r\n";
        }
        if (i % 5 == 0) {
            for (int w = 0; w < 40; ++w) {
                text += "word" + std::to_string(w) + (w % 9 == 8 ? "\t" : " ");
            }
            text += "\r\n";
        }
        if (i % 30 == 0) {
            text += std::string(75, 'M') + "\r\n";  // exactly the line's width
            text += std::string(200, 'W') + "\r\n"; // cut at the fit point
        }
    }
    return text;
}

class PdfPrinterOutput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KOV_PRINT_DIALOG", "headless", 1);
        pdfFolder = prefix.Scratch() + "/pdf";
        TempPrefix::WriteFile(prefix.Prefix() + "/printer.ini",
                              "pdf_folder=" + pdfFolder + "\npaper=a4\n");
    }
    void TearDown() override {
        kov::ClearPrintDialogOverride();
        unsetenv("KOV_PRINT_DIALOG");
    }

    // What the PDF folder holds, work files included.
    std::vector<std::string> FilesInPdfFolder() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(pdfFolder, ec)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    // Prints the text and returns the one PDF it made.
    std::string Print(const std::string& content) {
        const std::string path =
            DosPath(TempPrefix::WriteFile(prefix.Scratch() + "/in.txt", content));
        PrintTextFile(path.c_str());
        counted = CPrinterSelection::Instance().m_pd.nMaxPage;
        std::vector<std::string> pdfs;
        for (const auto& e : fs::directory_iterator(pdfFolder)) {
            pdfs.push_back(e.path().string());
        }
        EXPECT_EQ(pdfs.size(), 1u);
        return pdfs.empty() ? "" : pdfs[0];
    }

    TempPrefix prefix;
    std::string pdfFolder;
    int counted = 0;
};

TEST_F(PdfPrinterOutput, PagesAndTextAreThoseOfTheFile) {
    const std::string text = SampleText();
    const std::string pdf = Print(text);
    ASSERT_FALSE(pdf.empty());
    EXPECT_GT(counted, 3);
    EXPECT_EQ(PageCount(pdf), counted);

    const std::string extracted = RunCommand("pdftotext -enc UTF-8 '" + pdf + "' -");
    EXPECT_EQ(WithoutWhiteSpace(extracted), WithoutWhiteSpace(kov::Cp1252::ToUtf8(text)));
    // Every counted page carries text: the count is the pages that the text needs.
    EXPECT_EQ(PagesWithText(extracted), counted);

    // Long lines were wrapped: no printed line is longer than the 75 columns of the page.
    std::istringstream lines(extracted);
    std::string line;
    size_t longest = 0;
    int printedLines = 0;
    while (std::getline(lines, line)) {
        longest = std::max(longest, static_cast<size_t>(g_utf8_strlen(line.c_str(), -1)));
        printedLines += line.empty() ? 0 : 1;
    }
    EXPECT_LE(longest, 75u);
    EXPECT_GT(printedLines, 120 + 24 * 5);
    // The word after the wrap begins a line of its own.
    EXPECT_NE(extracted.find("\nword"), std::string::npos);
}

TEST_F(PdfPrinterOutput, RenderedTextLiesInsideTheMargins) {
    const std::string pdf = Print(SampleText());
    ASSERT_FALSE(pdf.empty());
    const std::string png = prefix.Scratch() + "/page";
    RunCommand("pdftoppm -gray -r 60 -f 1 -l 1 -singlefile '" + pdf + "' '" + png + "'");
    std::ifstream in(png + ".pgm", std::ios::binary);
    ASSERT_TRUE(in);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    ASSERT_EQ(magic, "P5");
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    ASSERT_NEAR(width, 496, 1); // A4 at 60 dpi
    // The margins are 600 device pixels, an inch: 60 pixels here.
    int dark = 0, outside = 0, minX = width, maxX = 0, minY = height, maxY = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[static_cast<size_t>(y) * width + x] < 128) {
                ++dark;
                outside += (x < 59 || x > width - 59 || y < 59 || y > height - 59) ? 1 : 0;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    EXPECT_GT(dark, 2000);
    EXPECT_EQ(outside, 0) << minX << "," << minY << " .. " << maxX << "," << maxY;
    // The text reaches from the left margin nearly to the right one, and down the page.
    EXPECT_LT(minX, 64);
    EXPECT_GT(maxX, width - 70);
    EXPECT_GT(maxY, height - 75);
}

TEST_F(PdfPrinterOutput, EveryByteValuePrints) {
    std::string binary;
    for (int round = 0; round < 40; ++round) {
        for (int b = 1; b < 256; ++b) {
            binary += static_cast<char>(b);
        }
    }
    const std::string pdf = Print(binary);
    ASSERT_FALSE(pdf.empty());
    EXPECT_GE(counted, 1);
    EXPECT_EQ(PageCount(pdf), counted);
}

TEST_F(PdfPrinterOutput, LineFeedOnlyTextWrapsAtItsLineFeeds) {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "short line " + std::to_string(i) + "\n";
    }
    const std::string pdf = Print(text);
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(PageCount(pdf), counted);
    const std::string extracted = RunCommand("pdftotext '" + pdf + "' -");
    EXPECT_EQ(WithoutWhiteSpace(extracted), WithoutWhiteSpace(text));
    EXPECT_EQ(PagesWithText(extracted), counted);
    // Several short lines share each printed line of 75 columns.
    EXPECT_NE(extracted.find("short line 0 short line 1 "), std::string::npos);
}

TEST_F(PdfPrinterOutput, TenMegabyteLineWithoutWhiteSpace) {
    const std::string text(10u << 20, 'q');
    const std::string pdf = Print(text);
    ASSERT_FALSE(pdf.empty());
    EXPECT_GT(counted, 1000);
    EXPECT_EQ(PageCount(pdf), counted);
}

TEST_F(PdfPrinterOutput, EmptyFileGivesOneBlankPage) {
    const std::string pdf = Print("");
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(PageCount(pdf), 1);
    EXPECT_EQ(WithoutWhiteSpace(RunCommand("pdftotext '" + pdf + "' -")), "");
}

// The file as other programs read it: qpdf checks its structure, poppler lists its font.
TEST_F(PdfPrinterOutput, FileIsSoundAndEmbedsTheFontAsASubset) {
    const std::string pdf = Print(SampleText());
    ASSERT_FALSE(pdf.empty());
    const std::string check = RunCommand("qpdf --check '" + pdf + "' 2>&1; echo status=$?");
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    EXPECT_NE(check.find("status=0"), std::string::npos) << check;

    // name, type, encoding, emb, sub, uni, object number, generation
    std::istringstream fonts(RunCommand("pdffonts '" + pdf + "'"));
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(fonts, line)) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string f; fields >> f;) {
            row.push_back(f);
        }
        if (row.size() == 8 && row[1] == "TrueType") {
            rows.push_back(row);
        }
    }
    ASSERT_EQ(rows.size(), 1u) << RunCommand("pdffonts '" + pdf + "'");
    const std::vector<std::string>& font = rows[0];
    EXPECT_EQ(font[0].size(), std::string("ABCDEF+DejaVuSansMono").size()) << font[0];
    EXPECT_EQ(font[0].substr(6), "+DejaVuSansMono");
    EXPECT_EQ(font[2], "WinAnsi");
    EXPECT_EQ(font[3], "yes"); // embedded
    EXPECT_EQ(font[4], "yes"); // as a subset
    EXPECT_EQ(font[5], "yes"); // with a ToUnicode map

    // Widths from the font: 1233/2048 of the em for each character.
    const PdfInspection inspected = PdfInspection::Read(pdf);
    ASSERT_TRUE(inspected.font.present);
    for (double w : inspected.font.widths) {
        EXPECT_NEAR(w, 1233 * 1000.0 / 2048, 0.0001);
    }
}

// Every byte of the code page that has a character prints it, and text extraction gives the
// same character back: the accents, the Euro sign and the quotes of 0x80-0x9F and the soft
// hyphen included. (pdftotext turns a no-break space into white space, as it does a space: it
// is checked between two words.)
TEST_F(PdfPrinterOutput, EveryPrintableByteComesBackFromTheText) {
    std::string text;
    std::vector<std::string> expected;
    int inLine = 0;
    for (int b = 0x21; b < 0x100; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (!kov::FontMetrics::Default().HasGlyph(byte) || byte == 0xA0) {
            continue;
        }
        const std::string word(2, static_cast<char>(byte));
        text += word + (++inLine % 16 == 0 ? "\r\n" : " ");
        expected.push_back(kov::Cp1252::ToUtf8(word));
    }
    EXPECT_EQ(expected.size(), 0x7F - 0x21 + 0x100 - 0x80 - 5u - 1u);
    text += "no\xA0"
            "break\r\n";
    expected.push_back("no");
    expected.push_back("break");
    const std::string pdf = Print(text);
    ASSERT_FALSE(pdf.empty());
    std::istringstream extracted(RunCommand("pdftotext -enc UTF-8 '" + pdf + "' -"));
    std::vector<std::string> words;
    for (std::string w; extracted >> w;) { // ASCII white space only: U+00A0 stays in its word
        words.push_back(w);
    }
    ASSERT_EQ(words.size(), expected.size());
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i], expected[i]) << i;
    }
}

// A text run of the layout on a page: where and what it drew.
struct DrawnRun {
    int x;
    int y;
    std::string text;
    int tabStop;
    int tabOrigin;
};

// The real printer, keeping what the layout drew on each page.
class RecordingPrinterDC : public kov::PrinterDC {
public:
    RecordingPrinterDC(const std::string& folder, std::vector<std::vector<DrawnRun>>& pages)
        : PrinterDC(kov::PaperSize::A4(), std::make_unique<kov::PdfFolderPrinter>(folder)),
          m_pages(pages) {}

    int StartPage() override {
        m_pages.emplace_back();
        return PrinterDC::StartPage();
    }
    LONG TabbedTextOut(int x, int y, LPCSTR text, int count, int tabPositions, const INT* tabStops,
                       int tabOrigin) override {
        if (!m_pages.empty() && tabPositions == 1) {
            m_pages.back().push_back(DrawnRun{x, y, std::string(text, static_cast<size_t>(count)),
                                              tabStops[0], tabOrigin});
        }
        return PrinterDC::TabbedTextOut(x, y, text, count, tabPositions, tabStops, tabOrigin);
    }

private:
    std::vector<std::vector<DrawnRun>>& m_pages;
};

// One glyph where the layout put it, in device pixels.
struct PlacedGlyph {
    unsigned char byte;
    int left;
    int right;
    int baseline;
};

std::vector<PlacedGlyph> GlyphsOf(const std::vector<DrawnRun>& runs) {
    const kov::FontMetrics& font = kov::FontMetrics::Default();
    std::vector<PlacedGlyph> glyphs;
    for (const DrawnRun& run : runs) {
        const kov::TabStops stops(1, &run.tabStop, run.tabOrigin,
                                  8 * font.Metrics().tmAveCharWidth);
        int pen = run.x;
        for (char c : run.text) {
            const auto byte = static_cast<unsigned char>(c);
            const int next = byte == '\t' ? stops.Next(pen) : pen + font.Width(byte);
            if (font.HasGlyph(byte)) {
                glyphs.push_back(PlacedGlyph{byte, pen, next, run.y + font.Metrics().tmAscent});
            }
            pen = next;
        }
    }
    return glyphs;
}

struct WordBox {
    std::string text; // UTF-8
    double xMin;
    double xMax;
    double baseline;
};

// The words of the layout's runs: glyphs side by side with no space between them.
std::vector<WordBox> WordsOf(const std::vector<PlacedGlyph>& glyphs) {
    std::vector<WordBox> words;
    const PlacedGlyph* previous = nullptr;
    for (const PlacedGlyph& g : glyphs) {
        if (g.byte == ' ') {
            previous = nullptr;
            continue;
        }
        const std::string utf8 = kov::Cp1252::ToUtf8(std::string(1, static_cast<char>(g.byte)));
        if (previous != nullptr && previous->right == g.left && previous->baseline == g.baseline) {
            words.back().text += utf8;
            words.back().xMax = g.right;
        } else {
            words.push_back(WordBox{utf8, double(g.left), double(g.right), double(g.baseline)});
        }
        previous = &g;
    }
    return words;
}

// pdftotext's word boxes of page 1, in device pixels; the baseline is found from the bottom
// of the box, which lies the font's descent (as the document gives it) below it.
std::vector<WordBox> ExtractedWords(const std::string& pdf) {
    const kov::FontMetrics& font = kov::FontMetrics::Default();
    const double descent =
        std::lround(-font.Font().Descender() * 1000.0 / font.Font().UnitsPerEm()) / 1000.0 *
        font.EmSize();
    std::istringstream in(RunCommand("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -"));
    std::vector<WordBox> words;
    std::string line;
    while (std::getline(in, line)) {
        double xMin, yMin, xMax, yMax;
        const size_t open = line.find('>');
        const size_t close = line.rfind("</word>");
        if (line.find("<word ") == std::string::npos || open == std::string::npos ||
            close == std::string::npos ||
            std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                        &xMin, &yMin, &xMax, &yMax) != 4) {
            continue;
        }
        (void)yMin;
        std::string text = line.substr(open + 1, close - open - 1);
        for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                        {"&lt;", "<"},
                                        {"&gt;", ">"},
                                        {"&quot;", "\""},
                                        {"&apos;", "'"}}) {
            for (size_t at = text.find(entity); at != std::string::npos;
                 at = text.find(entity, at + 1)) {
                text.replace(at, entity.size(), c);
            }
        }
        words.push_back(WordBox{text, xMin / 0.12, xMax / 0.12, yMax / 0.12 - descent});
    }
    return words;
}

class PdfPrinterLayout : public PdfPrinterOutput {
protected:
    // Prints the text on the recording printer; the glyphs the layout placed on page 1.
    std::vector<PlacedGlyph> PrintRecorded(const std::string& content, std::string& pdf) {
        kov::OverridePrintDialog([this](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
            return std::make_unique<RecordingPrinterDC>(pdfFolder, pages);
        });
        pdf = Print(content);
        return pages.empty() ? std::vector<PlacedGlyph>{} : GlyphsOf(pages[0]);
    }

    std::vector<std::vector<DrawnRun>> pages;
};

TEST_F(PdfPrinterLayout, WordsOfPageOneStandWhereTheLayoutPutThem) {
    std::string pdf;
    const std::vector<WordBox> expected = WordsOf(PrintRecorded(SampleText(), pdf));
    ASSERT_FALSE(pdf.empty());
    const std::vector<WordBox> extracted = ExtractedWords(pdf);
    ASSERT_GT(expected.size(), 300u);
    ASSERT_EQ(extracted.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(extracted[i].text, expected[i].text);
        EXPECT_NEAR(extracted[i].xMin, expected[i].xMin, 0.5);
        EXPECT_NEAR(extracted[i].xMax, expected[i].xMax, 0.5);
        EXPECT_NEAR(extracted[i].baseline, expected[i].baseline, 0.5);
    }
}

struct GrayPage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<size_t>(y) * width + x] < 160;
    }
};

GrayPage RenderPageOne(const std::string& pdf, const std::string& stem, int dpi) {
    RunCommand("pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf +
               "' '" + stem + "'");
    GrayPage page;
    std::ifstream in(stem + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> page.width >> page.height >> maxval;
    in.get();
    if (magic != "P5") {
        return GrayPage{};
    }
    page.pixels.resize(static_cast<size_t>(page.width) * page.height);
    in.read(reinterpret_cast<char*>(page.pixels.data()),
            static_cast<std::streamsize>(page.pixels.size()));
    return page;
}

// Page 1 as a viewer draws it, against a reference made from the layout: every glyph inks its
// own cell (its advance wide, the font's ascent and descent high), and nothing is inked
// outside the cells of the glyphs the layout placed.
TEST_F(PdfPrinterLayout, PageOneRendersEveryGlyphInItsCell) {
    std::string pdf;
    const std::vector<PlacedGlyph> glyphs = PrintRecorded(SampleText(), pdf);
    ASSERT_FALSE(pdf.empty());
    ASSERT_GT(glyphs.size(), 2000u);
    constexpr int kDpi = 150;
    constexpr double kScale = kDpi / 600.0;
    const GrayPage page = RenderPageOne(pdf, prefix.Scratch() + "/page1", kDpi);
    ASSERT_NEAR(page.width, 1240, 1); // A4 at 150 dpi
    const TEXTMETRICA& tm = kov::FontMetrics::Default().Metrics();

    std::vector<bool> inCell(page.pixels.size(), false);
    int emptyCells = 0;
    for (const PlacedGlyph& g : glyphs) {
        // The cell in page pixels, one pixel wider all round for antialiasing.
        const int x0 = static_cast<int>(std::floor(g.left * kScale)) - 1;
        const int x1 = static_cast<int>(std::ceil(g.right * kScale)) + 1;
        const int y0 = static_cast<int>(std::floor((g.baseline - tm.tmAscent) * kScale)) - 1;
        const int y1 = static_cast<int>(std::ceil((g.baseline + tm.tmDescent) * kScale)) + 1;
        bool inked = false;
        for (int y = std::max(0, y0); y < std::min(page.height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(page.width, x1); ++x) {
                inCell[static_cast<size_t>(y) * page.width + x] = true;
                inked = inked || page.Dark(x, y);
            }
        }
        emptyCells += (g.byte != ' ' && !inked) ? 1 : 0;
    }
    EXPECT_EQ(emptyCells, 0);
    int strayInk = 0;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            strayInk += page.Dark(x, y) && !inCell[static_cast<size_t>(y) * page.width + x];
        }
    }
    EXPECT_EQ(strayInk, 0);
}

TEST_F(PdfPrinterOutput, OnePageStaysSmall) {
    // Every glyph of the code page on one page: the biggest subset a page can need.
    std::string text;
    for (int b = 0x20; b < 0x100; ++b) {
        text += static_cast<char>(b);
        text += b % 32 == 31 ? "\r\n" : "";
    }
    const std::string pdf = Print(text);
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(PageCount(pdf), 1);
    EXPECT_LT(fs::file_size(pdf), 40u * 1024);
}

struct UnopenableFile {
    const char* name;
    std::string (*dosPath)(const std::string& scratch);
};

void PrintTo(const UnopenableFile& c, std::ostream* os) {
    *os << c.name;
}

class PdfPrinterUnopenable : public PdfPrinterOutput,
                             public ::testing::WithParamInterface<UnopenableFile> {};

TEST_P(PdfPrinterUnopenable, FileThatCannotBeOpenedPrintsNothing) {
    TempPrefix::WriteFile(prefix.Scratch() + "/folder/file.txt", "x");
    PrintTextFile(GetParam().dosPath(prefix.Scratch()).c_str());
    EXPECT_EQ(FilesInPdfFolder(), std::vector<std::string>{});
    // The printer is free again, and prints the next file.
    EXPECT_EQ(PageCount(Print("next")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfPrinterUnopenable,
    ::testing::Values(
        UnopenableFile{"Missing", [](const std::string& s) { return DosPath(s + "/nope.txt"); }},
        UnopenableFile{"Folder", [](const std::string& s) { return DosPath(s + "/folder"); }},
        UnopenableFile{"UnmappedDrive",
                       [](const std::string&) { return std::string("Q:\\x.txt"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A PDF-folder printer whose hand-over of the finished document runs the caller's function
// first, as GTK's job send delivers posted messages while it waits.
class ReenteringPdfPrinter : public kov::PdfFolderPrinter {
public:
    ReenteringPdfPrinter(std::string folder, std::function<void()> reenter)
        : PdfFolderPrinter(std::move(folder)), m_reenter(std::move(reenter)) {}

    bool Deliver(const std::string& workFile, const std::string& docName) override {
        if (m_reenter) {
            std::function<void()> reenter = std::move(m_reenter);
            m_reenter = nullptr;
            reenter();
        }
        return PdfFolderPrinter::Deliver(workFile, docName);
    }

private:
    std::function<void()> m_reenter;
};

TEST_F(PdfPrinterOutput, PrintAskedForWhileTheJobIsHandedOverDoesNothing) {
    const std::string second =
        DosPath(TempPrefix::WriteFile(prefix.Scratch() + "/second.txt", "second file"));
    int dialogs = 0;
    kov::OverridePrintDialog([&](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
        ++dialogs;
        return std::make_unique<kov::PrinterDC>(
            kov::PaperSize::A4(), std::make_unique<ReenteringPdfPrinter>(
                                      pdfFolder, [&] { PrintTextFile(second.c_str()); }));
    });
    const std::string pdf = Print("first file");
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(PageCount(pdf), 1);
    EXPECT_EQ(WithoutWhiteSpace(RunCommand("pdftotext '" + pdf + "' -")), "firstfile");
}

// With a display: GTK's print dialog, without owner, cancelled by the user.
//
// Before GTK opens the display: no accessibility bridge. Nothing here uses it, and it keeps the
// buffers of its bus connection for the life of the process, which LeakSanitizer reports.
void WithoutAccessibilityBridge() {
    setenv("NO_AT_BRIDGE", "1", 1);
}

struct DialogSeen {
    bool found = false;
    bool hadOwner = true;
    bool supportsSelection = true;
    int currentPage = 0;
    int tries = 0;
    std::string backends; // the print backends while the dialog is open
};

gboolean CancelPrintDialog(gpointer data) {
    auto* seen = static_cast<DialogSeen*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) {
        if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            auto* dialog = GTK_PRINT_UNIX_DIALOG(w->data);
            seen->found = true;
            seen->hadOwner = gtk_window_get_transient_for(GTK_WINDOW(dialog)) != nullptr;
            seen->supportsSelection = gtk_print_unix_dialog_get_support_selection(dialog);
            seen->currentPage = gtk_print_unix_dialog_get_current_page(dialog);
            gchar* backends = nullptr;
            g_object_get(gtk_settings_get_default(), "gtk-print-backends", &backends, nullptr);
            seen->backends = backends ? backends : "";
            g_free(backends);
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        }
    }
    g_list_free(windows);
    return seen->found || ++seen->tries > 200 ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST(GtkPrintDialogUnderXvfb, CancelIsCancel) {
    unsetenv("KOV_PRINT_DIALOG");
    WithoutAccessibilityBridge();
    TempPrefix prefix;
    if (!gtk_init_check(nullptr, nullptr)) {
        GTEST_SKIP() << "no display";
    }
    DialogSeen seen;
    g_timeout_add(100, CancelPrintDialog, &seen);
    PRINTDLGA pd{};
    pd.lStructSize = sizeof(PRINTDLGA);
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
    ASSERT_TRUE(seen.found);
    EXPECT_FALSE(seen.hadOwner);
    EXPECT_FALSE(seen.supportsSelection);
    EXPECT_EQ(seen.currentPage, -1);
    // No print-to-file printer: the file backend is left out while the dialog is open.
    EXPECT_EQ(("," + seen.backends + ",").find(",file,"), std::string::npos) << seen.backends;
    EXPECT_FALSE(seen.backends.empty());
}

// A print command posted while GTK's print dialog is open reaches its window from the dialog's
// own main loop, while the first job runs.
struct NestedPrint {
    HWND window = nullptr;
    std::string file;
    std::set<GtkWidget*> dialogs; // every print dialog seen open
    int ticksSincePosted = -1;    // -1: not posted yet
    int handled = 0;
    int ticks = 0;
    guint timer = 0;
};

NestedPrint* nestedPrint = nullptr;

LRESULT PrintCommandProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        PrintTextFile(reinterpret_cast<LPCSTR>(lParam));
        ++nestedPrint->handled;
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

std::vector<GtkWidget*> VisiblePrintDialogs() {
    std::vector<GtkWidget*> open;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) {
        if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            open.push_back(GTK_WIDGET(w->data));
        }
    }
    g_list_free(windows);
    return open;
}

// Posts the print command once a dialog is open; a few ticks later cancels every dialog open.
gboolean PostPrintThenCancel(gpointer data) {
    auto* nested = static_cast<NestedPrint*>(data);
    const std::vector<GtkWidget*> open = VisiblePrintDialogs();
    nested->dialogs.insert(open.begin(), open.end());
    if (nested->ticksSincePosted < 0 && !open.empty()) {
        PostMessageA(nested->window, WM_USER, 0, reinterpret_cast<LPARAM>(nested->file.c_str()));
        nested->ticksSincePosted = 0;
    } else if (nested->ticksSincePosted >= 0 && ++nested->ticksSincePosted > 5) {
        for (GtkWidget* dialog : open) {
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        }
    }
    const bool done = nested->ticksSincePosted > 5 && open.empty() && nested->handled > 0;
    if (done || ++nested->ticks > 400) {
        nested->timer = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

TEST(GtkPrintDialogUnderXvfb, PrintPostedWhileTheDialogIsOpenDoesNothing) {
    unsetenv("KOV_PRINT_DIALOG");
    WithoutAccessibilityBridge();
    TempPrefix prefix;
    if (!kov::SelectWindowBackend(kov::WindowBackend::Gtk)) {
        GTEST_SKIP() << "no display";
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = &PrintCommandProc;
    wc.lpszClassName = "KovPrintCommandTarget";
    RegisterClassA(&wc);
    NestedPrint nested;
    nestedPrint = &nested;
    nested.window = CreateWindowExA(0, "KovPrintCommandTarget", nullptr, 0, 0, 0, 50, 50, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(nested.window, nullptr);
    nested.file = DosPath(TempPrefix::WriteFile(prefix.Scratch() + "/second.txt", "second"));
    nested.timer = g_timeout_add(50, PostPrintThenCancel, &nested);

    PrintTextFile(DosPath(TempPrefix::WriteFile(prefix.Scratch() + "/first.txt", "first")).c_str());
    EXPECT_EQ(nested.handled, 1); // delivered inside the dialog's loop
    EXPECT_EQ(nested.dialogs.size(), 1u);
    EXPECT_FALSE(CPrinterSelection::Instance().m_bJobRunning);
    if (nested.timer != 0) {
        g_source_remove(nested.timer);
    }
    DestroyWindow(nested.window);
    nestedPrint = nullptr;
}

} // namespace
} // namespace kovtest
