// The file structure of a PDF, written front to back as objects are finished: each object goes
// out at once and only its offset is kept, so a long document costs a few bytes of memory per
// object; the cross-reference table and the trailer follow the last object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

class PdfFileWriter {
public:
    PdfFileWriter() = default;
    ~PdfFileWriter();
    PdfFileWriter(const PdfFileWriter&) = delete;
    PdfFileWriter& operator=(const PdfFileWriter&) = delete;

    // Creates (or empties) the file and writes the header. False when it cannot be opened.
    bool Open(const std::string& path);
    // A new object number; its object may be written later, but must be written.
    int NewObject();
    // Writes object number n with its text (a dictionary, an array, a number...).
    void WriteObject(int n, std::string_view body);
    // Writes object n as a stream: dictionary entries (without << >> and /Length) and the data
    // as it is to be stored.
    void WriteStream(int n, std::string_view dictionaryEntries, std::string_view data);
    // Writes the cross-reference table and the trailer and closes the file. False when any
    // write failed or an object number was never written.
    bool Finish(int root, int info);
    // Nothing failed so far.
    bool Good() const;

    // A PDF string of any text: hexadecimal, so that nothing needs escaping.
    static std::string HexString(std::string_view bytes);

private:
    void Put(std::string_view text);
    void BeginObject(int n);

    std::FILE* m_file = nullptr;
    std::uint64_t m_offset = 0;
    std::vector<std::uint64_t> m_offsets{0}; // by object number; 0: not written yet
    bool m_failed = false;
};

} // namespace kov
