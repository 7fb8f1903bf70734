// The print job's page loop, its abort paths, the page range and the margins, with a printer
// whose calls can be made to fail.
#include "PrintTestSupport.h"
#include "kov/kovplatform.h"
#include "print/CPrintJob.h"
#include "print/CPrinterSelection.h"
#include "print/CTextFileSource.h"
#include "print/PrintTextFile.h"

namespace kovtest {
namespace {

using Calls = std::vector<std::string>;

// A source that says it has `pages` pages and answers PrintPage from a script.
class ScriptedSource : public CPrintSource {
public:
    explicit ScriptedSource(int pages) : m_pages(pages) {}

    // The page count goes to two places: the maximum limits the range, and the to-page in the
    // shared record is where the range ends. The base class runs first, so these values are the
    // ones that stand.
    void BeginPrinting(CPrintPageInfo* info) override {
        CPrintSource::BeginPrinting(info);
        began = true;
        info->SetMaxPage(static_cast<UINT>(m_pages));
        CPrinterSelection::Instance().m_pd.nToPage = static_cast<WORD>(m_pages);
        if (fromPage) {
            CPrinterSelection::Instance().m_pd.nFromPage = static_cast<WORD>(fromPage);
        }
    }
    // Notes the page and its rectangle before answering, so a page that answers -1 is listed too.
    // Beyond the end of the script the answer is 0, which lets the job go on.
    int PrintPage(CPrintPageInfo* info) override {
        pagesPrinted.push_back(info->m_nCurPage);
        rects.push_back(info->m_rectDraw);
        const size_t i = pagesPrinted.size() - 1;
        return i < results.size() ? results[i] : 0;
    }
    void EndPrinting(CPrintPageInfo* info) override {
        ended = true;
        CPrintSource::EndPrinting(info);
    }

    std::vector<int> results;
    std::vector<UINT> pagesPrinted;
    std::vector<CRect> rects;
    // 0 leaves the record's from-page alone, and the range then starts at the minimum page.
    int fromPage = 0;
    bool began = false;
    // Tells a job that ran to its finish from one that was aborted, since Print's result and the
    // call list do not show whether EndPrinting ran.
    bool ended = false;

private:
    int m_pages;
};

class PrintJob : public FakePrinterTest {};

TEST_F(PrintJob, WithoutSourceFailsAndShowsNoDialog) {
    CPrintJob job(nullptr);
    EXPECT_FALSE(job.Print(nullptr));
    EXPECT_EQ(dialogsShown, 0);
}

TEST_F(PrintJob, DialogGetsTheFlagsAndNoOwner) {
    ScriptedSource source(1);
    CPrintJob job(&source);
    // This replaces the fixture's own dialog, so the lambda has to count itself in dialogsShown.
    kov::OverridePrintDialog([&](const PRINTDLGA& pd) -> std::unique_ptr<kov::DeviceContext> {
        EXPECT_EQ(pd.Flags, 0x14010Cu);
        EXPECT_EQ(pd.lStructSize, sizeof(PRINTDLGA));
        EXPECT_EQ(pd.hwndOwner, nullptr);
        EXPECT_EQ(pd.hDevMode, nullptr);
        EXPECT_EQ(pd.hDevNames, nullptr);
        EXPECT_EQ(pd.nFromPage, 0);
        EXPECT_EQ(pd.nToPage, 0);
        EXPECT_EQ(pd.nCopies, 0);
        ++dialogsShown;
        return std::make_unique<FakePrinterDC>(journal);
    });
    // What an earlier job left in the record is cleared before the dialog.
    PRINTDLGA& pd = CPrinterSelection::Instance().m_pd;
    // Set after the job was built, so the zeros seen in the dialog must come from work done during
    // Print.
    pd.nFromPage = 7;
    pd.nToPage = 9;
    pd.nCopies = 3;
    pd.hwndOwner = reinterpret_cast<HWND>(0x40);
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(dialogsShown, 1);
}

TEST_F(PrintJob, ReadyPrinterIsNotAskedAgainButThePagesAreReset) {
    CPrinterSelection& selection = CPrinterSelection::Instance();
    // With this flag set, building a CPrintPageInfo shows no dialog. It resets the limits to 1 and
    // 0xFFFF but keeps the from-page of 3, and the flag is down again once the object is gone.
    selection.m_bPrinterReady = true;
    selection.m_pd.nFromPage = 3;
    selection.m_pd.nMinPage = 5;
    selection.m_pd.nMaxPage = 7;
    {
        CPrintPageInfo info;
        EXPECT_EQ(dialogsShown, 0);
        EXPECT_EQ(info.GetFromPage(), 3u);
        EXPECT_EQ(info.GetMinPage(), 1u);
        EXPECT_EQ(info.GetMaxPage(), 0xFFFFu);
        EXPECT_EQ(info.m_nCurPage, 1u);
    }
    EXPECT_FALSE(selection.m_bPrinterReady);
    // The selection is one object shared by all tests, so values left here would reach the next
    // one.
    selection.m_pd = PRINTDLGA{};
}

TEST_F(PrintJob, MapModeThatCouldNotBeSetIsNotSetBack) {
    class NoMapModeDC : public FakePrinterDC {
    public:
        using FakePrinterDC::FakePrinterDC;
        // Records the mode but returns 0, which is how SetMapMode reports failure.
        int SetMapMode(int mode) override {
            FakePrinterDC::SetMapMode(mode);
            return 0;
        }
    };
    kov::OverridePrintDialog([&](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
        return std::make_unique<NoMapModeDC>(journal);
    });
    ScriptedSource source(1);
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_TRUE(source.ended);
    // A single entry: with no previous mode known there is nothing to set back. A normal job
    // leaves two entries, the mode it set and the one it restored.
    EXPECT_EQ(journal->mapModes, std::vector<int>{MM_TEXT});
}

TEST_F(PrintJob, CancelledDialogStartsNothingAndAsksAgainNextTime) {
    cancelDialog = true;
    ScriptedSource source(3);
    CPrintJob job(&source);
    EXPECT_FALSE(job.Print(nullptr));
    EXPECT_FALSE(source.began);
    EXPECT_TRUE(journal->calls.empty());
    EXPECT_EQ(CPrinterSelection::Instance().m_pd.hDC, nullptr);
    EXPECT_FALSE(CPrinterSelection::Instance().m_bPrinterReady);
    cancelDialog = false;
    // The same job object is used again, so a cancel must leave nothing behind that blocks it. The
    // second dialog brings the count to 2.
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(dialogsShown, 2);
}

struct PageCountCase {
    int pages;
    std::vector<UINT> printed;
    int fromPage = 0;
};

class PrintJobPages : public PrintJob, public ::testing::WithParamInterface<PageCountCase> {};

TEST_P(PrintJobPages, PrintsEachCountedPageOnce) {
    const PageCountCase& c = GetParam();
    ScriptedSource source(c.pages);
    source.fromPage = c.fromPage;
    // A page beyond the expected ones stops the job at once.
    source.results.assign(c.printed.size(), 0);
    // A surplus page would still be added to pagesPrinted and to the calls, so the comparisons
    // below fail; the -1 merely keeps a runaway loop from going through thousands of pages.
    source.results.push_back(-1);
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(source.pagesPrinted, c.printed);
    Calls expected{"StartDoc"};
    // With no pages expected this adds nothing, and the document is still started and ended.
    for (size_t i = 0; i < c.printed.size(); ++i) {
        expected.insert(expected.end(), {"StartPage", "EndPage"});
    }
    expected.insert(expected.end(), {"EndDoc", "Deleted"});
    EXPECT_EQ(journal->calls, expected);
    EXPECT_TRUE(source.ended);
    EXPECT_EQ(CPrinterSelection::Instance().m_pd.hDC, nullptr);
    EXPECT_FALSE(CPrinterSelection::Instance().m_bPrinterReady);
    // MM_TEXT for the job, then the mode it replaced.
    EXPECT_EQ(journal->mapModes, (std::vector<int>{MM_TEXT, MM_TEXT}));
}

// With 3 pages the from-page is 0 and is raised to the minimum 1, while the to-page is 3, which
// gives 1, 2, 3. With from 0xFFFE and to 0xFFFF only 0xFFFE is printed, and with both at 0xFFFF no
// page is.
INSTANTIATE_TEST_SUITE_P(Counts, PrintJobPages,
                         ::testing::Values(PageCountCase{1, {1}}, PageCountCase{3, {1, 2, 3}},
                                           // The maximum 0 wins over the minimum 1: page 0.
                                           PageCountCase{0, {0}},
                                           // A to-page of 0xFFFF is the end itself.
                                           PageCountCase{0xFFFF, {0xFFFE}, 0xFFFE},
                                           PageCountCase{0xFFFF, {}, 0xFFFF}));

TEST_F(PrintJob, MinusOneOnTheFirstPageEndsTheDocumentWithoutEndPage) {
    ScriptedSource source(3);
    // A source that answers -1 stops the job in an orderly way: the open page gets no EndPage, but
    // EndDoc is sent, EndPrinting runs and Print still reports success.
    source.results = {-1};
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(journal->calls, (Calls{"StartDoc", "StartPage", "EndDoc", "Deleted"}));
    EXPECT_TRUE(source.ended);
}

TEST_F(PrintJob, FailingEndPageOnPageTwoAbortsWithoutEndDocOrFinish) {
    // The failing call is recorded before it fails, so EndPage shows twice. Unlike a -1 from the
    // source, a device failure skips both EndDoc and EndPrinting and makes Print fail, yet the
    // context is still deleted and its handle cleared.
    journal->failEndPageAt = 2;
    ScriptedSource source(3);
    CPrintJob job(&source);
    EXPECT_FALSE(job.Print(nullptr));
    EXPECT_EQ(journal->calls,
              (Calls{"StartDoc", "StartPage", "EndPage", "StartPage", "EndPage", "Deleted"}));
    EXPECT_FALSE(source.ended);
    EXPECT_EQ(CPrinterSelection::Instance().m_pd.hDC, nullptr);
}

TEST_F(PrintJob, FailingStartPageAborts) {
    // The failure comes before the source is asked for the page, so pagesPrinted stays empty.
    journal->failStartPageAt = 1;
    ScriptedSource source(2);
    CPrintJob job(&source);
    EXPECT_FALSE(job.Print(nullptr));
    EXPECT_EQ(journal->calls, (Calls{"StartDoc", "StartPage", "Deleted"}));
    EXPECT_TRUE(source.pagesPrinted.empty());
    EXPECT_FALSE(source.ended);
}

TEST_F(PrintJob, FailingStartDocPrintsNoPageButFinishes) {
    // Handled differently from a failing page call: no page and no EndDoc follow, but EndPrinting
    // runs and Print reports success.
    journal->failStartDoc = 1;
    ScriptedSource source(2);
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(journal->calls, (Calls{"StartDoc", "Deleted"}));
    EXPECT_TRUE(source.ended);
}

TEST_F(PrintJob, FromPageAboveToPageRunsDownwards) {
    ScriptedSource source(5);
    source.fromPage = 4;
    CPrintJob job(&source);
    // to = 5, from = 4: upwards. Then a source whose to-page is below its from-page.
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(source.pagesPrinted, (std::vector<UINT>{4, 5}));
    class Downwards : public ScriptedSource {
    public:
        Downwards() : ScriptedSource(0) {}
        // Calls the base class directly, because ScriptedSource's version would set the to-page
        // from its page count of 0. The maximum of 9 keeps both 4 and 2 inside the limits, so
        // neither is clamped and the order alone decides the direction.
        void BeginPrinting(CPrintPageInfo* info) override {
            CPrintSource::BeginPrinting(info);
            info->SetMaxPage(9);
            CPrinterSelection::Instance().m_pd.nFromPage = 4;
            CPrinterSelection::Instance().m_pd.nToPage = 2;
        }
    } downwards;
    CPrintJob job2(&downwards);
    EXPECT_TRUE(job2.Print(nullptr));
    EXPECT_EQ(downwards.pagesPrinted, (std::vector<UINT>{4, 3, 2}));
}

TEST_F(PrintJob, GetPageRangeClampsWithTheMaximumWinning) {
    struct Case {
        WORD from, to, min, max;
        UINT wantFrom, wantTo;
    };
    // Each value is first raised to the minimum and then lowered to the maximum. In the last case
    // 2 becomes 3 and then 1; in the first, 0 becomes 1 and then 0. In the fourth case 7 and 3 are
    // both in range and stay in that order, as they are not swapped.
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0},
        {0, 5, 1, 5, 1, 5},
        {0, 9, 1, 5, 1, 5},
        {7, 3, 1, 0xFFFF, 7, 3},
        {0, 0xFFFF, 1, 0xFFFF, 1, 0xFFFF},
        {2, 2, 3, 1, 1, 1},
    };
    ScriptedSource source(1);
    CPrintJob job(&source);
    // Building a CPrintPageInfo asks for a printer; cancelling is enough here, because the range
    // comes from the record alone.
    cancelDialog = true;
    for (const Case& c : cases) {
        CPrintPageInfo info;
        PRINTDLGA& pd = CPrinterSelection::Instance().m_pd;
        // Filled in after info was built, since building it resets the minimum and maximum in this
        // same record.
        pd.nFromPage = c.from;
        pd.nToPage = c.to;
        pd.nMinPage = c.min;
        pd.nMaxPage = c.max;
        // No case expects 99, so a result that was never written would show.
        UINT from = 99;
        UINT to = 99;
        job.GetPageRange(&info, from, to);
        EXPECT_EQ(from, c.wantFrom) << c.from << " " << c.to << " " << c.min << " " << c.max;
        EXPECT_EQ(to, c.wantTo) << c.from << " " << c.to << " " << c.min << " " << c.max;
    }
    CPrinterSelection::Instance().m_pd = PRINTDLGA{};
}

struct MarginCase {
    DWORD platform, major, minor;
    LONG margin;
};

class PrintMargins : public PrintJob, public ::testing::WithParamInterface<MarginCase> {
protected:
    void TearDown() override {
        // The reported version is global, so it is put back before the next test; otherwise the
        // margins there would depend on which test ran earlier.
        kov::ClearReportedVersionOverride();
        PrintJob::TearDown();
    }
};

TEST_P(PrintMargins, DependOnThePlatform) {
    const MarginCase& c = GetParam();
    kov::OverrideReportedVersion(c.platform, c.major, c.minor);
    pageWidth = 5000;
    pageHeight = 7000;
    ScriptedSource source(1);
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    ASSERT_EQ(source.rects.size(), 1u);
    const LONG m = c.margin;
    // The same margin applies on all four sides: with 600 the drawing area runs from 600, 600 to
    // 4400, 6400.
    EXPECT_EQ(source.rects[0], CRect(m, m, 5000 - m, 7000 - m));
}

// The small margin needs platform 1 and a version up to 4.10. The major number is compared first,
// so 3.95 still gets 300 though its minor number is above 10, and 4.11 gets 600. On the other
// platforms even 4.10 or 3.10 gives 600.
INSTANTIATE_TEST_SUITE_P(Versions, PrintMargins,
                         ::testing::Values(MarginCase{1, 4, 10, 300}, MarginCase{1, 4, 0, 300},
                                           MarginCase{1, 4, 9, 300}, MarginCase{1, 4, 11, 600},
                                           MarginCase{1, 3, 95, 300}, MarginCase{1, 4, 90, 600},
                                           MarginCase{1, 5, 0, 600}, MarginCase{2, 4, 10, 600},
                                           MarginCase{2, 10, 0, 600}, MarginCase{0, 3, 10, 600}));

TEST_F(PrintJob, PrintTextFileShowsTheDialogOnceAndPrintsTheFile) {
    // The page has to be larger than its two margins together: with 600 on each side, 5000 leaves
    // 3800 units for text.
    pageWidth = 5000;
    pageHeight = 5000;
    PrintTextFile(WriteText("t.txt", "hello\r\nworld\r\n").c_str());
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(journal->calls, (Calls{"StartDoc", "StartPage", "EndPage", "EndDoc", "Deleted"}));
    ASSERT_EQ(journal->drawn.size(), 2u);
    EXPECT_EQ(journal->drawn[0].text, "hello");
    EXPECT_EQ(journal->drawn[1].text, "world");
    cancelDialog = true;
    PrintTextFile(WriteText("t.txt", "again").c_str());
    EXPECT_EQ(dialogsShown, 2);
    // The journal goes on counting over both prints, so a count still at 1 shows that the
    // cancelled one started no document.
    EXPECT_EQ(journal->Count("StartDoc"), 1);
}

// GTK's print dialog and its job send run nested main loops, which deliver posted messages: a
// second print command can arrive while a job runs. Each case asks for it at another moment.
class PrintJobReentry : public PrintJob, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrintJobReentry, PrintAskedForWhileAJobRunsDoesNothing) {
    pageWidth = 5000;
    pageHeight = 5000;
    const std::string moment = GetParam();
    const std::string second = WriteText("second.txt", "second");
    bool reentered = false;
    auto printSecond = [&] {
        if (!reentered) {
            // Set before the nested print, not after it: if that print did reach the dialog or the
            // device, the same hook would fire again and recurse without end.
            reentered = true;
            PrintTextFile(second.c_str());
        }
    };
    kov::OverridePrintDialog([&](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
        ++dialogsShown;
        // At this moment no device exists yet, so the journal hook cannot cover it. The other
        // moments are names of document calls and are matched there.
        if (moment == "dialog") {
            printSecond();
        }
        return std::make_unique<FakePrinterDC>(journal, pageWidth, pageHeight);
    });
    journal->onDocumentCall = [&](const std::string& call) {
        if (call == moment) {
            printSecond();
        }
    };
    CTextFileSource source(WriteText("first.txt", "first").c_str());
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_TRUE(reentered);
    // The nested request must be turned away before it shows a dialog, so the count stays at 1,
    // and the first job's calls and text stay free of the second file.
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(journal->calls, (Calls{"StartDoc", "StartPage", "EndPage", "EndDoc", "Deleted"}));
    ASSERT_EQ(journal->drawn.size(), 1u);
    EXPECT_EQ(journal->drawn[0].text, "first");

    // The printer serves the next print once the job has ended.
    journal->onDocumentCall = nullptr;
    PrintTextFile(second.c_str());
    EXPECT_EQ(dialogsShown, 2);
    ASSERT_EQ(journal->drawn.size(), 2u);
    EXPECT_EQ(journal->drawn[1].text, "second");
}

INSTANTIATE_TEST_SUITE_P(Moments, PrintJobReentry,
                         ::testing::Values("dialog", "StartDoc", "StartPage", "EndPage", "EndDoc"));

// Each early way out has to release the printer as a finished job does. If one of them did not,
// the next job here would be refused as though the first were still running.
TEST_F(PrintJob, JobThatEndsEarlyLetsTheNextOneRun) {
    struct Case {
        const char* name;
        bool cancel;
        int failStartPageAt;
        int failEndPageAt;
    };
    const Case cases[] = {{"cancelled", true, 0, 0},
                          {"StartPage fails", false, 1, 0},
                          {"EndPage fails", false, 0, 1}};
    for (const Case& c : cases) {
        cancelDialog = c.cancel;
        journal->failStartPageAt = c.failStartPageAt;
        journal->failEndPageAt = c.failEndPageAt;
        ScriptedSource failing(1);
        // The job is a temporary that is gone at the end of this statement, so the next one starts
        // with no other job object alive.
        EXPECT_FALSE(CPrintJob(&failing).Print(nullptr)) << c.name;
        cancelDialog = false;
        // Each new device counts its pages from 1 again, so a setting left at 1 would make the
        // next job fail as well.
        journal->failStartPageAt = 0;
        journal->failEndPageAt = 0;
        // Compared as a difference because the count runs on through all the cases, and the
        // failing job showed a dialog too.
        const int shown = dialogsShown;
        ScriptedSource next(1);
        EXPECT_TRUE(CPrintJob(&next).Print(nullptr)) << c.name;
        EXPECT_EQ(dialogsShown, shown + 1) << c.name;
        EXPECT_EQ(next.pagesPrinted, std::vector<UINT>{1}) << c.name;
    }
}

TEST_F(PrintJob, PrepareWithoutPrinterFails) {
    // Without a printer, Prepare gives up before the source's BeginPrinting, so the page limits
    // checked below are still the ones set when info was built.
    cancelDialog = true;
    ScriptedSource source(1);
    CPrintJob job(&source);
    CPrintPageInfo info;
    EXPECT_FALSE(job.Prepare(&info));
    EXPECT_FALSE(source.began);
    EXPECT_EQ(info.GetMinPage(), 1u);
    EXPECT_EQ(info.GetMaxPage(), 0xFFFFu);
    EXPECT_EQ(info.m_nCurPage, 1u);
    EXPECT_EQ(info.m_dwReserved, 0u);
    EXPECT_TRUE(info.m_bContinuePrinting);
}

} // namespace
} // namespace kovtest
