// libFuzzer target: the text layout. The first 8 bytes give the drawing rectangle (four signed
// 16-bit values), the rest is the text file. Paging the whole text must move on with every page,
// and never run past the text.
#include "../tests/print/FakePrinterDC.h"
#include "kov/kovprinting.h"
#include "print/CTextFileSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::int16_t ReadInt16(const std::uint8_t* p) {
    std::int16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

const std::string& TextFile() {
    // libFuzzer ends with _Exit: scripts/fuzz.sh points TMPDIR at a folder it removes.
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("kovfuzz-layout-" + std::to_string(getpid()) + ".txt"))
                                        .string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) {
        return 0;
    }
    const RECT rect{ReadInt16(data), ReadInt16(data + 2), ReadInt16(data + 4), ReadInt16(data + 6)};
    std::ofstream(TextFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 8), static_cast<std::streamsize>(size - 8));

    const std::string dosPath = "Z:" + TextFile();
    CTextFileSource source(dosPath.c_str());
    if (!source.LoadText()) {
        return 0;
    }
    auto journal = std::make_shared<kovtest::FakePrinterJournal>();
    journal->keepDrawnText = false;
    HDC hdc =
        kov::AttachDeviceContext(std::make_unique<kovtest::FakePrinterDC>(journal, 2000, 2000));
    const UINT length = static_cast<UINT>(source.GetText().size());
    UINT position = 0;
    UINT pages = 0;
    while (position < length) {
        const UINT next = source.LayoutPage(hdc, rect, position, length);
        if (next <= position || next > length || ++pages > length) {
            std::abort();
        }
        position = next;
    }
    DeleteDC(hdc);
    return 0;
}
