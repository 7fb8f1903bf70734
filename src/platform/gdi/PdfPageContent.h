// The content stream of one printed page, written as the page is drawn: the page's user space
// is made the device's pixels, each text call becomes one text object whose glyph runs start
// exactly at the pen positions the caller computed, and each change of the clip becomes one
// clip rectangle.
#pragma once

#include "platform/gdi/PdfFont.h"
#include "windef.h"

#include <string>

namespace kov {

class PdfPageContent {
public:
    // A pixel of the 600 dpi device in PDF points.
    static constexpr const char* kPixelInPoints = "0.12";

    // Pages of pageHeight device pixels (the device's y grows downwards, a PDF page's upwards).
    PdfPageContent(PdfFont& font, int pageHeight);

    // Starts a new, empty page.
    void Clear();
    // Draws count bytes of text with the baseline at y, clipped to clip: the glyph of byte i
    // starts at x for i = 0 and at pens[i - 1] after that. Bytes without a glyph (tabs and
    // other control bytes) only move the pen.
    void AddText(const RECT& clip, int x, int baseline, const char* text, int count,
                 const int* pens);
    // The page's content, complete.
    const std::string& Finish();

private:
    void UseClip(const RECT& clip);
    void AppendNumber(long long value);
    // The bytes as a literal string's content (without its parentheses).
    void AppendEscaped(const char* text, int count);

    PdfFont& m_font;
    int m_pageHeight;
    std::string m_content;
    RECT m_clip{};
    bool m_clipOpen = false; // a q ... W n of the current clip waits for its Q
};

} // namespace kov
