// kovlangen: turns a language's text file into the C++ source of its language library.
//   kovlangen INPUT.txt OUTPUT.cpp
// Every mistake in the text file is reported as "file:line: ..." on stderr, and then no source
// is written, so that the build stops at the line to fix.
#include "CLanguageFile.h"
#include "CTableSource.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

bool ReadFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    out.close();
    return static_cast<bool>(out);
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kovlangen INPUT.txt OUTPUT.cpp\n";
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    std::string contents;
    if (!ReadFile(input, contents)) {
        std::cerr << input << ": cannot be read\n";
        return 1;
    }
    const CLanguageFile file = CLanguageFile::Parse(contents, input);
    for (const std::string& error : file.Errors()) {
        std::cerr << error << "\n";
    }
    if (!file.Errors().empty()) {
        return 1;
    }
    if (file.Entries().empty()) {
        std::cerr << input << ": holds no strings\n";
        return 1;
    }
    if (!WriteFile(output, CTableSource::Write(file.Entries(), FileName(input)))) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    return 0;
}
