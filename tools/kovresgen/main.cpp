// kovresgen: turns a module's resource script (CResourceScript.h) into the C++ source that
// exports its resources as the platform's FindResourceA looks for them (kov/kovresources.h).
//   kovresgen SCRIPT OUTPUT.cpp
// A mistake is reported as "file:line: ..." on stderr, and then no source is written.
#include "CResourceScript.h"
#include "kov/kovresources.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Reads the file byte for byte. A file that cannot be opened and a read that breaks off both give
// false; an empty file is a success with empty contents.
bool ReadFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Source(const std::vector<CResourceScript::Resource>& resources,
                   const std::string& scriptName) {
    std::string out = "// Made by kovresgen from " + scriptName + "; change that file instead.\n";
    for (const CResourceScript::Resource& resource : resources) {
        // The symbol is the prefix, the type in decimal, "_" and the name part: type 5 with name
        // part "A" ends in "5_A".
        const std::string symbol = std::string(kov::kResourceSymbolPrefix) +
                                   std::to_string(resource.type) + "_" + resource.namePart;
        // Written directly on the declaration, extern "C" keeps the name unmangled and also gives
        // the const array external linkage, which const alone would deny it. The visibility
        // attribute exports it even from a module built with hidden symbols.
        out += "extern \"C\" __attribute__((visibility(\"default\"))) const unsigned char " +
               symbol + "[" + std::to_string(resource.bytes.size()) + "] = {";
        for (std::size_t i = 0; i < resource.bytes.size(); ++i) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x,", resource.bytes[i]);
            // Indexes 0, 12, 24 and so on start a new line, so each row holds at most twelve
            // bytes.
            out += (i % 12 == 0 ? "\n    " : " ") + std::string(byte);
        }
        out += "\n};\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kovresgen SCRIPT OUTPUT.cpp\n";
        return 2;
    }
    const std::string script = argv[1];
    std::string text;
    if (!ReadFile(script, text)) {
        std::cerr << "kovresgen: cannot read " << script << "\n";
        return 1;
    }
    std::string error;
    const auto resources = CResourceScript::Parse(text, script, FolderOf(script), &error);
    if (!resources) {
        std::cerr << error << "\n";
        return 1;
    }
    // Opening truncates the output, so it waits until the script has parsed; after a mistake the
    // former output is still whole.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << Source(*resources, FileName(script));
    // Closing flushes the buffer, so a full disk shows in the test below. Left to the destructor,
    // the failure would go unnoticed.
    out.close();
    if (!out) {
        std::cerr << "kovresgen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
