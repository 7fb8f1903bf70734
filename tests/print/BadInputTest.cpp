// Files no one meant to print: binary data, a very big file, one huge line without white space,
// a file that vanishes after counting. Each prints or stops cleanly, and no text is lost.
#include "PrintTestSupport.h"
#include "print/CPrintJob.h"
#include "print/CPrinterSelection.h"
#include "print/CTextFileSource.h"

#include <cctype>
#include <filesystem>

namespace kovtest {
namespace {

long long NonSpaceBytes(const std::string& s) {
    long long n = 0;
    for (unsigned char c : s) {
        n += std::isspace(c) ? 0 : 1;
    }
    return n;
}

// A page of 5000 x 7000 on the fake device: 380 bytes by 579 lines inside the margins.
class BadInput : public FakePrinterTest {
protected:
    BadInput() {
        pageWidth = 5000;
        pageHeight = 7000;
    }
    void SetUp() override {
        FakePrinterTest::SetUp();
        journal->keepDrawnText = false;
    }

    // Prints the file; checks that the counted pages were printed in full, with nothing drawn
    // while counting. Returns the counted pages.
    int PrintFile(const std::string& dosPath) {
        CTextFileSource source(dosPath.c_str());
        CPrintJob job(&source);
        EXPECT_TRUE(job.Print(nullptr));
        const int counted = CPrinterSelection::Instance().m_pd.nMaxPage;
        EXPECT_EQ(journal->Count("StartPage"), std::max(counted, 1));
        EXPECT_EQ(journal->Count("EndPage"), std::max(counted, 1));
        EXPECT_EQ(journal->Count("EndDoc"), 1);
        EXPECT_EQ(journal->drawnOutsidePage, 0);
        EXPECT_EQ(source.GetNextPos(), source.GetText().size());
        return counted;
    }
};

TEST_F(BadInput, BinaryFilePrintsUpToItsFirstZeroByte) {
    std::string data(1 << 20, '\0');
    unsigned state = 12345;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>((state >> 16) % 255 + 1); // every value but 0
    }
    data[700000] = '\0';
    const int pages = PrintFile(WriteText("bin.dat", data));
    EXPECT_GE(pages, 1);
    EXPECT_EQ(journal->drawnNonSpace, NonSpaceBytes(data.substr(0, 700000)));
}

TEST_F(BadInput, FiftyMegabyteFile) {
    std::string text;
    text.reserve(50u << 20);
    unsigned n = 0;
    while (text.size() < (50u << 20)) {
        text += "line " + std::to_string(n) + "\tof a big file, with some words to wrap";
        text += (n % 3 == 0) ? std::string(400, 'x') + " tail\r\n" : "\r\n";
        ++n;
    }
    const int pages = PrintFile(WriteText("big.txt", text));
    EXPECT_GT(pages, 500);
    EXPECT_LT(pages, 0xFFFF);
    EXPECT_EQ(journal->drawnNonSpace, NonSpaceBytes(text));
}

TEST_F(BadInput, TenMegabyteLineWithoutWhiteSpaceIsCutAtTheWidth) {
    const std::string text(10u << 20, 'q');
    const int pages = PrintFile(WriteText("line.txt", text));
    const int perPage = 380 * 579;
    EXPECT_EQ(pages, (static_cast<int>(text.size()) + perPage - 1) / perPage);
    EXPECT_EQ(journal->drawnNonSpace, static_cast<long long>(text.size()));
}

TEST_F(BadInput, FileThatVanishesAfterCountingStillPrintsInFull) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "entry " + std::to_string(i) + "\r\n";
    }
    const std::string unixPath = prefix.Scratch() + "/gone.txt";
    const std::string dos = WriteText("gone.txt", text);
    journal->onDocumentCall = [&](const std::string& call) {
        if (call == "StartDoc") {
            std::filesystem::remove(unixPath);
        }
    };
    const int pages = PrintFile(dos);
    EXPECT_EQ(pages, 6); // 579 lines a page
    EXPECT_FALSE(std::filesystem::exists(unixPath));
    EXPECT_EQ(journal->drawnNonSpace, NonSpaceBytes(text));
}

TEST_F(BadInput, VeryManyShortLinesStopAtTheLastPageNumber) {
    // 0xFFFE pages of one line each would need a page 1 line high: 600 + 600 + 10.
    pageHeight = 1201;
    std::string text;
    for (int i = 0; i < 70000; ++i) {
        text += "x\r";
    }
    CTextFileSource source(WriteText("lines.txt", text).c_str());
    CPrintJob job(&source);
    EXPECT_TRUE(job.Print(nullptr));
    EXPECT_EQ(CPrinterSelection::Instance().m_pd.nMaxPage, 0xFFFE);
    EXPECT_EQ(journal->Count("EndPage"), 0xFFFE);
}

} // namespace
} // namespace kovtest
