// Lines, breaks, wrapping and paging of the text file source, on a device whose widths are
// known: every byte 10 units, a line 10 units, tabs every 80.
#include "PrintTestSupport.h"
#include "print/CPrintJob.h"
#include "print/CPrinterSelection.h"
#include "print/CTextFileSource.h"

#include <cstring>
#include <sstream>

namespace kovtest {
namespace {

// "y:text" of each drawn line, joined by '|'.
std::string Drawn(const FakePrinterJournal& journal) {
    // The y of each line is kept because blank lines draw nothing and show only as a gap, as in
    // "10:a|30:b".
    std::ostringstream out;
    for (size_t i = 0; i < journal.drawn.size(); ++i) {
        out << (i ? "|" : "") << journal.drawn[i].y << ":" << journal.drawn[i].text;
    }
    return out.str();
}

struct LayoutCase {
    const char* name;
    // A std::string and not a char pointer, because one case has a zero byte in the middle.
    std::string content;
    int width; // of the drawing rectangle
    const char* drawn;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// A width of 60 holds six bytes, and the first line is at y = 10. A break is a run of CRs with at
// most one LF after it; a bare LF is drawn like any byte, yet counts as white space when a line
// has to wrap. A wrapped line breaks at the last white space that fits, or is cut at the width if
// there is none. In the case with the tab at a stop, eight bytes reach 80, the tab would go to
// 160, past 100, and so the line breaks there.
const LayoutCase kLayoutCases[] = {
    {"CrLf", "a\r\nb", 60, "10:a|20:b"},
    {"CrLfCrLfIsBlankLine", "a\r\n\r\nb", 60, "10:a|30:b"},
    {"CrCrLfIsOneBreak", "a\r\r\nb", 60, "10:a|20:b"},
    {"CrCrIsOneBreak", "a\r\rb", 60, "10:a|20:b"},
    {"BareCr", "a\rb", 60, "10:a|20:b"},
    {"OnlyOneLineFeedBelongsToTheBreak", "a\r\n\nb", 60, "10:a|20:\nb"},
    {"TrailingBreakDrawsNothingMore", "a\r\n", 60, "10:a"},
    {"LeadingBlankLine", "\r\na", 60, "20:a"},
    {"LineFeedsOnlyWrapAtTheLineFeeds", "one\ntwo\nthree", 60, "10:one|20:two|30:three"},
    {"LineFeedIsDrawnLikeAnyByte", "a\nb c", 60, "10:a\nb c"},
    {"WrapAtSpace", "aaa bbb ccc", 60, "10:aaa|20:bbb|30:ccc"},
    {"SpaceExactlyAtTheFitPoint", "abcdef ghi", 60, "10:abcdef|20:ghi"},
    {"SpaceAtTheFitPointWinsOverAnEarlierOne", "ab cdef ghi", 70, "10:ab cdef|20:ghi"},
    {"LeadingSpaceIsNoBreakPoint", " abcdefgh", 60, "10: abcde|20:fgh"},
    {"LineExactlyTheWidth", "abcdef", 60, "10:abcdef"},
    {"OverlongWordIsCut", "abcdefghij", 60, "10:abcdef|20:ghij"},
    {"OverlongWordAfterSpace", "ab cdefghijk", 60, "10:ab|20:cdefgh|30:ijk"},
    {"LeadingWhiteSpaceIsDrawn", "  abc defg", 60, "10:  abc|20:defg"},
    {"ContinuationSkipsAllWhiteSpace", "abc  \t defg", 60, "10:abc  |20:defg"},
    {"LeadingTab", "\tab", 120, "10:\tab"},
    {"TabThatOverflowsBreaks", "a\tb", 60, "10:a|20:b"},
    {"TabAtAStopGoesToTheNextStop", "abcdefgh\tb", 100, "10:abcdefgh|20:b"},
    {"ZeroByteEndsTheText", std::string("ab\0cd", 5), 60, "10:ab"},
    {"HighBytesAreNotWhiteSpace",
     "ab\xA0\x85"
     "cdef",
     60,
     "10:ab\xA0\x85"
     "cd|20:ef"},
    {"EmptyFile", "", 60, ""},
    {"NarrowerThanOneByteStillMovesOn", "abc", 5, "10:a|20:b|30:c"},
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class LayoutTable : public FakePrinterTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTable, DrawsTheExpectedLines) {
    const LayoutCase& c = GetParam();
    CTextFileSource source(WriteText("t.txt", c.content).c_str());
    ASSERT_TRUE(source.LoadText());
    HDC hdc = kov::AttachDeviceContext(std::make_unique<FakePrinterDC>(journal));
    const RECT rect{0, 0, c.width, 1000};
    // Measured on the loaded text and not on the case's content: the two differ when a zero byte
    // ends the text early.
    const UINT length = static_cast<UINT>(source.GetText().size());
    // The result is the position after the last byte used up. It reaches the end even when the
    // last bytes are a break that draws nothing.
    EXPECT_EQ(source.LayoutPage(hdc, rect, 0, length), length);
    EXPECT_EQ(Drawn(*journal), c.drawn);
    for (const DrawnText& d : journal->drawn) {
        // Each line starts at the rectangle's left edge, and tabs are counted from that same edge
        // with a stop every 80.
        EXPECT_EQ(d.x, 0);
        EXPECT_EQ(d.tabOrigin, 0);
        EXPECT_EQ(d.tabStop, 8 * FakePrinterDC::kCharWidth);
    }
    DeleteDC(hdc);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TextLayout : public FakePrinterTest {};

TEST_F(TextLayout, PositionAtOrPastTheEndDrawsNothingAndTouchesNothing) {
    CTextFileSource source(WriteText("t.txt", "abc").c_str());
    ASSERT_TRUE(source.LoadText());
    HDC hdc = kov::AttachDeviceContext(std::make_unique<FakePrinterDC>(journal));
    const RECT rect{0, 0, 60, 1000};
    EXPECT_EQ(source.LayoutPage(hdc, rect, 3, 3), 3u);
    // Both arguments lie past the text, and the answer is the text's length, 3, not the given end.
    EXPECT_EQ(source.LayoutPage(hdc, rect, 7, 9), 3u);
    // With nothing to lay out, the device is not even asked for its measurements.
    EXPECT_EQ(journal->otherCalls, 0);
    EXPECT_TRUE(journal->drawn.empty());
    // An end beyond the text stops at the text's end.
    EXPECT_EQ(source.LayoutPage(hdc, rect, 1, 100), 3u);
    EXPECT_EQ(Drawn(*journal), "10:bc");
    DeleteDC(hdc);
}

TEST_F(TextLayout, PageFullInsideALineResumesAfterTheWhiteSpaceAtTheBreak) {
    // 3 lines fit: y = 10, 20, 30 with a bottom of 40.
    CTextFileSource source(WriteText("t.txt", "aaaa bbbb cccc   dddd").c_str());
    ASSERT_TRUE(source.LoadText());
    HDC hdc = kov::AttachDeviceContext(std::make_unique<FakePrinterDC>(journal));
    const RECT rect{0, 0, 60, 40};
    // The third line starts at 10 and six bytes fit, up to 16: "cccc" and two spaces. Byte 16 is a
    // space too, so the line breaks there, and the page resumes after it at 17.
    EXPECT_EQ(source.LayoutPage(hdc, rect, 0, 21), 17u);
    EXPECT_EQ(Drawn(*journal), "10:aaaa|20:bbbb|30:cccc  ");
    // Empties the journal so that the second page is checked alone; its first line is at y = 10
    // again.
    journal->drawn.clear();
    EXPECT_EQ(source.LayoutPage(hdc, rect, 17, 21), 21u);
    EXPECT_EQ(Drawn(*journal), "10:dddd");
    DeleteDC(hdc);
}

TEST_F(TextLayout, FirstLineIsPlacedEvenInARectangleShorterThanALine) {
    CTextFileSource source(WriteText("t.txt", "ab\r\ncd").c_str());
    ASSERT_TRUE(source.LoadText());
    HDC hdc = kov::AttachDeviceContext(std::make_unique<FakePrinterDC>(journal));
    // One unit high: the first line (y 10..20) is placed but lies outside the clip.
    EXPECT_EQ(source.LayoutPage(hdc, RECT{0, 0, 60, 1}, 0, 6), 4u);
    EXPECT_TRUE(journal->drawn.empty());
    EXPECT_EQ(source.LayoutPage(hdc, RECT{0, 0, 60, 1}, 4, 6), 6u);
    DeleteDC(hdc);
}

TEST_F(TextLayout, RectangleWithNoAreaTakesTheRestOfTheText) {
    CTextFileSource source(WriteText("t.txt", "abc def\r\nghi").c_str());
    ASSERT_TRUE(source.LoadText());
    HDC hdc = kov::AttachDeviceContext(std::make_unique<FakePrinterDC>(journal));
    // Here right is less than left, and in the next call bottom is less than top. Both use up the
    // whole text at once, so that paging ends after one page.
    EXPECT_EQ(source.LayoutPage(hdc, RECT{600, 600, 400, 1000}, 0, 12), 12u);
    EXPECT_EQ(source.LayoutPage(hdc, RECT{0, 600, 100, 400}, 0, 12), 12u);
    EXPECT_TRUE(journal->drawn.empty());
    DeleteDC(hdc);
}

TEST_F(TextLayout, TabWidthOfZeroIsNoDivisor) {
    // A device whose average width, and so its default tab stop, is 0.
    class ZeroTabDC : public FakePrinterDC {
    public:
        using FakePrinterDC::FakePrinterDC;
        DWORD GetTabbedTextExtent(LPCSTR text, int count, int n, const INT* stops) override {
            // A lone tab measured without stops is how the default tab distance is asked for. Only
            // that question is answered with 0; other text is measured as usual.
            return count == 1 && text[0] == '\t' && n == 0
                       ? 0
                       : FakePrinterDC::GetTabbedTextExtent(text, count, n, stops);
        }
    };
    CTextFileSource source(WriteText("t.txt", "a\tb\tc d").c_str());
    ASSERT_TRUE(source.LoadText());
    HDC hdc = kov::AttachDeviceContext(std::make_unique<ZeroTabDC>(journal));
    EXPECT_EQ(source.LayoutPage(hdc, RECT{0, 0, 200, 1000}, 0, 7), 7u);
    // Where the text lands is left open. The point is that the layout finishes and draws with a
    // tab distance of 0.
    EXPECT_FALSE(journal->drawn.empty());
    DeleteDC(hdc);
}

TEST_F(TextLayout, FitLineCorrectsTheEstimateByMeasuring) {
    // The table claims narrow bytes; the device measures 10 each: the measurement wins.
    CTextFileSource source(WriteText("t.txt", "abcdefghij").c_str());
    ASSERT_TRUE(source.LoadText());
    HDC hdc = kov::AttachDeviceContext(std::make_unique<FakePrinterDC>(journal));
    INT narrow[256];
    INT wide[256];
    // At 1 unit a byte the estimate takes all ten bytes, and at 30 only two. The device's 10 units
    // make it six in both cases, so the correction has to work in both directions.
    std::fill(std::begin(narrow), std::end(narrow), 1);
    std::fill(std::begin(wide), std::end(wide), 30);
    LPCSTR text = source.GetText().c_str();
    EXPECT_EQ(CTextFileSource::FitLine(hdc, narrow, 60, 80, text, 0, 10), 6u);
    EXPECT_EQ(CTextFileSource::FitLine(hdc, wide, 60, 80, text, 0, 10), 6u);
    // The result is a position in the text and not a count: six bytes from position 2 give 8.
    EXPECT_EQ(CTextFileSource::FitLine(hdc, wide, 60, 80, text, 2, 10), 8u);
    // 200 units would hold twenty bytes, but the fit stops at the end of the text.
    EXPECT_EQ(CTextFileSource::FitLine(hdc, narrow, 200, 80, text, 0, 10), 10u);
    DeleteDC(hdc);
}

// With a table that is exact, the estimate leaves little to measure: the prefix up to and
// including the byte that overflowed, then one step back; tabs counted from begin.
struct FitCase {
    const char* name;
    const char* text;
    UINT begin;
    int width;
    UINT fit;
    // How many times the device is asked to measure. One is enough when everything fits; an
    // overflow needs a second measurement, one byte shorter.
    int measures;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

// In the first case seven bytes measure 70, over 60, and six measure 60. In the tab case "ab"
// reaches 20, the tab 80 and "cd" exactly 100, so the fit is 2 + 5 = 7. In the last, nine bytes
// reach 90 and the tab would go to 160.
const FitCase kFitCases[] = {
    {"OverflowingByteThenOneStepBack", "abcdefghij", 0, 60, 6, 2},
    {"ExactlyTheWidth", "abcdef", 0, 60, 6, 1},
    {"ShorterThanTheWidth", "abc", 0, 60, 3, 1},
    {"TabCountedFromBegin", "xyab\tcdefgh", 2, 100, 7, 2},
    {"TabThatOverflows", "abcdefghi\tj", 0, 100, 9, 2},
};

class FitLineTable : public FakePrinterTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitLineTable, MeasuresOnlyWhatTheEstimateLeavesOpen) {
    const FitCase& c = GetParam();
    HDC hdc = kov::AttachDeviceContext(std::make_unique<FakePrinterDC>(journal));
    INT widths[256];
    // Makes the table agree with the device exactly, so that the number of measurements depends on
    // the method alone.
    std::fill(std::begin(widths), std::end(widths), FakePrinterDC::kCharWidth);
    const auto end = static_cast<UINT>(std::strlen(c.text));
    EXPECT_EQ(CTextFileSource::FitLine(hdc, widths, c.width, 80, c.text, c.begin, end), c.fit);
    EXPECT_EQ(journal->measureCalls, c.measures);
    DeleteDC(hdc);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitLineTable, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineBreaks, FindLineEndAndSkipLineBreak) {
    // The positions: CR at 2 and 3, LF at 4, "cd" at 5, a bare LF at 7, CR at 8 and "ef" at 9,
    // with the end at 11.
    const std::string t = "ab\r\r\ncd\n\ref";
    const auto end = static_cast<UINT>(t.size());
    EXPECT_EQ(CTextFileSource::FindLineEnd(t.c_str(), end, 0), 2u);
    EXPECT_EQ(CTextFileSource::FindLineEnd(t.c_str(), end, 5), 8u); // a bare LF does not end
    EXPECT_EQ(CTextFileSource::FindLineEnd(t.c_str(), end, 9), end);
    EXPECT_EQ(CTextFileSource::FindLineEnd(t.c_str(), 3, 3), 3u);
    EXPECT_EQ(CTextFileSource::SkipLineBreak(t.c_str(), end, 2), 5u);
    EXPECT_EQ(CTextFileSource::SkipLineBreak(t.c_str(), end, 8), 9u);
    // There is no break at this position, so it comes back unchanged.
    EXPECT_EQ(CTextFileSource::SkipLineBreak(t.c_str(), end, 0), 0u);
    // Takes the CR and one LF. The second LF at 3 belongs to the next line.
    EXPECT_EQ(CTextFileSource::SkipLineBreak("a\r\n\nb", 5, 1), 3u);
    EXPECT_EQ(CTextFileSource::SkipLineBreak(t.c_str(), 3, 2), 3u); // never past end
}

// A whole job on a page of 1260 x 1240: inside the 600 margins, 6 bytes by 3 lines.
class TextPaging : public FakePrinterTest {
protected:
    TextPaging() {
        // 1260 - 1200 leaves 60 units, six bytes, and 1240 - 1200 leaves 40, with lines at 610,
        // 620 and 630.
        pageWidth = 1260;
        pageHeight = 1240;
    }
    // Drawn lines per page (the journal's drawing, split at each StartPage).
    std::vector<std::string> PrintAndCollectPages(const std::string& content) {
        CTextFileSource source(WriteText("t.txt", content).c_str());
        CPrintJob job(&source);
        EXPECT_TRUE(job.Print(nullptr));
        // The counting pass leaves its page total in the shared print dialog data, where the tests
        // compare it with the pages really drawn.
        counted = CPrinterSelection::Instance().m_pd.nMaxPage;
        return pages;
    }
    void SetUp() override {
        FakePrinterTest::SetUp();
        // Replaces the dialog set by the base class, whose TearDown still clears it. The page size
        // is read when the dialog is shown, so a test may change it at any time before Print.
        kov::OverridePrintDialog([this](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
            return std::make_unique<PagingDC>(journal, pageWidth, pageHeight, pages);
        });
    }
    class PagingDC : public FakePrinterDC {
    public:
        // The pages are kept in the fixture by reference, because the device is deleted by the end
        // of the job, before the test looks at them.
        PagingDC(std::shared_ptr<FakePrinterJournal> j, int w, int h, std::vector<std::string>& p)
            : FakePrinterDC(std::move(j), w, h), m_pages(p) {}
        int StartPage() override {
            // Adds an empty entry for each page, so that a blank page shows up as "" instead of
            // going missing.
            m_pages.emplace_back();
            return FakePrinterDC::StartPage();
        }
        LONG TabbedTextOut(int x, int y, LPCSTR text, int count, int n, const INT* stops,
                           int origin) override {
            EXPECT_FALSE(m_pages.empty()) << "drawn outside a page";
            // EXPECT_FALSE does not stop the test, and back() on an empty vector is undefined.
            if (!m_pages.empty()) {
                m_pages.back() += (m_pages.back().empty() ? "" : "|") + std::to_string(y) + ":" +
                                  std::string(text, static_cast<size_t>(count));
            }
            return FakePrinterDC::TabbedTextOut(x, y, text, count, n, stops, origin);
        }

    private:
        std::vector<std::string>& m_pages;
    };

    std::vector<std::string> pages;
    UINT counted = 0;
};

TEST_F(TextPaging, CountedPagesAreThePagesDrawn) {
    const std::vector<std::string> drawn =
        PrintAndCollectPages("one two three four\r\nfive\r\n\r\nsix seven\r\n");
    EXPECT_EQ(counted, 3u);
    // "one two" needs seven bytes and wraps after "one". On the second page the blank line takes y
    // = 630 without drawing anything, which pushes "six" to the third.
    const std::vector<std::string> expected = {"610:one|620:two|630:three", "610:four|620:five",
                                               "610:six|620:seven"};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(journal->Count("StartPage"), 3);
    EXPECT_EQ(journal->Count("EndPage"), 3);
}

TEST_F(TextPaging, CountingPassDrawsNothing) {
    // Everything drawn lies inside a page, so nothing was drawn before StartDoc.
    PrintAndCollectPages("aaaa bbbb cccc dddd eeee ffff gggg");
    // Two words need nine bytes, so each of the seven is a line of its own: 3 + 3 + 1 over three
    // pages.
    EXPECT_EQ(counted, 3u);
    EXPECT_EQ(journal->drawn.size(), 7u);
    // With nothing visible the counting pass does not even ask whether a line would show.
    EXPECT_EQ(journal->visibilityTests, 7);
}

TEST_F(TextPaging, EmptyFileCountsNoPagesAndPrintsOneBlankPage) {
    const std::vector<std::string> drawn = PrintAndCollectPages("");
    // Nothing is counted, yet the job starts and ends one page, which stays blank.
    EXPECT_EQ(counted, 0u);
    EXPECT_EQ(drawn, std::vector<std::string>{""});
    EXPECT_EQ(journal->calls,
              (std::vector<std::string>{"StartDoc", "StartPage", "EndPage", "EndDoc", "Deleted"}));
}

TEST_F(TextPaging, MissingFileCountsNoPagesAndStopsOnTheFirstPage) {
    CTextFileSource source(DosPath(prefix.Scratch() + "/missing.txt").c_str());
    CPrintJob job(&source);
    // Print still reports success. The file cannot be loaded on the first page, so the job goes to
    // EndDoc without ending that page.
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(CPrinterSelection::Instance().m_pd.nMaxPage, 0);
    EXPECT_EQ(journal->calls,
              (std::vector<std::string>{"StartDoc", "StartPage", "EndDoc", "Deleted"}));
}

TEST_F(TextPaging, CountingReloadsTheFileEvenWhenTextIsPresent) {
    const std::string path = WriteText("t.txt", "old");
    CTextFileSource source(path.c_str());
    ASSERT_TRUE(source.LoadText());
    // Changes the file behind a source that already holds its text. Drawing "old" would mean that
    // the count had used the text in memory.
    WriteText("t.txt", "new\r\ntext");
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(CPrinterSelection::Instance().m_pd.nMaxPage, 1);
    EXPECT_EQ(pages, std::vector<std::string>{"610:new|620:text"});
}

TEST_F(TextPaging, FileThatAppearsAfterCountingIsLoadedForItsOnePage) {
    const std::string name = prefix.Scratch() + "/late.txt";
    CTextFileSource source(DosPath(name).c_str());
    // Writes the file when StartDoc is called, which is after the counting pass and before the
    // first page is drawn.
    journal->onDocumentCall = [&](const std::string& call) {
        if (call == "StartDoc") {
            TempPrefix::WriteFile(name, "hello");
        }
    };
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    // The count was taken while the file was missing and is not corrected afterwards, even though
    // one page is printed.
    EXPECT_EQ(CPrinterSelection::Instance().m_pd.nMaxPage, 0);
    EXPECT_EQ(pages, std::vector<std::string>{"610:hello"});
    EXPECT_EQ(journal->calls,
              (std::vector<std::string>{"StartDoc", "StartPage", "EndPage", "EndDoc", "Deleted"}));
    EXPECT_EQ(source.GetNextPos(), 5u);
}

TEST_F(TextPaging, MarginsWiderThanThePageGiveOneBlankPage) {
    pageWidth = 1000; // 600 + 600 margins leave a negative width
    const std::vector<std::string> drawn = PrintAndCollectPages("some text\r\nmore text\r\n");
    // A rectangle without area uses up all the text in one step, so it counts as one page.
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(drawn, std::vector<std::string>{""});
}

} // namespace
} // namespace kovtest
