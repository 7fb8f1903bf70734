/*
 * Reads a picture written as text and writes it out as an uncompressed 4-bit bitmap. Parse goes
 * line by line, filling the palette first and then the rows of palette indices, and stops at the
 * first fault with its line number. BitmapResource turns a parsed map into header, palette and
 * packed pixel rows.
 */
#include "CPixelMap.h"
#include "kov/HexDigit.h"

#include <sstream>

namespace {

constexpr int kBitsPerPixel = 4;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr int kPaletteEntries = 16;

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Expects the whole line, its first word included. A palette entry is changed only once all six
// digits have proved valid; a repeated entry replaces the earlier colour. "colour c 00ffff" stores
// 0x00ffff at index 12.
bool ParseColour(const std::string& line, std::uint32_t palette[], std::string* why) {
    std::istringstream fields(line);
    std::string word;
    std::string entry;
    std::string rgb;
    std::string extra;
    fields >> word >> entry >> rgb;
    // The attempt to read one more word catches trailing text.
    if (entry.size() != 1 || kov::HexDigitValue(entry[0]) < 0 || rgb.size() != 6 ||
        (fields >> extra)) {
        *why = "a colour line is \"colour <hex digit> RRGGBB\"";
        return false;
    }
    std::uint32_t value = 0;
    for (char c : rgb) {
        const int digit = kov::HexDigitValue(c);
        if (digit < 0) {
            *why = "a colour is six hex digits";
            return false;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    palette[kov::HexDigitValue(entry[0])] = value;
    return true;
}

} // namespace

std::optional<CPixelMap> CPixelMap::Parse(const std::string& text, std::string* error) {
    CPixelMap map;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and comments are skipped, so the number in a message matches
        // the line in the file.
        ++number;
        std::string why;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.rfind("colour ", 0) == 0) {
            if (!map.m_rows.empty()) {
                why = "colours come before the rows";
            } else {
                // The result can be ignored because a failure also fills why, which is checked
                // below for both kinds of line.
                ParseColour(line, map.m_palette, &why);
            }
        } else {
            std::vector<std::uint8_t> row;
            for (char c : line) {
                const int digit = kov::HexDigitValue(c);
                if (digit < 0) {
                    why = "a row holds only hex digits";
                    break;
                }
                row.push_back(static_cast<std::uint8_t>(digit));
            }
            // The first row has nothing to be compared with and sets the width.
            if (why.empty() && !map.m_rows.empty() && static_cast<int>(row.size()) != map.m_width) {
                why = "every row is as long as the first";
            }
            map.m_width = static_cast<int>(row.size());
            map.m_rows.push_back(std::move(row));
        }
        if (!why.empty()) {
            *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
    }
    if (map.m_rows.empty()) {
        *error = "no rows of pixels";
        return std::nullopt;
    }
    return map;
}

std::vector<std::uint8_t> CPixelMap::BitmapResource() const {
    // Rounds the row up to whole 32-bit units: 9 pixels take 36 bits, (36 + 31) / 32 is 2, so a
    // row has 8 bytes.
    const std::uint32_t rowBytes =
        (static_cast<std::uint32_t>(m_width) * kBitsPerPixel + 31) / 32 * 4;
    const auto height = static_cast<std::uint32_t>(Height());
    std::vector<std::uint8_t> out;
    PutLe(out, kInfoHeaderBytes, 4);
    PutLe(out, static_cast<std::uint32_t>(m_width), 4);
    PutLe(out, height, 4); // positive: bottom-up
    PutLe(out, 1, 2);      // planes
    PutLe(out, kBitsPerPixel, 2);
    PutLe(out, 0, 4); // uncompressed
    PutLe(out, rowBytes * height, 4);
    PutLe(out, 0, 4); // no preferred resolution
    PutLe(out, 0, 4);
    PutLe(out, kPaletteEntries, 4); // colours used
    PutLe(out, 0, 4);               // all of them matter
    for (std::uint32_t colour : m_palette) {
        out.push_back(static_cast<std::uint8_t>(colour));       // blue
        out.push_back(static_cast<std::uint8_t>(colour >> 8));  // green
        out.push_back(static_cast<std::uint8_t>(colour >> 16)); // red
        out.push_back(0);
    }
    // Rows are stored top first, but a positive height means the bottom row comes first.
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row) {
        std::vector<std::uint8_t> packed(rowBytes, 0);
        for (std::size_t x = 0; x < row->size(); ++x) {
            // Two pixels share a byte, the left one in the high half: pixels 1, 2, 3 become 12 30.
            // The rest of the row stays zero as padding.
            packed[x / 2] |= static_cast<std::uint8_t>((*row)[x] << (x % 2 == 0 ? 4 : 0));
        }
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}
