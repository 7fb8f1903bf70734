#include "set/CSetFileImage.h"

#include "kov/kovplatform.h"
#include "set/SetFileKey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The length the file has now; a file that grows while it is read is read on, to the limit.
std::size_t CurrentLength(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const long length = std::ftell(file);
    std::rewind(file);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

} // namespace

bool CSetFileImage::Load(LPCSTR fileName) {
    FILE* file = fileName != nullptr ? kov::OpenDosFile(fileName, "rb") : nullptr;
    if (file == nullptr) {
        Allocate(0);
        EndAt(0);
        return false;
    }
    // One byte more than the file holds, so that a full buffer tells of a file that grew.
    Allocate(std::min(CurrentLength(file) + 1, SET_FILE_READ_LIMIT));
    std::size_t size = 0;
    for (;;) {
        size += std::fread(m_bytes.get() + size, 1, m_capacity - size, file);
        if (size < m_capacity || m_capacity == SET_FILE_READ_LIMIT) {
            break;
        }
        Grow(std::min(2 * m_capacity, SET_FILE_READ_LIMIT));
    }
    std::fclose(file);
    EndAt(size);
    return true;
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
