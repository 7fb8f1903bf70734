// Real output: text files printed through the prefix's PDF printer, checked with poppler's
// pdfinfo, pdftotext and pdftoppm; GTK's print dialog under Xvfb.
#include "PrintTestSupport.h"
#include "kov/kovwindows.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/PdfFolderPrinter.h"
#include "platform/gdi/PrinterDC.h"
#include "print/CPrinterSelection.h"
#include "print/PrintTextFile.h"
#include "winuser.h"

#include <array>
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
