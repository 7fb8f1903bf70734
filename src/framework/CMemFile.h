// A file kept in one block of memory from the runtime library's heap (malloc family), so that a
// block the file hands out with Detach can be freed with free() and one a caller attaches may be
// grown with realloc(). Written past its block, the file grows it in steps of its growth size;
// with a growth of 0 it never grows and such a write raises a memory error.
#pragma once

#include "framework/CFile.h"
#include "windef.h"

#include <cstddef>
#include <cstdint>

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)

public:
    // An empty file that allocates its first block of growBytes when it is first written.
    explicit CMemFile(UINT growBytes = 1024);
    // A file over the caller's block, as Attach makes it.
    CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    // Frees the block if the file allocated it; an attached block is left to its owner.
    ~CMemFile() override;

    // Puts the file over the caller's block, position 0, after dropping what it held as Close
    // does. With a growth of 0 the file is the block's bufferSize bytes, read and written in
    // place and never moved or freed. With a growth above 0 the file starts empty and the block
    // is only room to write in: it must come from malloc, the file may move it with realloc, and
    // its owner takes it back with Detach. A null block counts as a block of 0 bytes.
    void Attach(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    // Hands the block (null if none) to the caller, who frees it with free() unless it was the
    // caller's own. The file is empty afterwards and owns whatever it allocates next.
    BYTE* Detach();

    std::uint64_t GetLength() const override;
    std::uint64_t GetPosition() const override;
    // Positions past the end are allowed: reading there gives nothing, and a write there fills
    // the gap with zero bytes first.
    std::uint64_t Seek(std::int64_t offset, UINT from) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    // Everything is in memory already.
    void Flush() override;
    // Frees the block if the file allocated it and leaves the file empty.
    void Close() override;
    void Abort() override;

protected:
    // The heap calls, as seams for tests: Realloc of a null block allocates one, and a null
    // result means the heap refused.
    virtual BYTE* Realloc(BYTE* block, std::size_t bytes);
    virtual void Free(BYTE* block);

private:
    // Makes the block at least newLength bytes long, in whole steps of the growth size.
    void GrowFile(std::size_t newLength);
    void Reset();

    UINT m_nGrowBytes;
    std::size_t m_nPosition = 0;
    std::size_t m_nBufferSize = 0;
    std::size_t m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    bool m_bAutoDelete = true; // whether the block is the file's to free
};
