// libFuzzer target: a saved-state block of any bytes handed to the channel window's Serialize as
// SetState hands it (attached in place to a memory file, a loading archive of 4096 bytes), then
// saved again as GetState saves it. A block of 4 bytes or more gives the value of its first 4,
// little-endian; a shorter one raises end-of-file and leaves the value as it was; the block is
// never written; and the saved block is exactly the 4 bytes of the value.
#include "channel/CChannelWindow.h"
#include "framework/CArchive.h"
#include "framework/CMemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr LONG kBefore = 0x5EED5EED;

LONG LittleEndian(const std::uint8_t* data) {
    return static_cast<LONG>(
        static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
        (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24));
}

// One window for the whole run, made in a prefix of its own (no registry, no drives), so that
// each input costs only the state's reading and writing.
CChannelWindow& Window() {
    static CChannelWindow* window = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "kovfuzz-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        setenv("KOV_PREFIX", (folder + "/prefix").c_str(), 1);
        return new CChannelWindow;
    }();
    return *window;
}

// Whether the loading got through; end-of-file is the one error a block may cause.
bool Restore(CChannelWindow& window, std::vector<BYTE>& block) {
    CMemFile file(1024);
    file.Attach(block.empty() ? nullptr : block.data(), static_cast<UINT>(block.size()), 0);
    try {
        CArchive ar(&file, CArchive::load, 4096);
        window.Serialize(ar);
        ar.Close();
    } catch (CArchiveException* e) {
        const bool endOfFile = e->m_cause == CArchiveException::endOfFile;
        e->Delete();
        if (!endOfFile) {
            std::abort();
        }
        return false;
    } catch (CException* e) {
        e->Delete();
        std::abort();
    }
    return true;
}

std::vector<BYTE> Save(CChannelWindow& window) {
    CMemFile file(1024);
    try {
        CArchive ar(&file, CArchive::store, 4096);
        window.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        std::abort();
    }
    const auto length = static_cast<std::size_t>(file.GetLength());
    BYTE* bytes = file.Detach();
    std::vector<BYTE> saved(bytes, bytes + length);
    std::free(bytes);
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CChannelWindow& window = Window();
    window.m_nState = kBefore;
    std::vector<BYTE> block(data, data + size);
    const bool read = Restore(window, block);
    if (read != (size >= 4) || window.m_nState != (size >= 4 ? LittleEndian(data) : kBefore)) {
        std::abort();
    }
    if (size > 0 && std::memcmp(block.data(), data, size) != 0) {
        std::abort();
    }
    const std::vector<BYTE> saved = Save(window);
    if (saved.size() != 4 || LittleEndian(saved.data()) != window.m_nState) {
        std::abort();
    }
    return 0;
}
