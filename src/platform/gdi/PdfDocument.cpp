#include "platform/gdi/PdfDocument.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/PdfContentStore.h"
#include "platform/gdi/PdfFont.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

namespace kov {

namespace {

QPDFObjectHandle Name(const char* name) {
    return QPDFObjectHandle::newName(name);
}

// Device pixels as PDF points.
QPDFObjectHandle Points(int pixels) {
    return QPDFObjectHandle::newReal(pixels * 0.12, 2, true);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Closes the output file when writing ends, however it ends.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

PdfDocument::PdfDocument(std::string path, PaperSize paper)
    : m_path(std::move(path)), m_paper(paper), m_store(std::make_shared<PdfContentStore>()) {}

PdfDocument::~PdfDocument() = default;

bool PdfDocument::Open() {
    try {
        m_pdf.setSuppressWarnings(true);
        m_pdf.emptyPDF();
        m_pages = m_pdf.getRoot().getKey("/Pages");
        m_kids = QPDFObjectHandle::newArray();
        m_pages.replaceKey("/Kids", m_kids);
        // Every page has the paper's size and the one font: both are inherited from here.
        m_pages.replaceKey("/MediaBox",
                           QPDFObjectHandle::newArray(
                               {QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                Points(m_paper.width), Points(m_paper.height)}));
        m_resources = QPDFObjectHandle::newDictionary();
        m_pages.replaceKey("/Resources", m_resources);
    } catch (const std::exception&) {
        return false;
    }
    return m_store->Open(FolderOf(m_path));
}

bool PdfDocument::AddPage(const std::string& content) {
    try {
        if (!m_flate.Compress(content, m_compressed)) {
            return false;
        }
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&m_pdf);
        if (!m_store->Add(stream.getObjectID(), m_compressed)) {
            return false;
        }
        stream.replaceStreamData(m_store, Name("/FlateDecode"), QPDFObjectHandle::newNull());
        stream.setFilterOnWrite(false);
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", Name("/Page"));
        page.replaceKey("/Parent", m_pages);
        page.replaceKey("/Contents", stream);
        m_kids.appendItem(m_pdf.makeIndirectObject(page));
        ++m_pageCount;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PdfDocument::Write(const PdfFont& font, const std::string& title) {
    try {
        m_pages.replaceKey("/Count", QPDFObjectHandle::newInteger(m_pageCount));
        if (font.AnyUsed()) {
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey(PdfFont::kResourceName, font.MakeDictionary(m_pdf, m_flate));
            m_resources.replaceKey("/Font", fonts);
        }
        if (!title.empty()) {
            QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
            info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(Cp1252::ToUtf8(title)));
            m_pdf.getTrailer().replaceKey("/Info", m_pdf.makeIndirectObject(info));
        }
        WriteFile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void PdfDocument::WriteFile() {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(m_path.c_str(), "wb"));
    if (!file) {
        throw std::runtime_error("cannot open " + m_path);
    }
    // qpdf writes in many small pieces.
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 18);
    QPDFWriter writer(m_pdf);
    writer.setOutputFile(m_path.c_str(), file.get(), false);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    FILE* done = file.release();
    if (std::fflush(done) != 0 || std::ferror(done) != 0) {
        std::fclose(done);
        throw std::runtime_error("cannot write " + m_path);
    }
    if (std::fclose(done) != 0) {
        throw std::runtime_error("cannot write " + m_path);
    }
}

} // namespace kov
