// The resources of a module other than its strings (kov/kovstringtable.h): bitmaps, dialog
// templates and the like, found with FindResourceA (winuser.h). A module exports each one as a
// data object whose bytes are the resource as Windows holds it (a bitmap: its BITMAPINFOHEADER,
// colour table and pixels, without the file header; a dialog: its DLGTEMPLATE) and whose size in
// the dynamic symbol table is the resource's size. The object's name says the resource's type
// and name:
//
//   kovResource_<type>_<name>
//
// each of them a decimal number for a resource named by number (RT_BITMAP is 2: a bitmap 1200
// is kovResource_2_1200), or the name in upper case for one named by a string (a dialog named
// IDD_PAGE is kovResource_5_IDD_PAGE). A string name is taken only when it is made of letters,
// digits and underscores, as a symbol's name is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

inline constexpr const char* kResourceSymbolPrefix = "kovResource_";

// One part of the symbol name: a number, or a string name in upper case. Nothing for a string
// name that no symbol can carry.
inline std::optional<std::string> ResourceSymbolPart(std::uintptr_t number, std::string_view name,
                                                     bool isNumber) {
    if (isNumber) {
        return std::to_string(number);
    }
    if (name.empty()) {
        return std::nullopt;
    }
    std::string part;
    for (char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return std::nullopt;
        }
        part += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return part;
}

} // namespace kov
