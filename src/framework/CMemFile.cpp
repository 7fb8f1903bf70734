/*
 * Implements the CFile operations over one memory block instead of a descriptor. Write is the only
 * operation that enlarges the block, through GrowFile and Realloc, and Read stops at the file's
 * length. The position may lie beyond the length, but the length never exceeds the block's size.
 * m_bAutoDelete decides whether Close frees the block or merely forgets it.
 */
#include "framework/CMemFile.h"
#include "framework/CMemoryException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes) : m_nGrowBytes(growBytes) {
    Attach(buffer, bufferSize, growBytes);
}

// During destruction the calls reach this class's own Close and Free, not a derived class's
// overrides.
CMemFile::~CMemFile() {
    Close();
}

void CMemFile::Attach(BYTE* buffer, UINT bufferSize, UINT growBytes) {
    Close();
    const std::size_t size = buffer != nullptr ? bufferSize : 0;
    m_lpBuffer = buffer;
    m_nBufferSize = size;
    // A 100-byte block gives a length of 100 with growth 0, but a length of 0 and 100 bytes of
    // room with growth 16.
    m_nFileSize = growBytes == 0 ? size : 0;
    m_nGrowBytes = growBytes;
    m_bAutoDelete = false;
}

BYTE* CMemFile::Detach() {
    BYTE* block = m_lpBuffer;
    // Reset only forgets the block without freeing it, so the pointer had to be saved first.
    Reset();
    m_bAutoDelete = true;
    return block;
}

std::uint64_t CMemFile::GetLength() const {
    return m_nFileSize;
}

std::uint64_t CMemFile::GetPosition() const {
    return m_nPosition;
}

std::uint64_t CMemFile::Seek(std::int64_t offset, UINT from) {
    std::int64_t base = 0;
    if (from == current) {
        base = static_cast<std::int64_t>(m_nPosition);
    } else if (from == end) {
        base = static_cast<std::int64_t>(m_nFileSize);
    } else if (from != begin) {
        AfxThrowFileException(CFileException::badSeek);
    }
    std::int64_t position = 0;
    // The sum is checked before it is stored, so a failed seek leaves the position unchanged.
    if (__builtin_add_overflow(base, offset, &position) || position < 0) {
        AfxThrowFileException(CFileException::badSeek);
    }
    m_nPosition = static_cast<std::size_t>(position);
    return m_nPosition;
}

UINT CMemFile::Read(void* buffer, UINT count) {
    // A position past the end must return here, since the unsigned subtraction below would wrap to
    // a huge size.
    if (m_nPosition >= m_nFileSize || count == 0) {
        return 0;
    }
    const std::size_t n = std::min<std::size_t>(count, m_nFileSize - m_nPosition);
    std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
    if (count == 0) {
        return;
    }
    std::size_t end = 0;
    if (__builtin_add_overflow(m_nPosition, std::size_t{count}, &end)) {
        AfxThrowMemoryException();
    }
    // Growing comes before any byte is stored and may move the block. If it throws, position,
    // length and contents are unchanged.
    if (end > m_nBufferSize) {
        GrowFile(end);
    }
    // With length 10 and position 15, bytes 10 to 14 are cleared, so old block contents do not
    // show up in the file.
    if (m_nPosition > m_nFileSize) {
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    }
    std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = end;
    m_nFileSize = std::max(m_nFileSize, end);
}

void CMemFile::Flush() {}

void CMemFile::Close() {
    if (m_bAutoDelete && m_lpBuffer != nullptr) {
        Free(m_lpBuffer);
    }
    Reset();
}

void CMemFile::Abort() {
    Close();
}

BYTE* CMemFile::Realloc(BYTE* block, std::size_t bytes) {
    return static_cast<BYTE*>(std::realloc(block, bytes));
}

void CMemFile::Free(BYTE* block) {
    std::free(block);
}

void CMemFile::GrowFile(std::size_t newLength) {
    if (m_nGrowBytes == 0) {
        AfxThrowMemoryException();
    }
    const std::size_t missing = newLength - m_nBufferSize;
    // Rounds up to whole steps: from 1024 bytes to 2500 with a growth of 1024, 1476 are missing,
    // which takes 2 steps and gives 3072.
    const std::size_t steps = missing / m_nGrowBytes + (missing % m_nGrowBytes != 0 ? 1 : 0);
    std::size_t newSize = 0;
    if (__builtin_mul_overflow(steps, std::size_t{m_nGrowBytes}, &newSize) ||
        __builtin_add_overflow(newSize, m_nBufferSize, &newSize)) {
        AfxThrowMemoryException();
    }
    // On failure the old block stays as it was, and Close frees it.
    BYTE* grown = Realloc(m_lpBuffer, newSize);
    if (grown == nullptr) {
        AfxThrowMemoryException();
    }
    m_lpBuffer = grown;
    m_nBufferSize = newSize;
}

void CMemFile::Reset() {
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
}
