// A set file in memory, read in one go. The readers find its lines with wide loads that may run
// past its last byte, so the image keeps some readable bytes after it.
#pragma once

#include "framework/CFile.h"
#include "windef.h"

#include <cstddef>
#include <memory>
#include <string_view>

class CSetFileImage {
public:
    // How far past its last byte an image can be read (zeros).
    static constexpr std::size_t kReadAhead = 320;

    // Reads the file named as the runtime library's fopen finds it (from the current drive and
    // directory unless the name gives them); only a regular file opens. It is read as long as it
    // is when opened, at most SET_FILE_READ_LIMIT bytes: the rest of a larger file is left as if
    // the file ended there. A read error ends the bytes after the last whole piece (64 KB) read.
    // False when the file cannot be opened; the image is then empty.
    bool Load(LPCSTR fileName);
    // Bytes already in memory, at most SET_FILE_READ_LIMIT of them.
    void Assign(std::string_view bytes);

    const unsigned char* Data() const { return m_bytes.get(); }
    std::size_t Size() const { return m_size; }

private:
    std::size_t ReadAll(CFile& file);
    void Allocate(std::size_t capacity);
    void EndAt(std::size_t size);

    std::unique_ptr<unsigned char[]> m_bytes;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};
