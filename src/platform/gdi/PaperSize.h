// A sheet of paper in pixels of the 600 dpi printer device.
#pragma once

#include <string>

namespace kov {

struct PaperSize {
    int width;
    int height;

    static PaperSize A4() { return {4961, 7016}; }     // 210 x 297 mm
    static PaperSize Letter() { return {5100, 6600}; } // 8.5 x 11 in
    // "a4" or "letter" in any case; anything else gives A4.
    static PaperSize FromName(const std::string& name);
};

} // namespace kov
