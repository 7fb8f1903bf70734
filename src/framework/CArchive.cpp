/*
 * Moves values and raw bytes between callers and a CFile through one buffer, whose indexes depend
 * on the mode. Storing, the bytes before m_nCur wait to be written; loading, the unread bytes lie
 * from m_nCur up to m_nMax. Operators and raw calls alike first check that the archive is open and
 * runs in the right direction. A null m_pFile marks it closed, after which reads and writes throw.
 */
#include "framework/CArchive.h"

#include <algorithm>
#include <cstring>

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_pFile(file), m_nMode(mode),
      m_buffer(static_cast<std::size_t>(std::max(bufferSize, kMinBufferSize))) {}

CArchive::~CArchive() {
    if (m_pFile == nullptr) {
        return;
    }
    if ((m_nMode & bNoFlushOnDelete) != 0) {
        Abort();
        return;
    }
    // A CException leaving a destructor would end the program. Close leaves m_pFile set when its
    // Flush throws, so Abort lets go of it here.
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
        Abort();
    }
}

UINT CArchive::Read(void* buffer, UINT count) {
    CheckLoading();
    auto* out = static_cast<BYTE*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (m_nCur == m_nMax) {
            // Both indexes return to 0 to give ReadAhead the whole buffer; with no free room its 0
            // bytes would look like the end of the file.
            m_nCur = m_nMax = 0;
            if (ReadAhead() == 0) {
                break;
            }
        }
        const std::size_t n = std::min<std::size_t>(count - done, m_nMax - m_nCur);
        std::memcpy(out + done, m_buffer.data() + m_nCur, n);
        m_nCur += n;
        done += n;
    }
    return static_cast<UINT>(done);
}

void CArchive::Write(const void* buffer, UINT count) {
    CheckStoring();
    const auto* in = static_cast<const BYTE*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // A full buffer goes out only when more bytes follow: with 16 bytes of buffer, a write of
        // 40 copies 16, 16 and 8, and the last 8 stay buffered.
        if (m_nCur == m_buffer.size()) {
            WriteBuffer();
        }
        const std::size_t n = std::min<std::size_t>(count - done, m_buffer.size() - m_nCur);
        std::memcpy(m_buffer.data() + m_nCur, in + done, n);
        m_nCur += n;
        done += n;
    }
}

void CArchive::Flush() {
    CheckOpen();
    if (IsStoring()) {
        WriteBuffer();
        m_pFile->Flush();
        return;
    }
    const std::size_t unread = m_nMax - m_nCur;
    m_nCur = m_nMax = 0;
    if (unread > 0) {
        // With 100 bytes read ahead and 30 handed out, this moves the file back 70. The cast comes
        // before the minus because unread is unsigned and would wrap.
        m_pFile->Seek(-static_cast<std::int64_t>(unread), CFile::current);
    }
}

void CArchive::Close() {
    if (m_pFile == nullptr) {
        return;
    }
    // Flush needs m_pFile, so it runs first; if it throws, the archive stays open.
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort() {
    m_pFile = nullptr;
    m_nCur = m_nMax = 0;
}

CArchive& CArchive::operator<<(BYTE value) {
    StoreLittleEndian(value, sizeof value);
    return *this;
}

CArchive& CArchive::operator<<(WORD value) {
    StoreLittleEndian(value, sizeof value);
    return *this;
}

CArchive& CArchive::operator<<(SHORT value) {
    StoreLittleEndian(static_cast<WORD>(value), sizeof value);
    return *this;
}

CArchive& CArchive::operator<<(LONG value) {
    StoreLittleEndian(static_cast<DWORD>(value), sizeof value);
    return *this;
}

CArchive& CArchive::operator<<(DWORD value) {
    StoreLittleEndian(value, sizeof value);
    return *this;
}

CArchive& CArchive::operator<<(std::int64_t value) {
    StoreLittleEndian(static_cast<std::uint64_t>(value), sizeof value);
    return *this;
}

CArchive& CArchive::operator<<(std::uint64_t value) {
    StoreLittleEndian(value, sizeof value);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value) {
    value = static_cast<BYTE>(LoadLittleEndian(sizeof value));
    return *this;
}

CArchive& CArchive::operator>>(WORD& value) {
    value = static_cast<WORD>(LoadLittleEndian(sizeof value));
    return *this;
}

CArchive& CArchive::operator>>(SHORT& value) {
    // Going through WORD keeps the bit pattern: bytes FE FF give 0xFFFE, then -2.
    value = static_cast<SHORT>(static_cast<WORD>(LoadLittleEndian(sizeof value)));
    return *this;
}

CArchive& CArchive::operator>>(LONG& value) {
    value = static_cast<LONG>(static_cast<DWORD>(LoadLittleEndian(sizeof value)));
    return *this;
}

CArchive& CArchive::operator>>(DWORD& value) {
    value = static_cast<DWORD>(LoadLittleEndian(sizeof value));
    return *this;
}

CArchive& CArchive::operator>>(std::int64_t& value) {
    value = static_cast<std::int64_t>(LoadLittleEndian(sizeof value));
    return *this;
}

CArchive& CArchive::operator>>(std::uint64_t& value) {
    value = LoadLittleEndian(sizeof value);
    return *this;
}

void CArchive::StoreLittleEndian(std::uint64_t value, std::size_t size) {
    CheckStoring();
    // A value is not split across two buffers; the minimum size leaves room for the widest, 8
    // bytes.
    if (m_buffer.size() - m_nCur < size) {
        WriteBuffer();
    }
    for (std::size_t i = 0; i < size; ++i) {
        m_buffer[m_nCur++] = static_cast<BYTE>(value >> (8 * i));
    }
}

std::uint64_t CArchive::LoadLittleEndian(std::size_t size) {
    CheckLoading();
    // When the file ends short, FillBuffer throws with the leftover bytes still unread, so a later
    // Read can take them.
    if (m_nMax - m_nCur < size) {
        FillBuffer(size);
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Widened before the shift, since a BYTE would become an int, too narrow for shifts of 32
        // and more.
        value |= static_cast<std::uint64_t>(m_buffer[m_nCur++]) << (8 * i);
    }
    return value;
}

void CArchive::FillBuffer(std::size_t bytesNeeded) {
    const std::size_t unread = m_nMax - m_nCur;
    // memmove, as the two ranges may overlap.
    std::memmove(m_buffer.data(), m_buffer.data() + m_nCur, unread);
    m_nCur = 0;
    m_nMax = unread;
    // Loops because one read may bring fewer bytes than needed; 0 bytes ends the attempt.
    while (m_nMax < bytesNeeded && ReadAhead() > 0) {
    }
    if (m_nMax < bytesNeeded) {
        Throw(CArchiveException::endOfFile);
    }
}

std::size_t CArchive::ReadAhead() {
    const UINT n =
        m_pFile->Read(m_buffer.data() + m_nMax, static_cast<UINT>(m_buffer.size() - m_nMax));
    m_nMax += n;
    return n;
}

void CArchive::WriteBuffer() {
    if (m_nCur > 0) {
        m_pFile->Write(m_buffer.data(), static_cast<UINT>(m_nCur));
        m_nCur = 0;
    }
}

void CArchive::CheckOpen() const {
    if (m_pFile == nullptr) {
        Throw(CArchiveException::generic);
    }
}

void CArchive::CheckLoading() const {
    // Checked before the mode, so a closed archive reports generic in either direction.
    CheckOpen();
    if (!IsLoading()) {
        Throw(CArchiveException::writeOnly);
    }
}

void CArchive::CheckStoring() const {
    CheckOpen();
    if (!IsStoring()) {
        Throw(CArchiveException::readOnly);
    }
}

void CArchive::Throw(int cause) const {
    AfxThrowArchiveException(cause, m_pFile != nullptr ? m_pFile->GetFilePath().c_str() : nullptr);
}
