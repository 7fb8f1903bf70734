// libFuzzer target: a saved-state block of any bytes, attached in place to a memory file and read
// through a loading archive as the channel window reads its state (a 32-bit value), then on with
// values of every width until the block runs out. Nothing may crash, the block must stay as it
// was, and what was read must store back as exactly the bytes it came from.
#include "framework/CArchive.h"
#include "framework/CMemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads values of rotating widths, storing each as it comes, until the block ends.
void CopyThroughArchives(CArchive& in, CArchive& out) {
    LONG state = 0;
    in >> state;
    out << state;
    for (int i = 0; i < 64; ++i) {
        switch (i % 5) {
        case 0: {
            BYTE v = 0;
            in >> v;
            out << v;
            break;
        }
        case 1: {
            WORD v = 0;
            in >> v;
            out << v;
            break;
        }
        case 2: {
            DWORD v = 0;
            in >> v;
            out << v;
            break;
        }
        case 3: {
            std::uint64_t v = 0;
            in >> v;
            out << v;
            break;
        }
        default: {
            char bytes[37];
            const UINT n = in.Read(bytes, sizeof bytes);
            out.Write(bytes, n);
            break;
        }
        }
    }
}

void CheckRoundTrip(const std::uint8_t* data, std::size_t size, int bufferSize) {
    std::vector<BYTE> block(data, data + size);
    CMemFile file(1024);
    file.Attach(block.empty() ? nullptr : block.data(), static_cast<UINT>(block.size()), 0);
    CMemFile copy(1024);
    try {
        CArchive out(&copy, CArchive::store, bufferSize);
        CArchive in(&file, CArchive::load, bufferSize);
        try {
            CopyThroughArchives(in, out);
        } catch (CArchiveException* e) {
            if (e->m_cause != CArchiveException::endOfFile) {
                std::abort();
            }
            e->Delete();
        }
        out.Close();
        in.Close();
    } catch (CException* e) {
        e->Delete();
        std::abort(); // nothing but the end of the block may stop the reading
    }
    const auto length = static_cast<std::size_t>(copy.GetLength());
    BYTE* stored = copy.Detach();
    const bool same = length <= size && (length == 0 || std::memcmp(stored, data, length) == 0);
    std::free(stored);
    if (!same || (size > 0 && std::memcmp(block.data(), data, size) != 0)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckRoundTrip(data, size, 4096);
    CheckRoundTrip(data, size, CArchive::kMinBufferSize);
    return 0;
}
