// Reading a printed PDF back with qpdf's library, for tests: its pages' decoded content and what
// its font dictionary says.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <string>
#include <vector>

namespace kovtest {

// If the page has no /F1 font, present stays false and the other fields keep these defaults, so
// check present before relying on them.
struct PdfFontInfo {
    bool present = false;
    std::string subtype;
    std::string baseFont;
    std::string encoding;
    int firstChar = -1;
    int lastChar = -1;
    // Entry i is the width of character firstChar + i.
    std::vector<double> widths;
    std::string toUnicode;
    size_t fontFileLength = 0; // the decoded FontFile2
};

struct PdfInspection {
    std::vector<std::string> pageContents;
    PdfFontInfo font; // /F1 of the first page's resources

    // Copies everything into plain strings and numbers, because the qpdf handles depend on the
    // local QPDF object, which ends with this call. A file that qpdf cannot read leaves through
    // its exception, not as an empty result.
    static PdfInspection Read(const std::string& path) {
        PdfInspection result;
        QPDF pdf;
        pdf.processFile(path.c_str());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            result.pageContents.push_back(Decoded(page.getObjectHandle().getKey("/Contents")));
            // The size is 1 only just after the first page was added, so later pages do not
            // replace the font.
            if (result.pageContents.size() == 1) {
                // getAttribute also finds resources inherited from a parent node of the page tree,
                // which a plain getKey on the page would miss. The false asks for no private copy,
                // as nothing is changed.
                result.font = FontOf(page.getAttribute("/Resources", false));
            }
        }
        return result;
    }

    // Counts matches that do not overlap: "aa" is found twice in "aaaa". The search moves on by
    // the length of what, so that must not be empty.
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + what.size())) {
            ++n;
        }
        return n;
    }

private:
    // Undoes general filters such as Flate, so tests can search the content as text. The size
    // comes from the buffer, which keeps zero bytes.
    static std::string Decoded(QPDFObjectHandle stream) {
        const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
        return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }

    static PdfFontInfo FontOf(QPDFObjectHandle resources) {
        PdfFontInfo info;
        if (!resources.isDictionary() || !resources.getKey("/Font").isDictionary()) {
            return info;
        }
        QPDFObjectHandle font = resources.getKey("/Font").getKey("/F1");
        if (!font.isDictionary()) {
            return info;
        }
        info.present = true;
        info.subtype = font.getKey("/Subtype").getName();
        info.baseFont = font.getKey("/BaseFont").getName();
        // An encoding may also be a dictionary; that, or none at all, gives an empty string here.
        info.encoding = font.getKey("/Encoding").isName() ? font.getKey("/Encoding").getName() : "";
        info.firstChar = font.getKey("/FirstChar").getIntValueAsInt();
        info.lastChar = font.getKey("/LastChar").getIntValueAsInt();
        for (QPDFObjectHandle& w : font.getKey("/Widths").aitems()) {
            info.widths.push_back(w.getNumericValue());
        }
        info.toUnicode = Decoded(font.getKey("/ToUnicode"));
        info.fontFileLength = Decoded(font.getKey("/FontDescriptor").getKey("/FontFile2")).size();
        return info;
    }
};

} // namespace kovtest
