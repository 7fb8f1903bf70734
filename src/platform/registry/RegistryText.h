// The registry's strings are 8-bit Windows-1252; .reg files may hold them as UTF-16 (the whole
// file, and string data in hex form), and names compare without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace kov {

class RegistryText {
public:
    // Broken UTF-16 (a lone surrogate, an odd trailing byte) and characters outside the code
    // page become '?': the caller decides whether the text was usable.
    static std::string FromUtf16Le(std::string_view bytes);
    static std::string FromUtf16Be(std::string_view bytes);
    // Every byte maps to one UTF-16 unit, so this round-trips through FromUtf16Le.
    static std::string ToUtf16Le(std::string_view text);

    // The key under which a name is looked up: its lower case in the code page.
    static std::string FoldCase(std::string_view name);
};

} // namespace kov
