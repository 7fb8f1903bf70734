#include "platform/gdi/FontMetrics.h"
#include "platform/core/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <pango/pangocairo.h>
#include <stdexcept>

namespace kov {

namespace {

bool HasVisibleGlyph(unsigned cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
}

std::string Utf8(unsigned cp) {
    char buf[8];
    int n = g_unichar_to_utf8(cp, buf);
    return std::string(buf, static_cast<size_t>(n));
}

} // namespace

unsigned FontMetrics::CodePoint(unsigned char byte) {
    return static_cast<unsigned>(Cp1252::ToCodePoint(byte));
}

const FontMetrics& FontMetrics::Default() {
    static const FontMetrics font;
    return font;
}

FontMetrics::FontMetrics() {
    const double pixels = kPointSize * kDeviceDpi / 72.0;

    // A font map of our own: the default one belongs to the GUI thread.
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    // Unhinted outlines and metrics: the advances are those of the design, scaled.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);

    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans Mono");
    pango_font_description_set_absolute_size(desc, pixels * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(map, context, desc);
    pango_font_description_free(desc);
    if (font == nullptr) {
        g_object_unref(context);
        g_object_unref(map);
        throw std::runtime_error("no printer font");
    }
    PangoFontDescription* actual = pango_font_describe(font);
    m_family =
        pango_font_description_get_family(actual) ? pango_font_description_get_family(actual) : "";
    pango_font_description_free(actual);
    m_scaledFont =
        cairo_scaled_font_reference(pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)));
    g_object_unref(font);
    g_object_unref(context);
    g_object_unref(map);

    // Bytes without a glyph of their own (control bytes) advance like the font's missing glyph.
    cairo_text_extents_t notdef{};
    cairo_glyph_t zero{0, 0, 0};
    cairo_scaled_font_glyph_extents(m_scaledFont, &zero, 1, &notdef);
    for (int b = 0; b < 256; ++b) {
        const unsigned cp = CodePoint(static_cast<unsigned char>(b));
        double advance = notdef.x_advance;
        m_glyphs[b] = -1;
        if (HasVisibleGlyph(cp)) {
            const std::string text = Utf8(cp);
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            if (cairo_scaled_font_text_to_glyphs(
                    m_scaledFont, 0, 0, text.data(), static_cast<int>(text.size()), &glyphs, &count,
                    nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                count == 1) {
                cairo_text_extents_t ext{};
                cairo_scaled_font_glyph_extents(m_scaledFont, glyphs, 1, &ext);
                advance = ext.x_advance;
                m_glyphs[b] = static_cast<long>(glyphs[0].index);
            }
            cairo_glyph_free(glyphs);
        }
        m_widths[b] = static_cast<int>(std::lround(advance));
    }

    cairo_font_extents_t fe{};
    cairo_scaled_font_extents(m_scaledFont, &fe);
    m_metrics.tmAscent = static_cast<LONG>(std::ceil(fe.ascent));
    m_metrics.tmDescent = static_cast<LONG>(std::ceil(fe.descent));
    m_metrics.tmHeight = m_metrics.tmAscent + m_metrics.tmDescent;
    m_metrics.tmInternalLeading =
        std::max<LONG>(0, m_metrics.tmHeight - static_cast<LONG>(std::lround(pixels)));
    m_metrics.tmExternalLeading =
        std::max<LONG>(0, static_cast<LONG>(std::lround(fe.height)) - m_metrics.tmHeight);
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

FontMetrics::~FontMetrics() {
    cairo_scaled_font_destroy(m_scaledFont);
}

void FontMetrics::Apply(cairo_t* cr) const {
    cairo_set_font_face(cr, cairo_scaled_font_get_font_face(m_scaledFont));
    cairo_matrix_t matrix;
    cairo_scaled_font_get_font_matrix(m_scaledFont, &matrix);
    cairo_set_font_matrix(cr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_get_font_options(m_scaledFont, options);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

} // namespace kov
