// One PDF document of the printer, built with qpdf: pages are added as they are finished (their
// compressed content goes to a PdfContentStore, so memory holds only each page's few small
// objects), and the file is written when the document ends, with the font's dictionaries.
#pragma once

#include "platform/gdi/FlateCompressor.h"
#include "platform/gdi/PaperSize.h"

#include <memory>
#include <qpdf/QPDF.hh>
#include <string>

namespace kov {

class PdfContentStore;
class PdfFont;

class PdfDocument {
public:
    // A document of pages of this paper (in device pixels) that will be written to path.
    PdfDocument(std::string path, PaperSize paper);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Prepares the document and the store of its pages' content beside path. False when the
    // store cannot be made there.
    bool Open();
    // Adds a page with this content. False when the content cannot be stored.
    bool AddPage(const std::string& content);
    int PageCount() const { return m_pageCount; }
    // Writes the whole file, with the font (when its glyphs are used) and the title (when not
    // empty; Windows-1252). False when it cannot be written.
    bool Write(const PdfFont& font, const std::string& title);

private:
    void WriteFile();

    std::string m_path;
    PaperSize m_paper;
    QPDF m_pdf;
    QPDFObjectHandle m_pages;
    QPDFObjectHandle m_kids;
    QPDFObjectHandle m_resources;
    std::shared_ptr<PdfContentStore> m_store;
    FlateCompressor m_flate;
    std::string m_compressed; // reused for each page
    int m_pageCount = 0;
};

} // namespace kov
