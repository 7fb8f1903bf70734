// The printer configured for a prefix, for machines without a display: <prefix>/printer.ini,
// key=value lines ('#' or ';' start a comment, [sections] are ignored):
//   pdf_folder=<folder>   each job becomes one PDF file there (relative: to the prefix)
//   paper=a4|letter       the sheet (default a4)
// Without the file or without pdf_folder, there is no printer.
#pragma once

#include "platform/gdi/PaperSize.h"

#include <optional>
#include <string>

namespace kov {

struct PrinterConfig {
    std::string pdfFolder;
    PaperSize paper = PaperSize::A4();

    static std::optional<PrinterConfig> Load(const std::string& prefix);
    static std::optional<PrinterConfig> Parse(const std::string& text, const std::string& prefix);
};

} // namespace kov
