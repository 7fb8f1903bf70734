// An archive: values written to or read from a file through a buffer, as the framework's objects
// serialize themselves (CObject::Serialize). A storing archive collects what is written in its
// buffer and hands it to the file when the buffer is full, on Flush and on Close; a loading one
// reads the file a buffer at a time. Values are little-endian on the file whatever the host's
// byte order: a LONG of 42 is the bytes 2A 00 00 00.
//
// Errors are thrown as pointers: CArchiveException (readOnly for a write to a loading archive,
// writeOnly for a read from a storing one, endOfFile for a value the file has too few bytes
// left for, generic for use after Close), and whatever the file raises.
#pragma once

#include "framework/CArchiveException.h"
#include "framework/CFile.h"
#include "windef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchive {
public:
    enum Mode : UINT {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2, // the destructor drops what is not yet written instead of writing it
    };
    static constexpr int kMinBufferSize = 16; // room for the widest value twice over

    // The file is the caller's and outlives the archive. A buffer size below kMinBufferSize
    // gets kMinBufferSize.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    // Closes the archive if it is still open (unless bNoFlushOnDelete); an error then cannot be
    // reported and is dropped, with what was not yet written.
    ~CArchive();

    BOOL IsLoading() const { return (m_nMode & load) != 0 ? TRUE : FALSE; }
    BOOL IsStoring() const { return (m_nMode & load) == 0 ? TRUE : FALSE; }
    // The archive's file, null once it is closed.
    CFile* GetFile() const { return m_pFile; }

    // Loading: up to count bytes; fewer only where the file ends.
    UINT Read(void* buffer, UINT count);
    // Storing: all count bytes.
    void Write(const void* buffer, UINT count);
    // Storing: hands the buffer to the file and flushes the file. Loading: drops the bytes read
    // ahead and moves the file back to just after what the archive has handed out.
    void Flush();
    // Flushes and lets go of the file. Closing a closed archive does nothing.
    void Close();
    // Lets go of the file without writing what is buffered; never raises.
    void Abort();

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(SHORT value);
    CArchive& operator<<(LONG value);
    CArchive& operator<<(DWORD value);
    CArchive& operator<<(std::int64_t value);
    CArchive& operator<<(std::uint64_t value);

    // A value the file has too few bytes left for raises endOfFile and leaves value as it was.
    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(SHORT& value);
    CArchive& operator>>(LONG& value);
    CArchive& operator>>(DWORD& value);
    CArchive& operator>>(std::int64_t& value);
    CArchive& operator>>(std::uint64_t& value);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

private:
    void StoreLittleEndian(std::uint64_t value, std::size_t size);
    std::uint64_t LoadLittleEndian(std::size_t size);
    // Loading: moves the unread bytes to the front and reads the file behind them until at
    // least bytesNeeded are unread; endOfFile if the file ends first.
    void FillBuffer(std::size_t bytesNeeded);
    // Loading: reads the file into the free end of the buffer; the number of bytes added.
    std::size_t ReadAhead();
    // Storing: hands the buffered bytes to the file.
    void WriteBuffer();
    void CheckOpen() const;
    void CheckLoading() const;
    void CheckStoring() const;
    [[noreturn]] void Throw(int cause) const;

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buffer;
    std::size_t m_nCur = 0; // next byte to hand out (loading) or to fill (storing)
    std::size_t m_nMax = 0; // loading: end of the bytes read ahead
};
