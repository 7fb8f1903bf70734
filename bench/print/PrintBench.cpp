// Pages per second of the counting pass and of a whole job to PDF, on the real printer context
// (A4, 600 dpi, DejaVu Sans Mono), for two 8 MB texts:
//   Wrapped: long CR LF lines that wrap, with tabs;
//   ShortLf: short lines ending in a line feed only (one source line, wrapped at the LFs).
#include "kov/kovplatform.h"
#include "kov/kovprinting.h"
#include "platform/gdi/PdfFolderPrinter.h"
#include "platform/gdi/PrinterDC.h"
#include "print/CPrintJob.h"
#include "print/CPrinterSelection.h"
#include "print/CTextFileSource.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr size_t kTextSize = 8u << 20;

std::string WrappedText() {
    std::string text;
    unsigned n = 0;
    while (text.size() < kTextSize) {
        const unsigned words = 20 + (n * 37) % 300;
        for (unsigned w = 0; w < words; ++w) {
            text += (w % 11 == 0) ? "\t" : " ";
            text += "word" + std::to_string((n + w) % 1000);
        }
        text += "\r\n";
        ++n;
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
        std::ofstream(root + "/wrapped.txt", std::ios::binary) << WrappedText();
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

const char* FileOf(int which) {
    return which == 0 ? "wrapped.txt" : "shortlf.txt";
}

void CountingPass(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    CTextFileSource source(scratch.DosPath(FileOf(static_cast<int>(state.range(0)))).c_str());
    CPrintPageInfo info; // acquires the printer
    UINT pages = 0;
    for (auto _ : state) {
        source.BeginPrinting(&info);
        pages = info.GetMaxPage();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void WholeJobToPdf(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    UINT pages = 0;
    for (auto _ : state) {
        CTextFileSource source(scratch.DosPath(FileOf(static_cast<int>(state.range(0)))).c_str());
        CPrintJob job(&source);
        if (!job.Print(nullptr)) {
            state.SkipWithError("print failed");
            break;
        }
        pages = CPrinterSelection::Instance().m_pd.nMaxPage;
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(scratch.root + "/pdf", ec);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(CountingPass)->ArgName("shortLf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeJobToPdf)
    ->ArgName("shortLf")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
