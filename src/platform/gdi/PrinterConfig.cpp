/*
 * Turns a prefix's printer.ini into a printer configuration. Load reads the file whole and hands
 * it to Parse, which works on the text alone, passes over lines it doesn't know and resolves the
 * folder against the prefix.
 */
#include "platform/gdi/PrinterConfig.h"

#include <fstream>
#include <sstream>

namespace kov {

namespace {

// Strips '\r' too: the file is read in binary, so CRLF line ends arrive here intact.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) {
        return "";
    }
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

} // namespace

std::optional<PrinterConfig> PrinterConfig::Load(const std::string& prefix) {
    std::ifstream in(prefix + "/printer.ini", std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), prefix);
}

std::optional<PrinterConfig> PrinterConfig::Parse(const std::string& text,
                                                  const std::string& prefix) {
    PrinterConfig config;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') {
            continue;
        }
        // Only the first '=' splits, so "pdf_folder=a=b" gives the folder "a=b". When a key is
        // repeated, the last line wins.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "pdf_folder") {
            config.pdfFolder = value;
        } else if (key == "paper") {
            config.paper = PaperSize::FromName(value);
        }
    }
    if (config.pdfFolder.empty()) {
        return std::nullopt;
    }
    // With prefix "/p", "out" becomes "/p/out".
    if (config.pdfFolder[0] != '/') {
        config.pdfFolder = prefix + "/" + config.pdfFolder;
    }
    return config;
}

} // namespace kov
