// Media file types by name, and the path macros.
#include "set/CSet.h"

#include "set/CPathMacros.h"

#include <string_view>

namespace {

// The extension is written in lower case and without its dot, because GetFileType lowers a name's
// extension before comparing; an entry with a capital letter would never match.
struct ExtensionType {
    std::string_view extension;
    file_type_t type;
};

// In the order they are compared.
constexpr ExtensionType kExtensionTypes[] = {
    {"mpg", FT_MPEG}, {"vob", FT_MPEG}, {"mpa", FT_MPEG}, {"mpv", FT_MPEG},      {"vid", FT_MPEG},
    {"vbs", FT_MPEG}, {"dat", FT_MPEG}, {"kov", FT_KOV},  {"mov", FT_QUICKTIME}, {"avi", FT_AVI},
    {"bmp", FT_BMP},  {"dib", FT_DIB},  {"tga", FT_TGA},  {"gif", FT_GIF},       {"tif", FT_TIF},
    {"jpg", FT_JPG},  {"pcx", FT_PCX},
};

struct TypeName {
    file_type_t type;
    const char* name;
};

// GetFileTypeString takes its text from here, and a type with no entry reads the same as FT_NONE.
constexpr TypeName kTypeNames[] = {
    {FT_NONE, "Unknown File Type"}, {FT_BMP, "Bitmap Image File"},
    {FT_DIB, "DIB Image File"},     {FT_GIF, "GIF Image File"},
    {FT_JPG, "JPG Image File"},     {FT_PCX, "PCX Image File"},
    {FT_TIF, "TIF Image File"},     {FT_TGA, "TGA Image File"},
    {FT_MPEG, "MPEG Video File"},   {FT_DVD, "DVD Video File"},
    {FT_AVI, "AVI Video File"},     {FT_QUICKTIME, "QuickTime Video File"},
    {FT_KOV, "Brisfen Video File"},
};

// Changes A to Z alone, whatever the locale; other bytes, accented letters included, stay as they
// are.
std::string LowerAsciiLetters(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

} // namespace

file_type_t CSet::GetFileType(const std::string& name) {
    // Compared before the dot is looked for, since this name has none and would end as FT_NONE.
    // Case counts here, unlike in the extensions.
    if (name == "DVDVideo") {
        return FT_DVD;
    }
    // The first dot decides: "CLIP.MPG" gives "mpg" and so FT_MPEG, while "a.b.mpg" gives "b.mpg",
    // which matches no entry.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0) {
        return FT_NONE;
    }
    const std::string extension = LowerAsciiLetters(std::string_view(name).substr(dot + 1));
    for (const ExtensionType& entry : kExtensionTypes) {
        if (extension == entry.extension) {
            return entry.type;
        }
    }
    return FT_NONE;
}

std::string CSet::GetFileTypeString(file_type_t type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return "Unknown File Type";
}

std::string CSet::GetFileTypeErrorString(file_type_t type) {
    // A DVD has its own entry in the table, yet this message calls it unknown.
    const std::string name = type == FT_DVD ? "Unknown File Type" : GetFileTypeString(type);
    return "This " + name +
           " is not supported by your system. Please check your driver installation, or ensure "
           "that this is a valid file type.";
}

// Uses the two paths that SetPathName stores, so that call has to come first.
std::string CSet::ResolvePath(const std::string& path) {
    return CPathMacros::Expand(path, m_strInstallPath, m_strCDPath);
}
