#include "set/CSetFileImage.h"

#include "set/SetFileKey.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The file is read in pieces, so that a read error keeps what was read before it.
constexpr std::size_t kReadPiece = 64 * 1024;

// The length the file has now and one byte more, so that a full buffer tells of a file that
// grew meanwhile.
std::size_t FirstCapacity(const CFile& file) {
    try {
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(file.GetLength() + 1, SET_FILE_READ_LIMIT));
    } catch (CException* error) {
        error->Delete();
        return kReadPiece;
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
    Allocate(FirstCapacity(file));
    EndAt(ReadAll(file));
    file.Abort();
    return true;
}

std::size_t CSetFileImage::ReadAll(CFile& file) {
    std::size_t size = 0;
    try {
        for (;;) {
            if (size == m_capacity) {
                if (m_capacity == SET_FILE_READ_LIMIT) {
                    break;
                }
                Grow(std::min(2 * m_capacity, SET_FILE_READ_LIMIT));
            }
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

std::string_view CSetFileImage::Bytes() const {
    return {reinterpret_cast<const char*>(m_bytes.get()), m_size};
}

void CSetFileImage::Allocate(std::size_t capacity) {
    m_bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity + kReadAhead);
    m_capacity = capacity;
    m_size = 0;
}

void CSetFileImage::Grow(std::size_t capacity) {
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity + kReadAhead);
    std::memcpy(bytes.get(), m_bytes.get(), m_capacity);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

void CSetFileImage::EndAt(std::size_t size) {
    m_size = size;
    std::memset(m_bytes.get() + size, 0, kReadAhead);
}
