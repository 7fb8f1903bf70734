// A 16-colour picture written as text, and the bitmap resource made of it.
//
//   # a comment
//   colour 0 000000          palette entry (hex digit) and its colour as RRGGBB
//   colour c 00ffff
//   0000cccc00000000         one row of pixels per line, top row first: each a palette
//   ...                      entry; every row as long as the first
//
// Entries without a colour line are black.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CPixelMap {
public:
    // Nothing, with "line N: ..." in *error, for a text that breaks the format.
    static std::optional<CPixelMap> Parse(const std::string& text, std::string* error);

    int Width() const { return m_width; }
    int Height() const { return m_rows.size() > 0 ? static_cast<int>(m_rows.size()) : 0; }

    // The resource: BITMAPINFOHEADER (4 bits per pixel, uncompressed), the 16 palette entries
    // as blue, green, red, 0, and the rows bottom-up, each padded to 4 bytes.
    std::vector<std::uint8_t> BitmapResource() const;

private:
    std::uint32_t m_palette[16] = {};
    std::vector<std::vector<std::uint8_t>> m_rows; // palette indices
    int m_width = 0;
};
