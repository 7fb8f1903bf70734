// kovprint, run as an author runs it: on the prefix's PDF printer (no display).
#include "RunProgram.h"
#include "print/PdfInspection.h"
#include "support/TempPrefix.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kovtest::TempPrefix;

// The prefix's printer is a PDF folder; the printer dialog never opens a display.
class Kovprint : public ::testing::Test {
protected:
    // The prefix member is built before SetUp runs, so KOV_PREFIX already points at the new folder
    // when the paths below are derived from it.
    void SetUp() override {
        setenv("KOV_PRINT_DIALOG", "headless", 1);
        // The folder is only named here, neither made here nor by ConfigurePrinter, so after a
        // refused run it may not exist at all.
        pdfFolder = prefix.Scratch() + "/pdf";
        // The two bytes above 0x7F are not UTF-8, and the same bytes are looked for in the PDF.
        // The space after each escape ends it: "\x805" would be read as one hex number.
        textFile = TempPrefix::WriteFile(prefix.Scratch() + "/docs/notes.txt",
                                         "kovprint prints caf\xE9 \x80 5\r\nsecond line\r\n");
    }
    void TearDown() override { unsetenv("KOV_PRINT_DIALOG"); }

    // This is kept out of SetUp so that a test can also run with no printer chosen. WriteFile
    // makes the prefix folder if it is not there yet.
    void ConfigurePrinter() {
        TempPrefix::WriteFile(prefix.Prefix() + "/printer.ini", "pdf_folder=" + pdfFolder + "\n");
    }

    // Runs kovprint in folder (the current one when empty).
    ProgramResult Run(const std::vector<std::string>& args, const std::string& folder = "") {
        // The current folder belongs to the whole test process, so it is saved and put back;
        // otherwise later tests would resolve relative paths from the wrong place.
        const fs::path previous = fs::current_path();
        if (!folder.empty()) {
            fs::current_path(folder);
        }
        ProgramResult result = RunProgram(KOVPRINT_PATH, args);
        fs::current_path(previous);
        return result;
    }

    // With the error code a missing folder gives an empty list instead of an exception. Every
    // entry counts, whatever its name, so a work file left behind shows up too.
    std::vector<std::string> PdfsMade() const {
        std::vector<std::string> pdfs;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(pdfFolder, ec)) {
            pdfs.push_back(e.path().string());
        }
        return pdfs;
    }

    TempPrefix prefix;
    std::string pdfFolder;
    std::string textFile;
};

TEST_F(Kovprint, HelpSaysHowToUseIt) {
    const ProgramResult result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("usage: kovprint FILE\n", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
}

// How the file is named on the command line.
struct FileNaming {
    const char* name;
    // The arguments come from a function because the cases are built before any fixture exists,
    // while the path of the text file is new for each test.
    std::function<std::vector<std::string>(const std::string& textFile)> args;
    bool fromTextFolder; // run in the folder of the text file
};

// GoogleTest finds this by the namespace of its argument and uses it to show the parameter;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const FileNaming& c, std::ostream* os) {
    *os << c.name;
}

// With a backslash as separator, "/tmp/docs/notes.txt" becomes "Z:\tmp\docs\notes.txt", so the
// tests count on Z: standing for the Unix root.
std::string DosForm(std::string unixPath, char separator) {
    for (char& c : unixPath) {
        c = c == '/' ? separator : c;
    }
    return "Z:" + unixPath;
}

class KovprintNaming : public Kovprint, public ::testing::WithParamInterface<FileNaming> {};

TEST_P(KovprintNaming, PrintsTheFileAndSaysWhere) {
    ConfigurePrinter();
    const FileNaming& c = GetParam();
    const ProgramResult result =
        Run(c.args(textFile), c.fromTextFolder ? fs::path(textFile).parent_path().string() : "");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> pdfs = PdfsMade();
    // This has to be an ASSERT, since pdfs[0] is read below. The same goes for the page count
    // before pageContents[0].
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_NE(result.out.find(" to " + pdfFolder + "/document.pdf\n"), std::string::npos)
        << result.out;
    const kovtest::PdfInspection pdf = kovtest::PdfInspection::Read(pdfs[0]);
    ASSERT_EQ(pdf.pageContents.size(), 1u);
    EXPECT_NE(pdf.pageContents[0].find("(kovprint prints caf\xE9 \x80 5)Tj"), std::string::npos);
    EXPECT_NE(pdf.pageContents[0].find("(second line)Tj"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KovprintNaming,
    ::testing::Values(
        FileNaming{"UnixPath", [](const std::string& f) { return std::vector<std::string>{f}; },
                   false},
        FileNaming{"RelativeUnixPath",
                   [](const std::string&) { return std::vector<std::string>{"../docs/notes.txt"}; },
                   true},
        FileNaming{"DosPath",
                   [](const std::string& f) { return std::vector<std::string>{DosForm(f, '\\')}; },
                   false},
        FileNaming{"DosPathWithSlashesAndOtherCase",
                   [](const std::string& f) {
                       // The path goes from "Z:/tmp/docs/notes.txt" to "Z:/tmp/docs/NOTES.txt" and
                       // then to "z:/tmp/docs/NOTES.txt". The file on disk keeps its small
                       // letters, so the lookup must ignore case.
                       std::string dos = DosForm(f, '/');
                       dos.replace(dos.find("notes"), 5, "NOTES");
                       return std::vector<std::string>{"z" + dos.substr(1)};
                   },
                   false},
        FileNaming{"AfterDoubleDash",
                   [](const std::string& f) {
                       return std::vector<std::string>{"--", f};
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs in which nothing is printed.
struct Refusal {
    const char* name;
    std::function<std::vector<std::string>(const std::string& textFile)> args;
    bool printerConfigured;
    // The cases expect 2 for a wrong command line and 1 when the file or the printer cannot be
    // used.
    int status;
    const char* message; // a part of what kovprint says on standard error
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class KovprintRefusal : public Kovprint, public ::testing::WithParamInterface<Refusal> {};

TEST_P(KovprintRefusal, SaysWhyAndPrintsNothing) {
    const Refusal& c = GetParam();
    // The other refusals get a working printer, so that the missing printer cannot be what stops
    // them.
    if (c.printerConfigured) {
        ConfigurePrinter();
    }
    const ProgramResult result = Run(c.args(textFile));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.err.rfind("kovprint: ", 0), 0u) << result.err;
    // An empty list means either that the folder was never made or that nothing is in it.
    EXPECT_EQ(PdfsMade(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KovprintRefusal,
    ::testing::Values(
        Refusal{"NoFile", [](const std::string&) { return std::vector<std::string>{}; }, true, 2,
                "no file to print"},
        Refusal{"TwoFiles",
                [](const std::string& f) {
                    return std::vector<std::string>{f, f};
                },
                true, 2, "one file at a time"},
        Refusal{"UnknownOption",
                [](const std::string& f) {
                    return std::vector<std::string>{"--fast", f};
                },
                true, 2, "unknown option --fast"},
        Refusal{"MissingFile",
                [](const std::string& f) { return std::vector<std::string>{f + ".missing"}; }, true,
                1, "nothing printed: cannot read"},
        Refusal{"Folder",
                [](const std::string& f) {
                    return std::vector<std::string>{fs::path(f).parent_path().string()};
                },
                true, 1, "nothing printed: cannot read"},
        Refusal{"UnmappedDrive",
                [](const std::string&) { return std::vector<std::string>{"Q:\\notes.txt"}; }, true,
                1, "lies on no drive of the prefix"},
        Refusal{"NoPrinter", [](const std::string& f) { return std::vector<std::string>{f}; },
                false, 1, "nothing printed: no printer was chosen"}),
    [](const auto& info) { return std::string(info.param.name); });

// The disk fills up while the document is written: the job fails, kovprint says so, and the
// half-written work file does not stay behind.
TEST_F(Kovprint, FullDiskPrintsNothingAndLeavesNothing) {
    ConfigurePrinter();
    std::string text;
    // Each line has 40 to 43 bytes, so the text comes to about 170 KB, some ten times the limit
    // set below.
    for (int i = 0; i < 4000; ++i) {
        text += "line " + std::to_string(i) + " of a text that needs many pages\r\n";
    }
    TempPrefix::WriteFile(textFile, text);
    ProgramLimits limits;
    // A limit of 16384 bytes per file stands in for the full disk. It is handed to the run of
    // kovprint, so the long text above is written without it.
    limits.fileSize = 16 * 1024;
    // The folder exists before the run, so the empty list at the end shows that nothing stayed in
    // it.
    fs::create_directories(pdfFolder);
    const ProgramResult result = RunProgram(KOVPRINT_PATH, {textFile}, limits);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("nothing printed: the printer did not take"), std::string::npos)
        << result.err;
    EXPECT_EQ(PdfsMade(), std::vector<std::string>{});
}

} // namespace
