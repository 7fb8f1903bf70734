// The print source of a plain 8-bit text file: lines end at carriage returns, long lines wrap at
// white space to the drawing rectangle, tabs expand to fixed stops. The whole file is loaded,
// laid out once without drawing to count the pages, then laid out and drawn page by page.
#pragma once

#include "framework/CFile.h"
#include "print/CPrintSource.h"

#include <string>

class CTextFileSource : public CPrintSource {
public:
    explicit CTextFileSource(LPCSTR path);
    ~CTextFileSource() override;

    int PrintPage(CPrintPageInfo* info) override;
    void BeginPrinting(CPrintPageInfo* info) override;

    // Reads the file into the text (up to its first zero byte). FALSE when it cannot be read.
    BOOL LoadText();
    // Lays out one page from begin, drawing what the clip lets through; where the next begins.
    UINT LayoutPage(HDC hdc, const RECT& rect, UINT begin, UINT end);

    // The first carriage return in [from, end), or end.
    static UINT FindLineEnd(LPCSTR text, UINT end, UINT from);
    // The position after the line break at at: every carriage return in a row, then one line
    // feed.
    static UINT SkipLineBreak(LPCSTR text, UINT end, UINT at);
    // How much of [begin, lineEnd) fits lineWidth: estimated from the width table, then
    // corrected by measuring.
    static UINT FitLine(HDC hdc, const INT* widths, int lineWidth, int tabWidth, LPCSTR text,
                        UINT begin, UINT lineEnd);

    const std::string& GetText() const { return m_strText; }
    UINT GetNextPos() const { return m_nNextPos; }

    // Texts longer than this cannot be positioned by 32-bit signed page results.
    static constexpr UINT kMaxTextLength = 0x7FFFFFFF;
    // The dialog record counts pages in 16 bits, and 0xFFFF means "not counted".
    static constexpr UINT kMaxPages = 0xFFFE;

private:
    CFile m_file;
    std::string m_strText;
    UINT m_nNextPos = 0;
    std::string m_strPath;
};
