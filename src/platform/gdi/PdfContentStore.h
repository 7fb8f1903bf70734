// The compressed content streams of a document's pages, kept in an unnamed temporary file from
// the moment each page is finished until the document's file is written, so that a long
// document's pages do not stay in memory. qpdf reads them back from here as it writes the file.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kov {

class PdfContentStore : public QPDFObjectHandle::StreamDataProvider {
public:
    PdfContentStore();
    ~PdfContentStore() override;
    PdfContentStore(const PdfContentStore&) = delete;
    PdfContentStore& operator=(const PdfContentStore&) = delete;

    // Makes the file in folder (it leaves no name behind, even when the process is killed).
    bool Open(const std::string& folder);
    // Stores the data of the stream object with this number.
    bool Add(int objectNumber, std::string_view data);

    bool provideStreamData(QPDFObjGen const& og, Pipeline* pipeline, bool suppressWarnings,
                           bool willRetry) override;

private:
    struct Extent {
        std::uint64_t offset;
        std::uint64_t length;
    };

    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::unordered_map<int, Extent> m_extents;
};

} // namespace kov
