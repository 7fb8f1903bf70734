// The whole print job to PDF beside its floor, the page layout alone, on the real printer
// context (A4, 600 dpi, DejaVu Sans Mono), for two 8 MB texts:
//   big:     long CR LF lines with tabs and Windows-1252 accents (the big.txt of compare.sh);
//   shortLf: short lines ending in a line feed only (one source line, wrapped at the LFs).
// PageLayout is what the job cannot do without: both of its layout passes (counting the pages,
// then laying each page out again), with nothing drawn. PrintJob is the job as PrintTextFile
// runs it, PDF written; its counter x_layout is its time over PageLayout's, measured in the
// same run.
#include "kov/kovplatform.h"
#include "kov/kovprinting.h"
#include "platform/gdi/PdfFolderPrinter.h"
#include "platform/gdi/PrinterDC.h"
#include "print/CPrintJob.h"
#include "print/CPrinterSelection.h"
#include "print/CTextFileSource.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr size_t kTextSize = 8u << 20;

// The same text as compare.sh's awk program makes, byte for byte.
std::string BigText() {
    // Octal where a hexadecimal escape would run on into the letters after it.
    static const char* const kWords[16] = {"caf\xE9",   "na\xEFve", "se\xF1or",  "\374ber",
                                           "fa\347ade", "\x80uro",  "stra\337e", "\x93quoted\x94",
                                           "\xC9t\xE9", "\xE0",     "gar\xE7on", "cr\xE8me",
                                           "\x85",      "word",     "text",      "line"};
    std::string text;
    std::uint64_t seed = 1;
    for (unsigned i = 0; text.size() < kTextSize; ++i) {
        const unsigned words = 20 + (i * 37) % 300;
        for (unsigned k = 0; k < words; ++k) {
            seed = seed * 16807 % 2147483647;
            text += k % 11 == 0 ? '\t' : ' ';
            text += kWords[seed % 16];
            text += std::to_string((i + k) % 1000);
        }
        text += "\r\n";
    }
    return text;
}

std::string ShortLfText() {
    std::string text;
    unsigned n = 0;
    while (text.size() < kTextSize) {
        text += "short line " + std::to_string(n++) + "\n";
    }
    return text;
}

// A scratch prefix with the two texts and a PDF printer.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "kovbench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        setenv("KOV_PREFIX", (root + "/prefix").c_str(), 1);
        kov::ResetPlatformState();
        std::ofstream(root + "/big.txt", std::ios::binary) << BigText();
        std::ofstream(root + "/shortlf.txt", std::ios::binary) << ShortLfText();
        kov::OverridePrintDialog([this](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
            return std::make_unique<kov::PrinterDC>(
                kov::PaperSize::A4(), std::make_unique<kov::PdfFolderPrinter>(root + "/pdf"));
        });
    }
    ~Scratch() {
        kov::ClearPrintDialogOverride();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string DosPath(const std::string& name) const {
        std::string dos = "Z:" + root + "/" + name;
        for (char& c : dos) {
            c = c == '/' ? '\\' : c;
        }
        return dos;
    }
    std::string root;
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

std::string FileOf(const benchmark::State& state) {
    return TheScratch().DosPath(state.range(0) == 0 ? "big.txt" : "shortlf.txt");
}

// Both layout passes of a job, nothing drawn; the number of pages.
UINT LayOutTwice(CTextFileSource& source, CPrintPageInfo& info) {
    source.BeginPrinting(&info); // loads the text and counts the pages
    const UINT pages = info.GetMaxPage();
    HDC hdc = CPrintSource::PrinterHdc();
    SaveDC(hdc);
    IntersectClipRect(hdc, 0, 0, 0, 0);
    const UINT length = static_cast<UINT>(source.GetText().size());
    UINT position = 0;
    for (UINT page = 0; page < pages; ++page) {
        source.CalcDrawRect(&info);
        position = source.LayoutPage(hdc, info.m_rectDraw, position, length);
    }
    RestoreDC(hdc, -1);
    return pages;
}

double SecondsOfLayout(const std::string& file) {
    CTextFileSource source(file.c_str());
    CPrintPageInfo info; // acquires the printer
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        LayOutTwice(source, info);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void PageLayout(benchmark::State& state) {
    CTextFileSource source(FileOf(state).c_str());
    CPrintPageInfo info; // acquires the printer
    UINT pages = 0;
    for (auto _ : state) {
        pages = LayOutTwice(source, info);
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}

void PrintJob(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    const std::string file = FileOf(state);
    const double floor = SecondsOfLayout(file);
    UINT pages = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CTextFileSource source(file.c_str());
        CPrintJob job(&source);
        if (!job.Print(nullptr)) {
            state.SkipWithError("print failed");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pages = CPrinterSelection::Instance().m_pd.nMaxPage;
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(scratch.root + "/pdf", ec);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["x_layout"] = seconds / static_cast<double>(state.iterations()) / floor;
}

BENCHMARK(PageLayout)->ArgName("shortLf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintJob)->ArgName("shortLf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
