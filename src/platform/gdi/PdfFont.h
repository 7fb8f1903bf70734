// The printer's font in one PDF document: the numbers its pages' text is written with, the
// bytes the document used, and at its end the font's dictionaries: a TrueType font in
// WinAnsiEncoding (Windows-1252, so text bytes go into the pages as they are), its Widths from
// the font file, a ToUnicode map that gives back every byte's character, and the font file
// itself as a subset of the glyphs used.
#pragma once

#include "platform/gdi/FontMetrics.h"

#include <array>
#include <set>
#include <string>

namespace kov {

class FlateCompressor;
class PdfFileWriter;

class PdfFont {
public:
    static constexpr const char* kResourceName = "/F1";

    explicit PdfFont(const FontMetrics& metrics);

    // The font size operand of the pages' text, in device pixels (the pages draw in them).
    const std::string& SizeOperand() const { return m_sizeOperand; }
    // Where a viewer moves the pen after the byte's glyph: its Widths entry as written, scaled
    // by the size as written.
    double Advance(unsigned char byte) const { return m_advances[byte]; }
    bool HasGlyph(unsigned char byte) const { return m_metrics.HasGlyph(byte); }
    void NoteUsed(unsigned char byte) { m_used[byte] = true; }
    bool AnyUsed() const;

    // Writes the font dictionary, with its descriptor, ToUnicode map and subset font file, as
    // new objects of the file; the dictionary's object number, or 0 when no glyph was used or
    // the font cannot be subset.
    int WriteObjects(PdfFileWriter& file, FlateCompressor& flate) const;

    // The six capital letters that tell a subset from its font, and subsets of other glyphs
    // from each other.
    static std::string SubsetTag(const std::set<char32_t>& codePoints);
    // The ToUnicode CMap of the bytes used: each to its character in Windows-1252.
    std::string ToUnicodeMap() const;

private:
    std::set<char32_t> UsedGlyphCharacters() const;
    // "/ABCDEF+PostScriptName".
    std::string BaseFontName() const;
    int WriteDescriptor(PdfFileWriter& file, FlateCompressor& flate,
                        const std::string& baseFont) const;
    // A stream of the data, compressed, with further dictionary entries (" /Key value...").
    int WriteCompressedStream(PdfFileWriter& file, FlateCompressor& flate, const std::string& data,
                              const std::string& entries) const;
    bool IsFixedPitch() const;

    const FontMetrics& m_metrics;
    std::string m_sizeOperand;
    std::array<std::string, 256> m_widthOperands;
    std::array<double, 256> m_advances{};
    std::array<bool, 256> m_used{};
};

} // namespace kov
