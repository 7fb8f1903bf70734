/*
 * Converts zero-terminated text between UTF-16 and the system code page in two calls, one to
 * measure and one to fill, and copies UTF-16 into COM task memory.
 */
#include "platform/com/WideText.h"

#include "combaseapi.h"
#include "winnls.h"

#include <cstring>

namespace kov {

std::string WideText::ToNarrow(LPCOLESTR text) {
    if (text == nullptr || text[0] == u'\0') {
        return {};
    }
    // Length -1 makes the count include the terminating zero: "ab" gives 3, and out is later cut
    // to 2. A size of 0 means failure.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size - 1));
    return out;
}

std::u16string WideText::ToWide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1) {
        return {};
    }
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), size);
    out.resize(static_cast<std::size_t>(size - 1));
    return out;
}

// The caller owns the block and releases it with CoTaskMemFree.
LPOLESTR WideText::ToTaskMemory(const std::u16string& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(OLECHAR);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), bytes);
    }
    return copy;
}

} // namespace kov
