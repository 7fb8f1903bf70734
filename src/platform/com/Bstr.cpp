// Automation strings: one heap block holding the 32-bit byte count, the units and a zero unit.
// The string handed out points just past the count, as on Windows.
#include "oleauto.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using ByteCount = std::uint32_t;

// The longest text whose byte count and block size still fit in the count's 32 bits.
constexpr UINT kMaxUnits =
    (std::numeric_limits<ByteCount>::max() - sizeof(ByteCount) - sizeof(OLECHAR)) / sizeof(OLECHAR);

char* BlockOf(BSTR bstr) {
    return reinterpret_cast<char*>(bstr) - sizeof(ByteCount);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* pch, UINT len) {
    if (len > kMaxUnits) {
        return nullptr;
    }
    const ByteCount bytes = static_cast<ByteCount>(len * sizeof(OLECHAR));
    char* block = static_cast<char*>(std::malloc(sizeof(ByteCount) + bytes + sizeof(OLECHAR)));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &bytes, sizeof bytes);
    BSTR text = reinterpret_cast<BSTR>(block + sizeof(ByteCount));
    if (pch != nullptr) {
        std::memcpy(text, pch, bytes);
    } else {
        std::memset(text, 0, bytes);
    }
    text[len] = 0;
    return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (psz == nullptr) {
        return nullptr;
    }
    UINT len = 0;
    while (psz[len] != 0) {
        ++len;
    }
    return SysAllocStringLen(psz, len);
}

void SysFreeString(BSTR bstr) {
    if (bstr != nullptr) {
        std::free(BlockOf(bstr));
    }
}

UINT SysStringLen(BSTR bstr) {
    if (bstr == nullptr) {
        return 0;
    }
    ByteCount bytes;
    std::memcpy(&bytes, BlockOf(bstr), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}
