// The registry's names compare without regard to case in the code page.
#pragma once

#include <string>
#include <string_view>

namespace kov {

class RegistryText {
public:
    // The key under which a name is looked up: its lower case in the code page.
    static std::string FoldCase(std::string_view name);
};

} // namespace kov
