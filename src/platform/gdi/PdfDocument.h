// One PDF document of the printer, written as it is printed: each finished page goes into the
// file at once (its content compressed, then its page object), so that memory holds only the
// page's object number; the font, the page tree and the catalog follow the last page.
#pragma once

#include "platform/gdi/FlateCompressor.h"
#include "platform/gdi/PaperSize.h"
#include "platform/gdi/PdfFileWriter.h"

#include <string>
#include <vector>

namespace kov {

class PdfFont;

class PdfDocument {
public:
    // A document of pages of this paper (in device pixels) that will be written to path.
    PdfDocument(std::string path, PaperSize paper);

    // Starts the file. False when it cannot be created.
    bool Open();
    // Adds a page with this content. False when it cannot be written.
    bool AddPage(const std::string& content);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Ends the file, with the font (when its glyphs are used) and the title (when not empty;
    // Windows-1252). False when it cannot be written.
    bool Write(const PdfFont& font, const std::string& title);

private:
    std::string PageTree() const;
    int WriteInfo(const std::string& title);

    std::string m_path;
    PaperSize m_paper;
    PdfFileWriter m_file;
    FlateCompressor m_flate;
    int m_catalog = 0;
    int m_pageTree = 0;
    std::vector<int> m_pages; // object numbers of the pages written
    std::string m_compressed; // reused for each page
    std::string m_pageObject; // reused for each page
};

} // namespace kov
