// A TrueType font file as the printer reads it (with HarfBuzz): its glyphs, advances and
// metrics in font units, and subsets of it to embed in a document.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace kov {

class TrueTypeFont {
public:
    struct Box {
        int xMin, yMin, xMax, yMax;
    };

    // The font file that fontconfig picks for the family (the best match when the family itself
    // is missing), loaded. Nothing when no font file with TrueType outlines can be loaded.
    static std::unique_ptr<TrueTypeFont> FindFamily(const std::string& family);
    // The face at index of a font file; nothing when it is no font with TrueType outlines.
    static std::unique_ptr<TrueTypeFont> Load(const std::string& path, unsigned index);

    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    unsigned UnitsPerEm() const { return m_unitsPerEm; }
    // The glyph the font's character map gives the code point, if any.
    std::optional<std::uint32_t> GlyphOf(char32_t codePoint) const;
    int Advance(std::uint32_t glyph) const;
    int Ascender() const { return m_ascender; }
    int Descender() const { return m_descender; } // below the baseline: negative
    int LineGap() const { return m_lineGap; }
    int CapHeight() const { return m_capHeight; }
    double ItalicAngle() const { return m_italicAngle; }
    const Box& BoundingBox() const { return m_bbox; }
    const std::string& FamilyName() const { return m_family; }
    const std::string& PostScriptName() const { return m_postScriptName; }

    // A font file with only the glyphs of these code points (and the missing glyph), the
    // character map kept for them and hinting left out. Empty when HarfBuzz fails.
    std::string Subset(const std::set<char32_t>& codePoints) const;

private:
    TrueTypeFont(hb_blob_t* blob, hb_face_t* face);
    void ReadMetrics();
    std::string NameEntry(unsigned nameId) const;

    hb_blob_t* m_blob;
    hb_face_t* m_face;
    hb_font_t* m_font;
    unsigned m_unitsPerEm = 0;
    int m_ascender = 0;
    int m_descender = 0;
    int m_lineGap = 0;
    int m_capHeight = 0;
    double m_italicAngle = 0;
    Box m_bbox{};
    std::string m_family;
    std::string m_postScriptName;
};

} // namespace kov
