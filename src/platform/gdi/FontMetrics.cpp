#include "platform/gdi/FontMetrics.h"
#include "platform/core/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kov {

namespace {

// The character of a byte that has a glyph of its own: neither a C0 nor a C1 control (the five
// bytes Windows-1252 leaves undefined map to C1 controls) nor DEL.
bool IsPrintable(char32_t cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
}

// WinAnsiEncoding gives two bytes the glyph of another character.
char32_t WinAnsiGlyphCharacter(unsigned char byte, char32_t cp) {
    if (byte == 0xA0) {
        return U' ';
    }
    if (byte == 0xAD) {
        return U'-';
    }
    return cp;
}

} // namespace

unsigned FontMetrics::CodePoint(unsigned char byte) {
    return static_cast<unsigned>(Cp1252::ToCodePoint(byte));
}

const FontMetrics& FontMetrics::Default() {
    static const FontMetrics font([] {
        std::unique_ptr<TrueTypeFont> file = TrueTypeFont::FindFamily(kFamily);
        if (!file) {
            throw std::runtime_error("no printer font");
        }
        return file;
    }());
    return font;
}

FontMetrics::FontMetrics(std::unique_ptr<TrueTypeFont> font) : m_font(std::move(font)) {
    ChooseSize();
    MapBytes();
    FillTextMetrics();
}

void FontMetrics::ChooseSize() {
    const double nominal = kPointSize * kDeviceDpi / 72.0;
    const double upem = m_font->UnitsPerEm();
    const auto x = m_font->GlyphOf(U'x');
    const int advance = x ? m_font->Advance(*x) : 0;
    m_emSize = nominal;
    if (advance > 0) {
        // The nearest size at which the advance of an x is a whole number of pixels.
        const double pixels = std::max(1.0, std::round(advance * nominal / upem));
        m_emSize = pixels * upem / advance;
    }
}

void FontMetrics::MapBytes() {
    const double scale = m_emSize / m_font->UnitsPerEm();
    const int missing = m_font->Advance(0);
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t cp = CodePoint(byte);
        int units = missing;
        if (IsPrintable(cp)) {
            const char32_t glyphCp = WinAnsiGlyphCharacter(byte, cp);
            if (const auto glyph = m_font->GlyphOf(glyphCp)) {
                units = m_font->Advance(*glyph);
                m_hasGlyph[b] = true;
                m_glyphCodePoints[b] = glyphCp;
            }
        }
        m_advanceUnits[b] = units;
        m_widths[b] = static_cast<int>(std::lround(units * scale));
    }
}

void FontMetrics::FillTextMetrics() {
    const double scale = m_emSize / m_font->UnitsPerEm();
    const int ascender = m_font->Ascender();
    const int descender = m_font->Descender();
    m_metrics.tmAscent = static_cast<LONG>(std::ceil(ascender * scale));
    m_metrics.tmDescent = static_cast<LONG>(std::ceil(-descender * scale));
    m_metrics.tmHeight = m_metrics.tmAscent + m_metrics.tmDescent;
    m_metrics.tmInternalLeading =
        std::max<LONG>(0, m_metrics.tmHeight - static_cast<LONG>(std::lround(m_emSize)));
    const double lineHeight = (ascender - descender + m_font->LineGap()) * scale;
    m_metrics.tmExternalLeading =
        std::max<LONG>(0, static_cast<LONG>(std::lround(lineHeight)) - m_metrics.tmHeight);
    m_metrics.tmAveCharWidth = m_widths['x'];
    m_metrics.tmMaxCharWidth = *std::max_element(m_widths.begin(), m_widths.end());
    m_metrics.tmWeight = 400;
    m_metrics.tmDigitizedAspectX = kDeviceDpi;
    m_metrics.tmDigitizedAspectY = kDeviceDpi;
    m_metrics.tmFirstChar = 0x20;
    m_metrics.tmLastChar = 0xFF;
    m_metrics.tmDefaultChar = 0x1F;
    m_metrics.tmBreakChar = 0x20;
    m_metrics.tmPitchAndFamily = 0x34; // modern, TrueType; a clear low bit means fixed pitch
    m_metrics.tmCharSet = 0;           // ANSI
}

} // namespace kov
