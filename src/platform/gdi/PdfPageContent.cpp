#include "platform/gdi/PdfPageContent.h"

#include <charconv>
#include <cmath>

namespace kov {

namespace {

// How far a run's glyphs may drift from the caller's pen positions (in pixels) before the run
// is broken and the next glyph placed where the caller said.
constexpr double kMaxDrift = 0.01;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

PdfPageContent::PdfPageContent(PdfFont& font, int pageHeight)
    : m_font(font), m_pageHeight(pageHeight) {
    Clear();
}

void PdfPageContent::Clear() {
    m_content.clear();
    m_content += kPixelInPoints;
    m_content += " 0 0 ";
    m_content += kPixelInPoints;
    m_content += " 0 0 cm\n";
    // The font is part of the graphics state: set once here, every text object of the page
    // (inside the clips' q ... Q too) draws with it.
    m_content += PdfFont::kResourceName;
    m_content += ' ';
    m_content += m_font.SizeOperand();
    m_content += " Tf\n";
    m_clipOpen = false;
}

void PdfPageContent::AppendNumber(long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_content.append(buffer, result.ptr);
}

void PdfPageContent::AppendEscaped(const char* text, int count) {
    int chunk = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (c == '(' || c == ')' || c == '\\') {
            m_content.append(text + chunk, static_cast<size_t>(i - chunk));
            m_content += '\\';
            chunk = i;
        }
    }
    m_content.append(text + chunk, static_cast<size_t>(count - chunk));
}

void PdfPageContent::UseClip(const RECT& clip) {
    if (m_clipOpen && SameRect(clip, m_clip)) {
        return;
    }
    // A clip can only shrink: the previous one is left by restoring the state before it.
    m_content += m_clipOpen ? "Q q " : "q ";
    AppendNumber(clip.left);
    m_content += ' ';
    AppendNumber(static_cast<long long>(m_pageHeight) - clip.bottom);
    m_content += ' ';
    AppendNumber(static_cast<long long>(clip.right) - clip.left);
    m_content += ' ';
    AppendNumber(static_cast<long long>(clip.bottom) - clip.top);
    m_content += " re W n\n";
    m_clip = clip;
    m_clipOpen = true;
}

void PdfPageContent::AddText(const RECT& clip, int x, int baseline, const char* text, int count,
                             const int* pens) {
    bool started = false;    // the text object has begun
    bool inString = false;   // a string of glyphs is open
    long long runStart = 0;  // where the open string's line began (Td is relative to it)
    double naturalPen = 0.0; // where the font puts the next glyph of the open string
    int i = 0;
    while (i < count) {
        if (!m_font.HasGlyph(static_cast<unsigned char>(text[i]))) {
            if (inString) {
                m_content += ")Tj ";
                inString = false;
            }
            ++i;
            continue;
        }
        const long long left = i == 0 ? x : pens[i - 1];
        if (inString && std::fabs(naturalPen - static_cast<double>(left)) > kMaxDrift) {
            m_content += ")Tj ";
            inString = false;
        }
        if (!inString) {
            if (!started) {
                UseClip(clip);
                m_content += "BT ";
                AppendNumber(left);
                m_content += ' ';
                AppendNumber(static_cast<long long>(m_pageHeight) - baseline);
                started = true;
            } else {
                AppendNumber(left - runStart);
                m_content += " 0";
            }
            m_content += " Td (";
            runStart = left;
            naturalPen = static_cast<double>(left);
            inString = true;
        }
        // This glyph, and those after it that the font puts where the caller wants them.
        int end = i;
        do {
            const auto byte = static_cast<unsigned char>(text[end]);
            m_font.NoteUsed(byte);
            naturalPen += m_font.Advance(byte);
            ++end;
        } while (end < count && m_font.HasGlyph(static_cast<unsigned char>(text[end])) &&
                 std::fabs(naturalPen - static_cast<double>(pens[end - 1])) <= kMaxDrift);
        AppendEscaped(text + i, end - i);
        i = end;
    }
    if (inString) {
        m_content += ")Tj ";
    }
    if (started) {
        m_content += "ET\n";
    }
}

const std::string& PdfPageContent::Finish() {
    if (m_clipOpen) {
        m_content += "Q\n";
        m_clipOpen = false;
    }
    return m_content;
}

} // namespace kov
