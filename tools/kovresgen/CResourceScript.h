// The list of a module's resources besides its strings, written as text:
//
//   # a comment
//   bitmap 1200 toolbox.pixels              a bitmap from a pixel map (CPixelMap.h) beside
//                                           the script
//   dialog IDD_PAGE 250 62 8 "MS Sans Serif" a child dialog: width and height in dialog
//     static 7 25 229 16 "Some text"        units, font size and face; its static texts
//   end                                     (left, top, width, height, text)
//
// A resource is named by a number or by a name of letters, digits and underscores. Texts are
// ASCII in double quotes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CResourceScript {
public:
    struct Resource {
        unsigned type;        // RT_BITMAP 2, RT_DIALOG 5
        std::string namePart; // as the resource's symbol names it (kov/kovresources.h)
        std::vector<std::uint8_t> bytes;
    };

    // Nothing, with "file:line: ..." in *error, for a script or a file it names that breaks
    // its format. Files are read from folder.
    static std::optional<std::vector<Resource>> Parse(const std::string& text,
                                                      const std::string& scriptName,
                                                      const std::string& folder,
                                                      std::string* error);
};
