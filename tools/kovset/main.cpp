// kovset: the set-file tool for disc-set authors.
#include "CAuthorSet.h"
#include "CSetCheck.h"
#include "set/CSetFileCodec.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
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
    "  check SETFILE [--install-path P] [--cd-path P]\n"
    "                    report what the readers would silently swallow; exit status 1 when\n"
    "                    anything was found\n"
    "  --help            show this text\n"
    "\n"
    "SETFILE is read through the drives of the prefix ($KOV_PREFIX, default ~/.kov).\n"
    "The CD path defaults to d:, the installation path to the empty text.\n";

int UsageError(const std::string& message) {
    std::cerr << "kovset: " << message << "\nTry 'kovset --help'.\n";
    return kExitUsage;
}

int Failure(const std::string& message) {
    std::cerr << "kovset: " << message << "\n";
    return kExitFailure;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return content.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

struct Arguments {
    std::vector<std::string> positional;
    std::string installPath;
    std::string cdPath = "d:";
};

// Splits off the path options; false (with a message given) on a bad option.
bool ParseArguments(const std::vector<std::string>& args, bool pathOptions, Arguments& out,
                    std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (pathOptions && (a == "--install-path" || a == "--cd-path")) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            (a == "--install-path" ? out.installPath : out.cdPath) = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return false;
        } else {
            out.positional.push_back(a);
        }
    }
    return true;
}

int Encode(const Arguments& args) {
    const auto plain = ReadFile(args.positional[0]);
    if (!plain) {
        return Failure("cannot read " + args.positional[0]);
    }
    const CSetFileCodec::Encoded encoded = CSetFileCodec::Encode(*plain);
    for (const std::string& warning : encoded.warnings) {
        std::cerr << "kovset: warning: " << args.positional[0] << ": " << warning << "\n";
    }
    if (!encoded.ok) {
        return Failure(args.positional[0] + ": " + encoded.error);
    }
    if (!WriteFile(args.positional[1], encoded.bytes)) {
        return Failure("cannot write " + args.positional[1]);
    }
    return kExitOk;
}

int Decode(const Arguments& args) {
    const auto bytes = ReadFile(args.positional[0]);
    if (!bytes) {
        return Failure("cannot read " + args.positional[0]);
    }
    if (!WriteFile(args.positional[1], CSetFileCodec::Decode(*bytes))) {
        return Failure("cannot write " + args.positional[1]);
    }
    return kExitOk;
}

// A set reading the given file; null (with the message given) when it cannot.
std::unique_ptr<CAuthorSet> OpenSet(const Arguments& args, int& status) {
    const std::string& file = args.positional[0];
    if (!ReadFile(file)) {
        status = Failure("cannot read " + file);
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
    std::cout << set->GetEntryFromFile(args.positional[1]) << "\n";
    return kExitOk;
}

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
        const std::unique_ptr<CThumbNail> t(static_cast<CThumbNail*>(thumbnails[i]));
        rows.push_back({std::to_string(i), t->name, t->label, t->html, t->banner, t->ver});
    }
    PrintTable(rows);
    return kExitOk;
}

int Check(const Arguments& args) {
    const std::string& file = args.positional[0];
    const auto bytes = ReadFile(file);
    if (!bytes) {
        return Failure("cannot read " + file);
    }
    const auto findings = CSetCheck::Run(*bytes, args.installPath, args.cdPath);
    for (const CSetCheck::Finding& f : findings) {
        std::cout << file << ":" << (f.line > 0 ? std::to_string(f.line) + ":" : "") << " "
                  << f.message << "\n";
    }
    return findings.empty() ? kExitOk : kExitFailure;
}

struct Command {
    const char* name;
    std::size_t positional;
    bool pathOptions;
    int (*run)(const Arguments&);
};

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
        for (const std::string& a : rest) {
            if (a == "--help") {
                std::cout << kUsage;
                return kExitOk;
            }
        }
        Arguments parsed;
        std::string error;
        if (!ParseArguments(rest, command.pathOptions, parsed, error)) {
            return UsageError(error);
        }
        if (parsed.positional.size() != command.positional) {
            return UsageError(std::string(command.name) + " takes " +
                              std::to_string(command.positional) + " argument(s)");
        }
        return command.run(parsed);
    }
    return UsageError("unknown command " + args[0]);
}
