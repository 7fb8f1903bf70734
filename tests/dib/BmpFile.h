// BMP files written byte by byte for the bitmap tests: an uncompressed 24- or 32-bit image of
// the test's own pixels, with its rows stored bottom up (the usual way) or top down.
#pragma once

#include "winpaint.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kovtest {

using PixelAt = std::function<COLORREF(int x, int y)>; // y counts from the top

inline void PutLittleEndian(std::string& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline std::string BmpBytes(int width, int height, const PixelAt& pixel, int bitsPerPixel = 24,
                            bool topDown = false) {
    const int rowBytes = (width * bitsPerPixel / 8 + 3) / 4 * 4;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::string out = "BM";
    PutLittleEndian(out, 54 + imageBytes, 4);
    PutLittleEndian(out, 0, 4);  // reserved
    PutLittleEndian(out, 54, 4); // where the pixels start
    PutLittleEndian(out, 40, 4); // the info header's size
    PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(topDown ? -height : height), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(bitsPerPixel), 2);
    PutLittleEndian(out, 0, 4); // uncompressed
    PutLittleEndian(out, imageBytes, 4);
    PutLittleEndian(out, 2835, 4); // 72 dpi
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        std::string line;
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            line += static_cast<char>((c >> 16) & 0xFF); // blue
            line += static_cast<char>((c >> 8) & 0xFF);  // green
            line += static_cast<char>(c & 0xFF);         // red
            if (bitsPerPixel == 32) {
                line += '\0';
            }
        }
        line.resize(static_cast<std::size_t>(rowBytes), '\0');
        out += line;
    }
    return out;
}

// A pattern in which every pixel of a small image differs from its neighbours.
inline COLORREF Pattern(int x, int y) {
    return RGB(10 + 50 * x, 20 + 60 * y, 250 - 30 * x - 7 * y);
}

// Left half red, right half blue: colours that scaling keeps inside each half.
inline COLORREF Halves(int x, int width) {
    return x < width / 2 ? RGB(255, 0, 0) : RGB(0, 0, 255);
}

} // namespace kovtest
