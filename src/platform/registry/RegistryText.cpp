/*
 * Makes lookup keys by lowering a name byte by byte through Cp1252.
 */
#include "platform/registry/RegistryText.h"

#include "platform/core/Cp1252.h"

namespace kov {

std::string RegistryText::FoldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = Cp1252::ToLower(c);
    }
    return folded;
}

} // namespace kov
