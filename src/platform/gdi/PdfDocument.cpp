/*
 * Builds a PDF's pages and closing objects on top of PdfFileWriter. Open must come first, then
 * AddPage for each page, then Write once, since it closes the file. Pages point to a page tree
 * that is written only at the end, which works because its object number is reserved in Open.
 */
#include "platform/gdi/PdfDocument.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/PdfFont.h"

#include <charconv>

namespace kov {

namespace {

// Device pixels as PDF points (a pixel is 0.12 point), to the hundredth; whatever the locale.
std::string Points(int pixels) {
    // For A4, 4961 pixels give 595.32 and 7016 give 841.92.
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, pixels * 0.12, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

// UTF-16BE with its byte order mark: a PDF text string of any character.
std::string TextString(const std::string& cp1252) {
    std::string utf16 = "\xFE\xFF";
    for (unsigned char c : cp1252) {
        // Windows-1252 characters all lie below U+10000, so two bytes hold each one without
        // surrogates: the euro sign becomes 20 AC.
        const char32_t cp = Cp1252::ToCodePoint(c);
        utf16 += static_cast<char>(cp >> 8);
        utf16 += static_cast<char>(cp & 0xFF);
    }
    return utf16;
}

} // namespace

PdfDocument::PdfDocument(std::string path, PaperSize paper)
    : m_path(std::move(path)), m_paper(paper) {}

bool PdfDocument::Open() {
    if (!m_file.Open(m_path)) {
        return false;
    }
    // These get numbers 1 and 2, so the first page's content is object 3 and its page object 4.
    m_catalog = m_file.NewObject();
    m_pageTree = m_file.NewObject();
    return true;
}

bool PdfDocument::AddPage(const std::string& content) {
    // Compression comes before any number is taken: a number handed out but never written would
    // make Finish fail.
    if (!m_flate.Compress(content, m_compressed)) {
        return false;
    }
    const int contents = m_file.NewObject();
    m_file.WriteStream(contents, "/Filter /FlateDecode", m_compressed);
    const int page = m_file.NewObject();
    m_pageObject = "<< /Type /Page /Parent " + std::to_string(m_pageTree) + " 0 R /Contents " +
                   std::to_string(contents) + " 0 R >>";
    m_file.WriteObject(page, m_pageObject);
    // The order of this list is the page order of the document.
    m_pages.push_back(page);
    return m_file.Good();
}

// The dictionary is left open: Write adds the page size and resources and closes it. Ten
// references go on a line to keep lines short.
std::string PdfDocument::PageTree() const {
    std::string tree = "<< /Type /Pages /Count " + std::to_string(m_pages.size()) + " /Kids [";
    for (size_t i = 0; i < m_pages.size(); ++i) {
        tree += (i % 10 == 0 ? "\n" : " ") + std::to_string(m_pages[i]) + " 0 R";
    }
    return tree + "]\n";
}

// Returns the object number, or 0 for an empty title, which makes Finish leave out /Info.
int PdfDocument::WriteInfo(const std::string& title) {
    if (title.empty()) {
        return 0;
    }
    const int info = m_file.NewObject();
    m_file.WriteObject(info, "<< /Title " + PdfFileWriter::HexString(TextString(title)) + " >>");
    return info;
}

bool PdfDocument::Write(const PdfFont& font, const std::string& title) {
    // Every page has the paper's size and the one font: both are inherited from the tree.
    std::string resources = "<< /ProcSet [/PDF /Text]";
    if (font.AnyUsed()) {
        // The font goes out first because the page tree's resources need its object number. As
        // some glyph is used here, 0 can only mean failure.
        const int fontObject = font.WriteObjects(m_file, m_flate);
        if (fontObject == 0) {
            return false;
        }
        resources += " /Font << " + std::string(PdfFont::kResourceName) + " " +
                     std::to_string(fontObject) + " 0 R >>";
    }
    resources += " >>";
    m_file.WriteObject(m_pageTree, PageTree() + "/MediaBox [0 0 " + Points(m_paper.width) + " " +
                                       Points(m_paper.height) + "] /Resources " + resources +
                                       " >>");
    m_file.WriteObject(m_catalog,
                       "<< /Type /Catalog /Pages " + std::to_string(m_pageTree) + " 0 R >>");
    const int info = WriteInfo(title);
    // Write errors of the calls above are not checked one by one; the writer remembers them and
    // reports them here.
    return m_file.Finish(m_catalog, info);
}

} // namespace kov
