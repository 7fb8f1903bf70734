/*
 * Describes one TrueType font to a PDF and keeps the widths that text layout and viewer must agree
 * on. The constructor fixes the width and size operands as text and derives the advances from that
 * same text. The m_used flags mark the bytes drawn; they decide which characters are embedded,
 * mapped to Unicode and covered by the widths. WriteObjects runs after the last page and writes
 * the font file, descriptor, Unicode map and font dictionary, in that order, as later ones refer
 * to earlier ones.
 */
#include "platform/gdi/PdfFont.h"
#include "platform/gdi/FlateCompressor.h"
#include "platform/gdi/PdfFileWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace kov {

namespace {

// Bits of the descriptor's /Flags: a fixed-pitch font gets 33, another 32.
constexpr int kFixedPitch = 1 << 0;
constexpr int kNonsymbolic = 1 << 5;
// The descriptor needs a stem width, which a TrueType file does not record; it only matters
// to a viewer that draws another font in place of the embedded one.
constexpr int kStemV = 80;

// A real number as a PDF operand: at most `decimals` places, no trailing zeros. (Not printf:
// under a user's locale it may write a decimal comma.)
std::string FormatReal(double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // Only digits after a point may be trimmed: without this test "600" would become "6". With it,
    // "600.0000" becomes "600" and "0.5000" becomes "0.5".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    // A small negative value can round to nothing: -0.001 at two places is "-0.00", trimmed to
    // "-0".
    return text == "-0" ? "0" : text;
}

// The value of an operand that FormatReal wrote.
double ParseReal(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Hex digits of a code, as a CMap writes them.
std::string Hex(unsigned value, int digits) {
    // The digit count is a minimum, filled with zeros: 9 with two digits gives "09".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

} // namespace

PdfFont::PdfFont(const FontMetrics& metrics) : m_metrics(metrics) {
    const double upem = metrics.Font().UnitsPerEm();
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        // PDF widths are thousandths of the font size. With 2048 units per em, an advance of 1229
        // units is 600.09765625, written as 600.0977.
        m_widthOperands[b] = FormatReal(metrics.AdvanceUnits(byte) * 1000.0 / upem, 4);
    }
    // The size that makes the x's Widths entry, as written, advance by its whole pixels: any
    // error left is that of the size's last decimal, a millionth of a pixel per glyph.
    const double xWidth = ParseReal(m_widthOperands['x']);
    // If x is 60 pixels wide and its entry is 600.0977, the size is 60000 / 600.0977, written as
    // 99.983719. A font whose x has no width would divide by zero, so it takes the em size.
    const double size = metrics.Width('x') > 0 && xWidth > 0 ? metrics.Width('x') * 1000.0 / xWidth
                                                             : metrics.EmSize();
    m_sizeOperand = FormatReal(size, 6);
    const double sizeAsWritten = ParseReal(m_sizeOperand);
    for (int b = 0; b < 256; ++b) {
        // Computed from the rounded operands, not from the font's exact units, because a viewer
        // sees only those operands. Other values here would let positions drift from what is
        // shown.
        m_advances[b] = ParseReal(m_widthOperands[b]) / 1000.0 * sizeAsWritten;
    }
}

bool PdfFont::AnyUsed() const {
    for (bool used : m_used) {
        if (used) {
            return true;
        }
    }
    return false;
}

// Bytes that share a glyph character collapse into one entry. The set is ordered, so the result
// does not depend on the order in which text was drawn.
std::set<char32_t> PdfFont::UsedGlyphCharacters() const {
    std::set<char32_t> characters;
    for (int b = 0; b < 256; ++b) {
        if (m_used[b]) {
            characters.insert(m_metrics.GlyphCodePoint(static_cast<unsigned char>(b)));
        }
    }
    return characters;
}

// Compares only the bytes the font has a glyph for; a substitute's width must not decide. With no
// such glyph, or just one, the answer is true.
bool PdfFont::IsFixedPitch() const {
    int width = -1;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (m_metrics.HasGlyph(byte)) {
            if (width >= 0 && m_metrics.AdvanceUnits(byte) != width) {
                return false;
            }
            width = m_metrics.AdvanceUnits(byte);
        }
    }
    return true;
}

// The same characters always give the same tag, and another set almost surely another one, so that
// subsets of one font can be told apart.
std::string PdfFont::SubsetTag(const std::set<char32_t>& codePoints) {
    // FNV-1a over the characters, spelled in base 26.
    std::uint64_t hash = 14695981039346656037ull;
    for (char32_t cp : codePoints) {
        // All four bytes of each character enter the hash, lowest first.
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((cp >> shift) & 0xFF)) * 1099511628211ull;
        }
    }
    std::string tag;
    // A subset tag is six capital letters; each step takes one base 26 digit, the lowest first.
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// Lets a viewer turn the codes in the text back into characters for search and copying. It maps a
// byte to its own character, not to that of the glyph drawn for it, so copied text stays true even
// where the two differ.
std::string PdfFont::ToUnicodeMap() const {
    std::vector<std::string> entries;
    for (int b = 0; b < 256; ++b) {
        if (m_used[b]) {
            // A byte 41 that stands for U+0041 gives the line "<41> <0041>".
            entries.push_back("<" + Hex(static_cast<unsigned>(b), 2) + "> <" +
                              Hex(FontMetrics::CodePoint(static_cast<unsigned char>(b)), 4) +
                              ">\n");
        }
    }
    std::string map = "/CIDInit /ProcSet findresource begin\n"
                      "12 dict begin\n"
                      "begincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n"
                      "/CMapType 2 def\n"
                      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // A CMap takes at most 100 entries in one block.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        map += std::to_string(n) + " beginbfchar\n";
        for (size_t j = i; j < i + n; ++j) {
            map += entries[j];
        }
        map += "endbfchar\n";
    }
    map += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return map;
}

int PdfFont::WriteCompressedStream(PdfFileWriter& file, FlateCompressor& flate,
                                   const std::string& data, const std::string& entries) const {
    // Compressed before NewObject, so a failure returns 0 without leaving a number that is never
    // written.
    std::string compressed;
    if (!flate.Compress(data, compressed)) {
        return 0;
    }
    const int stream = file.NewObject();
    file.WriteStream(stream, "/Filter /FlateDecode" + entries, compressed);
    return stream;
}

int PdfFont::WriteDescriptor(PdfFileWriter& file, FlateCompressor& flate,
                             const std::string& baseFont) const {
    const TrueTypeFont& font = m_metrics.Font();
    // An empty subset means failure, passed up as 0, which is never a valid object number here.
    const std::string subset = font.Subset(UsedGlyphCharacters());
    if (subset.empty()) {
        return 0;
    }
    const int fontFile =
        WriteCompressedStream(file, flate, subset, " /Length1 " + std::to_string(subset.size()));
    if (fontFile == 0) {
        return 0;
    }
    const double perMille = 1000.0 / font.UnitsPerEm();
    // Font units to thousandths of the em: an ascender of 1900 units at 2048 per em gives 927.73,
    // rounded to 928.
    auto scaled = [perMille](int units) { return std::to_string(std::lround(units * perMille)); };
    const TrueTypeFont::Box& box = font.BoundingBox();
    const int flags = kNonsymbolic | (IsFixedPitch() ? kFixedPitch : 0);
    const int descriptor = file.NewObject();
    file.WriteObject(
        descriptor,
        "<< /Type /FontDescriptor /FontName " + baseFont + " /Flags " + std::to_string(flags) +
            " /FontBBox [" + scaled(box.xMin) + " " + scaled(box.yMin) + " " + scaled(box.xMax) +
            " " + scaled(box.yMax) + "] /ItalicAngle " + FormatReal(font.ItalicAngle(), 2) +
            " /Ascent " + scaled(font.Ascender()) + " /Descent " + scaled(font.Descender()) +
            " /CapHeight " + scaled(font.CapHeight()) + " /StemV " + std::to_string(kStemV) +
            " /FontFile2 " + std::to_string(fontFile) + " 0 R >>");
    return descriptor;
}

std::string PdfFont::BaseFontName() const {
    std::string name = m_metrics.Font().PostScriptName();
    if (name.empty()) {
        name = "Font";
    }
    for (char& c : name) {
        // Characters that a PDF name would need escaped.
        if (c <= ' ' || c > '~' || std::string_view("()<>[]{}/%#").find(c) != std::string::npos) {
            c = '-';
        }
    }
    // The font dictionary and the descriptor must carry the same name, so WriteObjects builds it
    // once and hands it to both.
    return "/" + SubsetTag(UsedGlyphCharacters()) + "+" + name;
}

// Returns the font dictionary's number, or 0 when no byte is used or a part could not be made.
int PdfFont::WriteObjects(PdfFileWriter& file, FlateCompressor& flate) const {
    int first = 256;
    int last = -1;
    for (int b = 0; b < 256; ++b) {
        if (m_used[b]) {
            first = std::min(first, b);
            last = b;
        }
    }
    if (last < 0) {
        return 0;
    }
    const std::string baseFont = BaseFontName();
    const int descriptor = WriteDescriptor(file, flate, baseFont);
    const int toUnicode = WriteCompressedStream(file, flate, ToUnicodeMap(), "");
    if (descriptor == 0 || toUnicode == 0) {
        return 0;
    }
    std::string widths;
    // The array needs an entry for every code from first to last, so unused bytes in between get
    // theirs too: codes 32 to 122 take 91 entries. A new line starts after each 16.
    for (int b = first; b <= last; ++b) {
        widths += (b == first ? "" : (b - first) % 16 == 0 ? "\n" : " ") + m_widthOperands[b];
    }
    const int dict = file.NewObject();
    file.WriteObject(dict, "<< /Type /Font /Subtype /TrueType /BaseFont " + baseFont +
                               " /FirstChar " + std::to_string(first) + " /LastChar " +
                               std::to_string(last) + " /Widths [" + widths +
                               "] /Encoding /WinAnsiEncoding /FontDescriptor " +
                               std::to_string(descriptor) + " 0 R /ToUnicode " +
                               std::to_string(toUnicode) + " 0 R >>");
    return dict;
}

} // namespace kov
