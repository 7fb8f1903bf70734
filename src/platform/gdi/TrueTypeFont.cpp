/*
 * Finds a font file through fontconfig, reads it with HarfBuzz and cuts it down for embedding.
 * FindFamily resolves a name to a path and face index and passes them to Load, which accepts only
 * faces with glyf and head tables. The constructor then takes over the blob and face and reads the
 * metrics once, so their getters return stored values, while GlyphOf, Advance and Subset ask
 * HarfBuzz on each call. Lengths are in font units, to be scaled by UnitsPerEm.
 */
#include "platform/gdi/TrueTypeFont.h"

#include <cmath>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

namespace kov {

namespace {

constexpr hb_tag_t kGlyf = HB_TAG('g', 'l', 'y', 'f');
constexpr hb_tag_t kHead = HB_TAG('h', 'e', 'a', 'd');

// Tables a printed page never consults: shaping, kerning and vertical layout, bitmaps, colour.
constexpr hb_tag_t kTablesLeftOut[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
    HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
    HB_TAG('k', 'e', 'r', 'n'), HB_TAG('v', 'h', 'e', 'a'), HB_TAG('v', 'm', 't', 'x'),
    HB_TAG('V', 'O', 'R', 'G'), HB_TAG('E', 'B', 'D', 'T'), HB_TAG('E', 'B', 'L', 'C'),
    HB_TAG('C', 'B', 'D', 'T'), HB_TAG('C', 'B', 'L', 'C'), HB_TAG('s', 'b', 'i', 'x'),
    HB_TAG('C', 'O', 'L', 'R'), HB_TAG('C', 'P', 'A', 'L'), HB_TAG('S', 'V', 'G', ' '),
    HB_TAG('F', 'F', 'T', 'M'), HB_TAG('D', 'S', 'I', 'G'), HB_TAG('h', 'd', 'm', 'x'),
    HB_TAG('L', 'T', 'S', 'H'), HB_TAG('V', 'D', 'M', 'X'), HB_TAG('P', 'C', 'L', 'T'),
};

// Font tables are big-endian: bytes FF 38 make 0xFF38, which the cast turns into -200. The caller
// makes sure that offset + 1 lies inside the data.
int Int16At(const char* data, unsigned offset) {
    const auto hi = static_cast<unsigned char>(data[offset]);
    const auto lo = static_cast<unsigned char>(data[offset + 1]);
    return static_cast<std::int16_t>((hi << 8) | lo);
}

// HarfBuzz answers a missing table with an empty blob, so the length decides; the reference is
// dropped either way.
bool HasTable(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* table = hb_face_reference_table(face, tag);
    const bool present = hb_blob_get_length(table) > 0;
    hb_blob_destroy(table);
    return present;
}

} // namespace

std::unique_ptr<TrueTypeFont> TrueTypeFont::FindFamily(const std::string& family) {
    // A configuration of our own, gone after the match: the default one stays for the life of
    // the process and belongs to the toolkit's thread.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return nullptr;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    // FcFontMatch expects both substitutions to have been applied to the pattern, the
    // configuration's rules before the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::unique_ptr<TrueTypeFont> font;
    FcChar8* file = nullptr;
    int index = 0;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The path belongs to match, so the font is loaded before match is destroyed. A match
        // without an index keeps face 0.
        font = Load(reinterpret_cast<const char*>(file), static_cast<unsigned>(index));
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return font;
}

std::unique_ptr<TrueTypeFont> TrueTypeFont::Load(const std::string& path, unsigned index) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (blob == nullptr) {
        return nullptr;
    }
    // HarfBuzz returns a face object even for data that is no font, so the table checks below do
    // the rejecting.
    hb_face_t* face = hb_face_create(blob, index);
    // A PDF embeds TrueType outlines as they are; other outlines would need another font type.
    if (hb_face_get_upem(face) == 0 || !HasTable(face, kGlyf) || !HasTable(face, kHead)) {
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        return nullptr;
    }
    // From here the object owns both references; on the path above they are released by hand.
    return std::unique_ptr<TrueTypeFont>(new TrueTypeFont(blob, face));
}

TrueTypeFont::TrueTypeFont(hb_blob_t* blob, hb_face_t* face)
    : m_blob(blob), m_face(face), m_font(hb_font_create(face)) {
    // The font's scale stays at its units per em: every value here is in font units.
    m_unitsPerEm = hb_face_get_upem(face);
    ReadMetrics();
}

TrueTypeFont::~TrueTypeFont() {
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

void TrueTypeFont::ReadMetrics() {
    hb_position_t value = 0;
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &value)) {
        m_ascender = value;
    }
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &value)) {
        m_descender = value;
    }
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &value)) {
        m_lineGap = value;
    }
    // Older fonts have no cap height of their own: the top of the H stands in for it.
    hb_glyph_extents_t extents{};
    // A stored height of 0 counts as missing. The last fallback is the ascender, which therefore
    // has to be read before this.
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_CAP_HEIGHT, &value) && value > 0) {
        m_capHeight = value;
    } else if (const auto h = GlyphOf(U'H'); h && hb_font_get_glyph_extents(m_font, *h, &extents)) {
        m_capHeight = extents.y_bearing;
    } else {
        m_capHeight = m_ascender;
    }
    m_italicAngle = hb_style_get_value(m_font, HB_STYLE_TAG_SLANT_ANGLE);

    hb_blob_t* head = hb_face_reference_table(m_face, kHead);
    unsigned length = 0;
    const char* data = hb_blob_get_data(head, &length);
    // The last of the four values occupies bytes 42 and 43, hence 44; with a shorter table the box
    // stays all zero.
    if (length >= 44) {
        m_bbox = Box{Int16At(data, 36), Int16At(data, 38), Int16At(data, 40), Int16At(data, 42)};
    }
    hb_blob_destroy(head);

    // The typographic family is preferred because the plain family name may include a weight or
    // width.
    m_family = NameEntry(HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (m_family.empty()) {
        m_family = NameEntry(HB_OT_NAME_ID_FONT_FAMILY);
    }
    m_postScriptName = NameEntry(HB_OT_NAME_ID_POSTSCRIPT_NAME);
}

std::string TrueTypeFont::NameEntry(unsigned nameId) const {
    char buffer[128];
    unsigned size = sizeof buffer;
    const unsigned length = hb_ot_name_get_utf8(m_face, nameId, HB_LANGUAGE_INVALID, &size, buffer);
    // HarfBuzz returns the full length of the name but sets size to the bytes it wrote, so a name
    // too long for the buffer is cut instead of read past its end.
    return length == 0 ? std::string() : std::string(buffer, size);
}

std::optional<std::uint32_t> TrueTypeFont::GlyphOf(char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(m_font, codePoint, &glyph)) {
        return std::nullopt;
    }
    return glyph;
}

int TrueTypeFont::Advance(std::uint32_t glyph) const {
    return hb_font_get_glyph_h_advance(m_font, glyph);
}

// No flag asks HarfBuzz to keep glyph numbers, so the subset numbers its glyphs anew: a number
// from GlyphOf is not valid in it.
std::string TrueTypeFont::Subset(const std::set<char32_t>& codePoints) const {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) {
        return {};
    }
    // This set and the one for dropped tables belong to input and go with it.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (char32_t cp : codePoints) {
        hb_set_add(unicodes, cp);
    }
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : kTablesLeftOut) {
        hb_set_add(dropped, tag);
    }
    // Hinting serves small sizes on screens; at 600 dpi it only makes the file bigger.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_face_t* subset = hb_subset_or_fail(m_face, input);
    hb_subset_input_destroy(input);
    if (subset == nullptr) {
        return {};
    }
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // The bytes are copied because data points into the blob, which is released next.
    std::string bytes(data ? data : "", data ? length : 0);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return bytes;
}

} // namespace kov
