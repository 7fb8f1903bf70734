// Conversions between the COM calls' UTF-16 text and the 8-bit text (system code page) that
// the registry and the loader take.
#pragma once

#include "wtypes.h"

#include <string>

namespace kov {

class WideText {
public:
    // "" for null.
    static std::string ToNarrow(LPCOLESTR text);
    static std::u16string ToWide(const std::string& text);
    // A zero-terminated copy allocated with CoTaskMemAlloc, or null when memory runs out.
    static LPOLESTR ToTaskMemory(const std::u16string& text);
};

} // namespace kov
