// kovset: the set-file tool for disc-set authors.
#include "CAuthorSet.h"
#include "CPageCheck.h"
#include "CSetCheck.h"
#include "CWholeFile.h"
#include "kov/kovplatform.h"
#include "set/CDecimalText.h"
#include "set/CSetFileCodec.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // an error, or problems found by check
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: kovset COMMAND ARGS...\n"
    "\n"
    "  encode IN OUT     scramble the plain key=value text IN into the set file OUT\n"
    "  decode IN OUT     unscramble the set file IN into plain text OUT\n"
    "  get SETFILE KEY [--install-path P] [--cd-path P]\n"
    "                    print the value of KEY as the channel reads it, with {i} and {cd}\n"
    "                    replaced by P (at most 259 characters; empty when missing)\n"
    "  list SETFILE [--install-path P] [--cd-path P]\n"
    "                    print the entries the channel sees: number, name, label, html,\n"
    "                    banner, ver\n"
    "  check SETFILE [--pages] [--install-path P] [--cd-path P]\n"
    "                    report what the readers would silently swallow; exit status 1 when\n"
    "                    anything was found. With --pages also read the page of every entry\n"
    "                    and the nokov and nodvd pages, follow their local links (each page\n"
    "                    once) and report, as PAGE:LINE: LINK: PROBLEM, each link the channel\n"
    "                    would act on that is broken: missing pages and files (found without\n"
    "                    regard to case), unknown media types, titles and chapters the disc\n"
    "                    in the CD path lacks (read from its VIDEO_TS, titles and chapters\n"
    "                    counted from 1), parameters the channel will not read, and\n"
    "                    placeholders that stay unfilled\n"
    "  --help            show this text\n"
    "\n"
    "SETFILE is read through the drives of the prefix ($KOV_PREFIX, default ~/.kov).\n"
    "The paths are DOS paths as the channel has them, through the prefix's drives: the\n"
    "installation path as \"C:\\Program Files\\Set\\\" (it stands for {i}, so it ends with a\n"
    "backslash), the CD path as a drive, \"d:\" (it stands for {cd}, and its disc is the one\n"
    "played). A path that begins with \"/\" is a Unix folder and is given its DOS name through\n"
    "the drives (Z: is the whole file system in a new prefix; map D: to the disc folder for\n"
    "the disc's own drive). The CD path defaults to d:, the installation path to the empty\n"
    "text.\n";

int UsageError(const std::string& message) {
    std::cerr << "kovset: " << message << "\nTry 'kovset --help'.\n";
    return kExitUsage;
}

// Returns the exit status, so that a caller can print the message and leave in one statement.
int Failure(const std::string& message) {
    std::cerr << "kovset: " << message << "\n";
    return kExitFailure;
}

// status is written on failure alone, so callers start it at kExitOk. When nullopt comes back the
// message has already been printed.
std::optional<std::string> ReadInput(const std::string& path, int& status) {
    std::string error;
    std::optional<std::string> bytes = CWholeFile::Read(path, error);
    if (!bytes) {
        status = Failure("cannot read " + path + ": " + error);
    }
    return bytes;
}

int WriteOutput(const std::string& path, const std::string& bytes) {
    std::string error;
    if (!CWholeFile::Replace(path, bytes, error)) {
        return Failure("cannot write " + path + ": " + error);
    }
    return kExitOk;
}

// The text without its NUL bytes, which would end a value for the readers, and the warning
// that says so (empty when there were none): the same treatment as carriage returns get.
std::string WithoutNulBytes(const std::string& plain, std::string& warning) {
    std::string kept;
    kept.reserve(plain.size());
    std::size_t removed = 0;
    std::size_t line = 1;
    std::size_t firstLine = 0;
    for (const char c : plain) {
        if (c == '\0') {
            // Compares the count before this NUL, so the line is noted for the first one and not
            // for those after it.
            if (removed++ == 0) {
                firstLine = line;
            }
            continue;
        }
        line += c == '\n' ? 1 : 0;
        kept.push_back(c);
    }
    if (removed > 0) {
        // Left untouched when nothing was removed, so the caller must pass in an empty warning.
        warning = "removed " + std::to_string(removed) + " NUL byte(s), the first on line " +
                  std::to_string(firstLine);
    }
    return kept;
}

// What ParseArguments gathers for a command. The initial values stand when an option is not given.
struct Arguments {
    std::vector<std::string> positional;
    std::string installPath;
    std::string cdPath = "d:";
    bool pages = false;
};

// A Unix folder given for a path, in its DOS form; the installation path ends with a backslash
// as "{i}" is followed straight by the rest of the name.
bool TranslateUnixFolder(std::string& path, bool withBackslash, std::string& error) {
    // A DOS path and the empty default pass through as they are; the closing backslash is added to
    // translated folders alone.
    if (path.empty() || path[0] != '/') {
        return true;
    }
    const std::optional<std::string> dos = kov::UnixToDosPath(path);
    if (!dos) {
        error = path + " lies on no drive of the prefix";
        return false;
    }
    path = *dos;
    // Takes off trailing backslashes first, so the result does not depend on how the folder was
    // typed. Three characters, as in "Z:\", are the root of a drive and keep theirs. "Z:\set\"
    // becomes "Z:\set", and an installation path then gets one backslash back.
    while (path.size() > 3 && path.back() == '\\') {
        path.pop_back();
    }
    if (withBackslash && path.back() != '\\') {
        path += '\\';
    }
    return true;
}

// Splits off the path options; false (with a message given) on a bad option.
bool ParseArguments(const std::vector<std::string>& args, bool pathOptions, bool pagesOption,
                    Arguments& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The two switches say which options the command knows. Where pagesOption is false,
        // "--pages" falls through to the unknown options.
        if (pagesOption && a == "--pages") {
            out.pages = true;
        } else if (pathOptions && (a == "--install-path" || a == "--cd-path")) {
            // The step below takes the next argument whatever it looks like, so there must be one.
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            (a == "--install-path" ? out.installPath : out.cdPath) = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            // A lone "-" is not an option: it is one character long and goes to the positional
            // arguments.
            error = "unknown option " + a;
            return false;
        } else {
            out.positional.push_back(a);
        }
    }
    // Translated after the loop, so for a repeated option just the last value counts. The && stops
    // at the first path that fails, which keeps its error message.
    return TranslateUnixFolder(out.installPath, true, error) &&
           TranslateUnixFolder(out.cdPath, false, error);
}

int Encode(const Arguments& args) {
    const std::string& input = args.positional[0];
    int status = kExitOk;
    const auto plain = ReadInput(input, status);
    if (!plain) {
        return status;
    }
    std::string nulWarning;
    // The NUL bytes are removed within this call, so nulWarning is filled by the time it is tested
    // below.
    const CSetFileCodec::Encoded encoded =
        CSetFileCodec::Encode(WithoutNulBytes(*plain, nulWarning));
    std::vector<std::string> warnings = encoded.warnings;
    if (!nulWarning.empty()) {
        warnings.push_back(nulWarning);
    }
    // Printed before the outcome is looked at, so the warnings appear even when encoding fails and
    // no output is written.
    for (const std::string& warning : warnings) {
        std::cerr << "kovset: warning: " << input << ": " << warning << "\n";
    }
    if (!encoded.ok) {
        return Failure(input + ": " + encoded.error);
    }
    return WriteOutput(args.positional[1], encoded.bytes);
}

int Decode(const Arguments& args) {
    int status = kExitOk;
    const auto bytes = ReadInput(args.positional[0], status);
    if (!bytes) {
        return status;
    }
    return WriteOutput(args.positional[1], CSetFileCodec::Decode(*bytes));
}

// A set reading the given file; null (with the message given) when it cannot.
std::unique_ptr<CAuthorSet> OpenSet(const Arguments& args, int& status) {
    const std::string& file = args.positional[0];
    // The bytes are dropped: this read is there to report a missing or unreadable file with its
    // exact reason. That leaves the drive mapping as the cause Open's failure is reported with.
    if (!ReadInput(file, status)) {
        return nullptr;
    }
    auto set = std::make_unique<CAuthorSet>();
    if (!set->Open(file, args.installPath, args.cdPath)) {
        status = Failure(file + " lies on no drive of the prefix; map a drive to a folder that "
                                "holds it");
        return nullptr;
    }
    return set;
}

int Get(const Arguments& args) {
    int status = kExitOk;
    const auto set = OpenSet(args, status);
    if (!set) {
        return status;
    }
    // A missing key prints an empty line with status 0, just as an empty value does.
    std::cout << set->GetEntryFromFile(args.positional[1]) << "\n";
    return kExitOk;
}

// Goes over the rows twice, first for the widest cell of each column and then to print. Rows may
// differ in length, as the widths grow to the longest row.
void PrintTable(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) {
                // Pads to the column's width and two more blanks. Under "number", 6 long, the cell
                // "0" gets 6 - 1 + 2 = 7 blanks, so the next column begins after 8 characters in
                // both rows. The last cell of a row needs none.
                line += std::string(widths[c] - row[c].size() + 2, ' ');
            }
        }
        std::cout << line << "\n";
    }
}

int List(const Arguments& args) {
    int status = kExitOk;
    const auto set = OpenSet(args, status);
    if (!set) {
        return status;
    }
    CPtrArray thumbnails;
    set->GetAllThumbnails(&thumbnails, 0);
    std::vector<std::vector<std::string>> rows = {
        {"number", "name", "label", "html", "banner", "ver"}};
    for (std::size_t i = 0; i < thumbnails.size(); ++i) {
        // The array holds bare pointers, so this takes over the thumbnail and deletes it at the
        // end of the turn. The array's pointers must not be used after the loop.
        const std::unique_ptr<CThumbNail> t(static_cast<CThumbNail*>(thumbnails[i]));
        rows.push_back({std::to_string(i), t->name, t->label, t->html, t->banner, t->ver});
    }
    PrintTable(rows);
    return kExitOk;
}

// The pages of every entry and the nokov and nodvd pages, as the channel names them.
std::vector<CPageCheck::Finding> CheckPages(const Arguments& args, int& status) {
    const auto set = OpenSet(args, status);
    if (!set) {
        // An empty result can also mean that nothing was found, so the caller has to look at
        // status to tell a failure.
        return {};
    }
    const std::string& file = args.positional[0];
    CPageCheck check(args.installPath, args.cdPath);
    for (const char* key : {"nokov", "nodvd"}) {
        const std::string page = set->GetEntryFromFile(key);
        if (!page.empty()) {
            check.AddStartPage(file, key, page);
        }
    }
    int entries = 0;
    CDecimalText::Scan(set->GetEntryFromFile("n"), entries);
    // Follows the number in "n", not what the thumbnail pass would keep, so the page of a dropped
    // entry is looked at too. n=3 asks for html_0 to html_2; 0 or less asks for none.
    for (int i = 0; i < entries; ++i) {
        const std::string key = "html_" + std::to_string(i);
        const std::string page = set->GetEntryFromFile(key);
        if (!page.empty()) {
            check.AddStartPage(file, key, page);
        }
    }
    return check.Run();
}

int Check(const Arguments& args) {
    const std::string& file = args.positional[0];
    int status = kExitOk;
    const auto bytes = ReadInput(file, status);
    if (!bytes) {
        return status;
    }
    // Works on the bytes just read, while CheckPages opens the set again through the drives of the
    // prefix, so the second can fail where the first went well.
    const auto findings = CSetCheck::Run(*bytes, args.installPath, args.cdPath);
    for (const CSetCheck::Finding& f : findings) {
        std::cout << file << ":" << (f.line > 0 ? std::to_string(f.line) + ":" : "") << " "
                  << f.message << "\n";
    }
    std::vector<CPageCheck::Finding> pageFindings;
    if (args.pages) {
        pageFindings = CheckPages(args, status);
        // The findings on the set itself are already printed by now. Leaving here keeps a set that
        // could not be opened from being reported as having no problems.
        if (status != kExitOk) {
            return status;
        }
    }
    for (const CPageCheck::Finding& f : pageFindings) {
        std::cout << f.page << ":" << (f.line > 0 ? std::to_string(f.line) + ":" : "") << " "
                  << f.link << ": " << f.message << "\n";
    }
    if (findings.empty() && pageFindings.empty()) {
        std::cout << file << ": no problems found\n";
        return kExitOk;
    }
    return kExitFailure;
}

// A row of the command table. positional is the exact number of arguments apart from options, and
// main compares it before calling run, so the commands index args.positional without a check of
// their own.
struct Command {
    const char* name;
    std::size_t positional;
    bool pathOptions;
    int (*run)(const Arguments&);
};

// A new command needs a row here and its own text in kUsage.
const Command kCommands[] = {
    {"encode", 2, false, &Encode}, {"decode", 2, false, &Decode}, {"get", 2, true, &Get},
    {"list", 1, true, &List},      {"check", 1, true, &Check},
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return UsageError("no command given");
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << kUsage;
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (args[0] != command.name) {
            continue;
        }
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // Looked for before parsing, so "--help" wins even when other arguments are wrong, and
        // also where it stands as the value of an option.
        for (const std::string& a : rest) {
            if (a == "--help") {
                std::cout << kUsage;
                return kExitOk;
            }
        }
        Arguments parsed;
        std::string error;
        // "--pages" belongs to check alone, which is recognised by its function.
        if (!ParseArguments(rest, command.pathOptions, command.run == &Check, parsed, error)) {
            return UsageError(error);
        }
        if (parsed.positional.size() != command.positional) {
            return UsageError(std::string(command.name) + " takes " +
                              std::to_string(command.positional) + " argument(s)");
        }
        return command.run(parsed);
    }
    // A matching row returns from within the loop, so coming here means that no name matched.
    return UsageError("unknown command " + args[0]);
}
