/*
 * Writes PDF objects in sequence and remembers the byte offset of each for the cross-reference
 * table. All output passes through Put, which counts the bytes and, after the first failure, drops
 * everything that follows. Callers may therefore write several objects and check Good or the
 * result of Finish once.
 */
#include "platform/gdi/PdfFileWriter.h"

#include <random>

namespace kov {

namespace {

// A comment of bytes above 127 after the header, so that transfers treat the file as binary.
constexpr std::string_view kHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
constexpr size_t kBufferSize = 1 << 18;

} // namespace

PdfFileWriter::~PdfFileWriter() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool PdfFileWriter::Open(const std::string& path) {
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) {
        return false;
    }
    // Must come before the first write to the stream; the large buffer gathers the many small
    // Puts.
    std::setvbuf(m_file, nullptr, _IOFBF, kBufferSize);
    Put(kHeader);
    return Good();
}

bool PdfFileWriter::Good() const {
    return m_file != nullptr && !m_failed;
}

void PdfFileWriter::Put(std::string_view text) {
    if (m_failed || m_file == nullptr) {
        m_failed = true;
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size()) {
        m_failed = true;
        return;
    }
    // Must match the bytes written exactly, as the cross-reference offsets are taken from it.
    m_offset += text.size();
}

// Slot 0 of the table is taken from the start, so the first number is 1.
int PdfFileWriter::NewObject() {
    m_offsets.push_back(0);
    return static_cast<int>(m_offsets.size() - 1);
}

void PdfFileWriter::BeginObject(int n) {
    // Offset 0 can stand for "not written" because the header always precedes the first object.
    if (n <= 0 || static_cast<size_t>(n) >= m_offsets.size() || m_offsets[n] != 0) {
        m_failed = true; // a number never handed out, or written twice
        return;
    }
    m_offsets[n] = m_offset;
    Put(std::to_string(n));
    Put(" 0 obj\n");
}

void PdfFileWriter::WriteObject(int n, std::string_view body) {
    BeginObject(n);
    Put(body);
    Put("\nendobj\n");
}

void PdfFileWriter::WriteStream(int n, std::string_view dictionaryEntries, std::string_view data) {
    BeginObject(n);
    Put("<< /Length ");
    // The length covers the data alone, not the line break put before endstream.
    Put(std::to_string(data.size()));
    if (!dictionaryEntries.empty()) {
        Put(" ");
        Put(dictionaryEntries);
    }
    Put(" >>\nstream\n");
    Put(data);
    Put("\nendstream\nendobj\n");
}

std::string PdfFileWriter::HexString(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex = "<";
    // Unsigned, so that a byte above 127 does not give a negative index. The bytes "A(" become
    // <4128>.
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex + ">";
}

bool PdfFileWriter::Finish(int root, int info) {
    // A number without an object would leave a table entry pointing at the start of the file.
    for (size_t n = 1; n < m_offsets.size(); ++n) {
        if (m_offsets[n] == 0) {
            m_failed = true;
        }
    }
    // Taken before the table is put, since startxref must give the place where the table begins.
    const std::uint64_t xref = m_offset;
    // The count includes entry 0, the head of the free list: five objects give "0 6".
    Put("xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n");
    char entry[32];
    for (size_t n = 1; n < m_offsets.size(); ++n) {
        // Each entry must be exactly 20 bytes, line end included, because readers find entries by
        // position. Offset 15 is written as 0000000015.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(m_offsets[n]));
        Put(entry);
    }
    // A file identifier of its own, as PDF 2.0 asks of every file.
    std::random_device random;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        const unsigned r = random();
        id.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    std::string trailer = "trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " +
                          std::to_string(root) + " 0 R";
    if (info > 0) {
        trailer += " /Info " + std::to_string(info) + " 0 R";
    }
    // Both halves of the identifier are equal in a newly made file; they differ only after a later
    // update.
    trailer += " /ID [" + HexString(id) + " " + HexString(id) + "] >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
    Put(trailer);
    // Buffered data may fail to reach the disk only at the flush or the close, so both count
    // towards the result.
    bool ok = Good() && std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
    if (m_file != nullptr && std::fclose(m_file) != 0) {
        ok = false;
    }
    // Keeps the destructor from closing the file a second time.
    m_file = nullptr;
    return ok;
}

} // namespace kov
