#include "platform/gdi/PdfFont.h"
#include "platform/gdi/FlateCompressor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kov {

namespace {

constexpr int kFixedPitch = 1 << 0;
constexpr int kNonsymbolic = 1 << 5;
// The descriptor needs a stem width, which a TrueType file does not record; it only matters
// to a viewer that draws another font in place of the embedded one.
constexpr int kStemV = 80;

// A real number as a PDF operand: at most `decimals` places, no trailing zeros.
std::string FormatReal(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text == "-0" ? "0" : text;
}

QPDFObjectHandle Name(const char* name) {
    return QPDFObjectHandle::newName(name);
}

QPDFObjectHandle Int(long long value) {
    return QPDFObjectHandle::newInteger(value);
}

// Hex digits of a code, as a CMap writes them.
std::string Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

} // namespace

PdfFont::PdfFont(const FontMetrics& metrics) : m_metrics(metrics) {
    const double upem = metrics.Font().UnitsPerEm();
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        m_widthOperands[b] = FormatReal(metrics.AdvanceUnits(byte) * 1000.0 / upem, 4);
    }
    // The size that makes the x's Widths entry, as written, advance by its whole pixels: any
    // error left is that of the size's last decimal, a millionth of a pixel per glyph.
    const double xWidth = std::strtod(m_widthOperands['x'].c_str(), nullptr);
    const double size = metrics.Width('x') > 0 && xWidth > 0 ? metrics.Width('x') * 1000.0 / xWidth
                                                             : metrics.EmSize();
    m_sizeOperand = FormatReal(size, 6);
    const double sizeAsWritten = std::strtod(m_sizeOperand.c_str(), nullptr);
    for (int b = 0; b < 256; ++b) {
        m_advances[b] = std::strtod(m_widthOperands[b].c_str(), nullptr) / 1000.0 * sizeAsWritten;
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

std::set<char32_t> PdfFont::UsedGlyphCharacters() const {
    std::set<char32_t> characters;
    for (int b = 0; b < 256; ++b) {
        if (m_used[b]) {
            characters.insert(m_metrics.GlyphCodePoint(static_cast<unsigned char>(b)));
        }
    }
    return characters;
}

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

std::string PdfFont::SubsetTag(const std::set<char32_t>& codePoints) {
    // FNV-1a over the characters, spelled in base 26.
    std::uint64_t hash = 14695981039346656037ull;
    for (char32_t cp : codePoints) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((cp >> shift) & 0xFF)) * 1099511628211ull;
        }
    }
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

std::string PdfFont::ToUnicodeMap() const {
    std::vector<std::string> entries;
    for (int b = 0; b < 256; ++b) {
        if (m_used[b]) {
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

QPDFObjectHandle PdfFont::MakeCompressedStream(QPDF& pdf, FlateCompressor& flate,
                                               const std::string& data) const {
    std::string compressed;
    if (!flate.Compress(data, compressed)) {
        throw std::runtime_error("cannot compress");
    }
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceStreamData(compressed, Name("/FlateDecode"), QPDFObjectHandle::newNull());
    // Already compressed as it should be: qpdf writes it as it is.
    stream.setFilterOnWrite(false);
    return stream;
}

QPDFObjectHandle PdfFont::MakeDescriptor(QPDF& pdf, FlateCompressor& flate,
                                         const std::string& baseFont) const {
    const TrueTypeFont& font = m_metrics.Font();
    const std::string subset = font.Subset(UsedGlyphCharacters());
    if (subset.empty()) {
        throw std::runtime_error("cannot subset the printer font");
    }
    QPDFObjectHandle file = MakeCompressedStream(pdf, flate, subset);
    file.getDict().replaceKey("/Length1", Int(static_cast<long long>(subset.size())));

    const double perMille = 1000.0 / font.UnitsPerEm();
    auto scaled = [perMille](int units) { return Int(std::lround(units * perMille)); };
    const TrueTypeFont::Box& box = font.BoundingBox();
    QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
    descriptor.replaceKey("/Type", Name("/FontDescriptor"));
    descriptor.replaceKey("/FontName", Name(baseFont.c_str()));
    descriptor.replaceKey("/Flags", Int(kNonsymbolic | (IsFixedPitch() ? kFixedPitch : 0)));
    descriptor.replaceKey("/FontBBox",
                          QPDFObjectHandle::newArray({scaled(box.xMin), scaled(box.yMin),
                                                      scaled(box.xMax), scaled(box.yMax)}));
    descriptor.replaceKey("/ItalicAngle",
                          QPDFObjectHandle::newReal(FormatReal(font.ItalicAngle(), 2)));
    descriptor.replaceKey("/Ascent", scaled(font.Ascender()));
    descriptor.replaceKey("/Descent", scaled(font.Descender()));
    descriptor.replaceKey("/CapHeight", scaled(font.CapHeight()));
    descriptor.replaceKey("/StemV", Int(kStemV));
    descriptor.replaceKey("/FontFile2", file);
    return pdf.makeIndirectObject(descriptor);
}

QPDFObjectHandle PdfFont::MakeDictionary(QPDF& pdf, FlateCompressor& flate) const {
    int first = 256;
    int last = -1;
    for (int b = 0; b < 256; ++b) {
        if (m_used[b]) {
            first = std::min(first, b);
            last = b;
        }
    }
    if (last < 0) {
        throw std::logic_error("a font without glyphs");
    }
    std::string name = m_metrics.Font().PostScriptName();
    if (name.empty()) {
        name = "Font";
    }
    for (char& c : name) {
        // Characters a PDF name would need escaped for.
        if (c <= ' ' || c > '~' || std::string_view("()<>[]{}/%#").find(c) != std::string::npos) {
            c = '-';
        }
    }
    const std::string baseFont = "/" + SubsetTag(UsedGlyphCharacters()) + "+" + name;

    QPDFObjectHandle widths = QPDFObjectHandle::newArray();
    for (int b = first; b <= last; ++b) {
        widths.appendItem(QPDFObjectHandle::newReal(m_widthOperands[b]));
    }
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", Name("/Font"));
    dict.replaceKey("/Subtype", Name("/TrueType"));
    dict.replaceKey("/BaseFont", Name(baseFont.c_str()));
    dict.replaceKey("/FirstChar", Int(first));
    dict.replaceKey("/LastChar", Int(last));
    dict.replaceKey("/Widths", pdf.makeIndirectObject(widths));
    dict.replaceKey("/Encoding", Name("/WinAnsiEncoding"));
    dict.replaceKey("/FontDescriptor", MakeDescriptor(pdf, flate, baseFont));
    dict.replaceKey("/ToUnicode", MakeCompressedStream(pdf, flate, ToUnicodeMap()));
    return pdf.makeIndirectObject(dict);
}

} // namespace kov
