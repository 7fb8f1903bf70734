#include "set/CSetFileImage.h"

#include "set/SetFileKey.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The file is read in pieces, so that a read error keeps what was read before it.
constexpr std::size_t kReadPiece = 64 * 1024;

// As much of the file as the readers take: its length when it is opened, up to the limit. A file
// whose length cannot be told reads as empty.
std::size_t BytesToRead(const CFile& file) {
    try {
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(file.GetLength(), SET_FILE_READ_LIMIT));
    } catch (CException* error) {
        error->Delete();
        return 0;
    }
}

} // namespace

bool CSetFileImage::Load(LPCSTR fileName) {
    CFile file;
    if (fileName == nullptr || !file.Open(fileName, CFile::modeRead)) {
        Allocate(0);
        EndAt(0);
        return false;
    }
    Allocate(BytesToRead(file));
    EndAt(ReadAll(file));
    file.Abort();
    return true;
}

std::size_t CSetFileImage::ReadAll(CFile& file) {
    std::size_t size = 0;
    try {
        while (size < m_capacity) {
            const std::size_t wanted = std::min(kReadPiece, m_capacity - size);
            const UINT read = file.Read(m_bytes.get() + size, static_cast<UINT>(wanted));
            size += read;
            if (read < wanted) {
                break;
            }
        }
    } catch (CException* error) {
        // A read error ends the file there, as its end does.
        error->Delete();
    }
    return size;
}

void CSetFileImage::Assign(std::string_view bytes) {
    const std::size_t size = std::min(bytes.size(), SET_FILE_READ_LIMIT);
    Allocate(size);
    std::memcpy(m_bytes.get(), bytes.data(), size);
    EndAt(size);
}

void CSetFileImage::Allocate(std::size_t capacity) {
    m_bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity + kReadAhead);
    m_capacity = capacity;
    m_size = 0;
}

void CSetFileImage::EndAt(std::size_t size) {
    m_size = size;
    std::memset(m_bytes.get() + size, 0, kReadAhead);
}
