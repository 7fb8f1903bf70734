// libFuzzer target: any bytes as a set file. The line readers must end, never hand out a line
// over the limit, and the authors' checker must take the same bytes.
#include "../tools/kovset/CSetCheck.h"
#include "set/CKeyValueLine.h"
#include "set/CLineReader.h"
#include "set/SetFileKey.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void ReadAllLines(const std::uint8_t* data, std::size_t size, bool scrambled) {
    FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (f == nullptr) {
        return;
    }
    std::string line;
    std::size_t lines = 0;
    const std::size_t limit = scrambled ? 260 : 255;
    while (scrambled ? CLineReader::ReadSetFileLine(f, line)
                     : CLineReader::ReadPlainLine(f, line)) {
        if (line.size() > limit || ++lines > size + 1) {
            std::abort();
        }
        std::string_view key;
        std::string_view value;
        CKeyValueLine::Split(line, key, value);
    }
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadAllLines(data, size, true);
    ReadAllLines(data, size, false);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CSetCheck::Run(bytes, "C:\\Inst\\", "d:");
    return 0;
}
