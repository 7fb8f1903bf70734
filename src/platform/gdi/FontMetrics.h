// The printer's one font: DejaVu Sans Mono at 10 points on a 600 dpi device, with the advance
// of each of the 256 byte values (decoded as Windows-1252) rounded to whole device pixels.
// Text is drawn glyph by glyph at those rounded advances, so what is measured is what is drawn.
#pragma once

#include "wingdi.h"

#include <array>
#include <cairo.h>
#include <memory>
#include <string>

namespace kov {

class FontMetrics {
public:
    static constexpr int kDeviceDpi = 600;
    static constexpr double kPointSize = 10.0;

    // Loaded once per process; shared by every printer context.
    static const FontMetrics& Default();

    ~FontMetrics();

    int Width(unsigned char byte) const { return m_widths[byte]; }
    const TEXTMETRICA& Metrics() const { return m_metrics; }
    // The glyph that draws the byte, or -1 for a byte with no visible glyph (control bytes).
    long Glyph(unsigned char byte) const { return m_glyphs[byte]; }
    // Unicode code point of the byte in Windows-1252.
    static unsigned CodePoint(unsigned char byte);
    const std::string& FamilyName() const { return m_family; }

    // Prepares cr to draw with this font in device units.
    void Apply(cairo_t* cr) const;

    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

private:
    FontMetrics();

    cairo_scaled_font_t* m_scaledFont = nullptr;
    std::array<int, 256> m_widths{};
    std::array<long, 256> m_glyphs{};
    TEXTMETRICA m_metrics{};
    std::string m_family;
};

} // namespace kov
