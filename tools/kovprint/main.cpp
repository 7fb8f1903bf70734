// kovprint: prints a text file exactly as a page's print link does, so that an author can see
// how a text prints (and a benchmark can time the whole job as a user runs it).
#include "framework/CFile.h"
#include "kov/kovplatform.h"
#include "kov/kovprinting.h"
#include "print/PrintTextFile.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0; // printed, or only the help asked for
constexpr int kExitNothingPrinted = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: kovprint FILE\n"
    "\n"
    "Prints the text file FILE as a page's print link does: on the printer chosen in the\n"
    "print dialog where there is a display, otherwise on the printer configured in\n"
    "<prefix>/printer.ini (each job becomes a PDF file in its pdf_folder). FILE is a Unix\n"
    "path, or a DOS path such as 'C:\\Docs\\notes.txt' on the drives of the prefix\n"
    "($KOV_PREFIX, default ~/.kov). Prints where the document went.\n"
    "\n"
    "  --help   show this text\n"
    "\n"
    "Exit status: 0 printed, 1 nothing printed (the file cannot be read, no printer was\n"
    "chosen, or the printer did not take the job), 2 wrong arguments.\n";

int UsageError(const std::string& message) {
    std::cerr << "kovprint: " << message << "\nTry 'kovprint --help'.\n";
    return kExitUsage;
}

int NothingPrinted(const std::string& message) {
    std::cerr << "kovprint: nothing printed: " << message << "\n";
    return kExitNothingPrinted;
}

// "C:\..." or "c:..." names a file on a drive; anything else is a Unix path.
bool IsDosPath(const std::string& file) {
    // A letter and a colon are enough, so "c:notes.txt" counts too. The cast matters because
    // isalpha is undefined for negative values, which a plain char can hold for non-ASCII bytes.
    return file.size() >= 2 && std::isalpha(static_cast<unsigned char>(file[0])) && file[1] == ':';
}

// A DOS path passes through unchanged. A Unix path is made absolute against the working directory
// and tidied as text only: from /home/u, "docs/../a.txt" becomes /home/u/a.txt, without following
// symbolic links. The result is empty when that fails or when no drive covers the path.
std::optional<std::string> DosPathOf(const std::string& file) {
    if (IsDosPath(file)) {
        return file;
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) {
        return std::nullopt;
    }
    return kov::UnixToDosPath(absolute.lexically_normal().string());
}

// Why the text source would not be able to open the file, or nothing when it can.
std::optional<std::string> WhyUnreadable(const std::string& dosPath) {
    // A trial open for reading, closed again at once, so that a bad file is reported with its
    // reason before any print dialog or job starts.
    CFile file;
    CFileException error;
    if (file.Open(dosPath.c_str(), CFile::modeRead, &error)) {
        file.Close();
        return std::nullopt;
    }
    if (error.m_cause == CFileException::badPath) {
        return "it lies on no drive of the prefix";
    }
    // The system error is read as an errno value; zero or less means there is none to describe.
    return error.m_lOsError > 0 ? std::strerror(static_cast<int>(error.m_lOsError))
                                : "it cannot be opened";
}

int Print(const std::string& file) {
    const std::optional<std::string> dosPath = DosPathOf(file);
    if (!dosPath) {
        return NothingPrinted(file + " lies on no drive of the prefix");
    }
    if (const std::optional<std::string> why = WhyUnreadable(*dosPath)) {
        return NothingPrinted("cannot read " + file + ": " + *why);
    }
    // PrintTextFile's outcome is read from counters that run on across jobs, so they are taken
    // before and after and compared. If documentsDelivered goes from 0 to 1, the job arrived and
    // lastDelivery says where.
    const kov::PrintActivity before = kov::CurrentPrintActivity();
    PrintTextFile(dosPath->c_str());
    const kov::PrintActivity after = kov::CurrentPrintActivity();
    if (after.documentsDelivered > before.documentsDelivered) {
        std::cout << "printed " << file << " to " << after.lastDelivery << "\n";
        return kExitOk;
    }
    // Nothing was delivered, and the second counter tells why: unchanged means no printer was ever
    // picked, while a rise means one was picked but the job failed there.
    if (after.printersChosen == before.printersChosen) {
        return NothingPrinted("no printer was chosen (the print dialog was cancelled, or there "
                              "is no display and " +
                              kov::PrefixPath() + "/printer.ini names no pdf_folder)");
    }
    return NothingPrinted("the printer did not take " + file);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    // Set by "--", after which even names such as "-x.txt" or "--help" are files. A lone "-" is
    // taken as a file name in any case, since an option needs more than one character.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg == "--help") {
            std::cout << kUsage;
            return kExitOk;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    // Checked only after the loop, so --help or an unknown option is answered first, however many
    // files are named.
    if (files.size() != 1) {
        return UsageError(files.empty() ? "no file to print" : "one file at a time");
    }
    return Print(files[0]);
}
