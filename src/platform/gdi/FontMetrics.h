// The printer's one font: DejaVu Sans Mono (found through fontconfig) on a 600 dpi device, sized
// a little under 10 points so that its advance is a whole number of device pixels. Each of the
// 256 byte values (Windows-1252, as a PDF's WinAnsiEncoding reads them) gets its glyph and its
// advance rounded to whole pixels; for this font the rounding changes nothing, so the layout's
// positions are the ones the font itself gives.
#pragma once

#include "platform/gdi/TrueTypeFont.h"
#include "wingdi.h"

#include <array>
#include <memory>
#include <string>

namespace kov {

class FontMetrics {
public:
    static constexpr int kDeviceDpi = 600;
    static constexpr double kPointSize = 10.0; // the nominal size; see EmSize()
    static constexpr const char* kFamily = "DejaVu Sans Mono";

    // Loaded once per process; shared by every printer context. Throws std::runtime_error when
    // the machine has no TrueType font at all.
    static const FontMetrics& Default();

    explicit FontMetrics(std::unique_ptr<TrueTypeFont> font);
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    // Advance of a byte in whole device pixels. A byte without a glyph (control bytes, the five
    // bytes Windows-1252 leaves undefined) advances like the font's missing glyph.
    int Width(unsigned char byte) const { return m_widths[byte]; }
    bool HasGlyph(unsigned char byte) const { return m_hasGlyph[byte]; }
    // The advance in font units of the glyph that draws the byte (or of the missing glyph).
    int AdvanceUnits(unsigned char byte) const { return m_advanceUnits[byte]; }
    // The Unicode character by which a PDF viewer finds the byte's glyph in the font: the byte's
    // character in Windows-1252, except that WinAnsiEncoding names 0xA0 "space" and 0xAD
    // "hyphen". 0 for a byte without a glyph.
    char32_t GlyphCodePoint(unsigned char byte) const { return m_glyphCodePoints[byte]; }
    // The em of the font as drawn, in device pixels.
    double EmSize() const { return m_emSize; }
    const TEXTMETRICA& Metrics() const { return m_metrics; }
    const std::string& FamilyName() const { return m_font->FamilyName(); }
    const TrueTypeFont& Font() const { return *m_font; }

    // Unicode code point of the byte in Windows-1252.
    static unsigned CodePoint(unsigned char byte);

private:
    void ChooseSize();
    void MapBytes();
    void FillTextMetrics();

    std::unique_ptr<TrueTypeFont> m_font;
    double m_emSize = 0;
    std::array<int, 256> m_widths{};
    std::array<int, 256> m_advanceUnits{};
    std::array<bool, 256> m_hasGlyph{};
    std::array<char32_t, 256> m_glyphCodePoints{};
    TEXTMETRICA m_metrics{};
};

} // namespace kov
