#include "print/CTextFileSource.h"
#include "print/CPrinterSelection.h"
#include "wingdi.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The default locale's white space; bytes 0x80 to 0xFF never are.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int MeasureRun(HDC hdc, LPCSTR text, UINT begin, UINT p, int tabWidth) {
    return LOWORD(
        GetTabbedTextExtentA(hdc, text + begin, static_cast<int>(p - begin), 1, &tabWidth));
}

int ClampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

} // namespace

CTextFileSource::CTextFileSource(LPCSTR path) : m_strPath(path ? path : "") {}

CTextFileSource::~CTextFileSource() = default;

BOOL CTextFileSource::LoadText() {
    try {
        CFileException error(CFileException::none, -1, nullptr);
        if (!m_file.Open(m_strPath.c_str(), CFile::modeRead, &error)) {
            AfxThrowFileException(error.m_cause, -1, nullptr);
        }
        const std::uint64_t length = m_file.GetLength();
        if (length > kMaxTextLength) {
            AfxThrowFileException(CFileException::generic, -1, nullptr);
        }
        m_strText.assign(static_cast<size_t>(length), '\0');
        const UINT read = m_file.Read(m_strText.data(), static_cast<UINT>(length));
        // The text ends at its first zero byte, or where the data ended.
        m_strText.resize(strnlen(m_strText.data(), read));
        m_file.Close();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    m_file.Abort();
    m_strText.clear();
    return FALSE;
}

void CTextFileSource::BeginPrinting(CPrintPageInfo* info) {
    CPrintSource::BeginPrinting(info);
    HDC hdc = PrinterHdc();
    // Nothing is visible while the pages are counted.
    SaveDC(hdc);
    IntersectClipRect(hdc, 0, 0, 0, 0);
    UINT pages = 0;
    if (LoadText()) {
        const UINT length = static_cast<UINT>(m_strText.size());
        UINT position = 0;
        while (position < length && pages < kMaxPages) {
            CalcDrawRect(info);
            position = LayoutPage(hdc, info->m_rectDraw, position, length);
            ++pages;
        }
    }
    RestoreDC(hdc, -1);
    info->SetMaxPage(pages);
    CPrinterSelection::Instance().m_pd.nToPage = static_cast<WORD>(pages);
}

int CTextFileSource::PrintPage(CPrintPageInfo* info) {
    if (m_strText.empty() && !LoadText()) {
        return -1;
    }
    const UINT position =
        LayoutPage(PrinterHdc(), info->m_rectDraw, m_nNextPos, static_cast<UINT>(m_strText.size()));
    m_nNextPos = position;
    return static_cast<int>(position);
}

UINT CTextFileSource::FindLineEnd(LPCSTR text, UINT end, UINT from) {
    if (from >= end) {
        return end;
    }
    const void* cr = std::memchr(text + from, '\r', end - from);
    return cr ? static_cast<UINT>(static_cast<LPCSTR>(cr) - text) : end;
}

UINT CTextFileSource::SkipLineBreak(LPCSTR text, UINT end, UINT at) {
    while (at < end && text[at] == '\r') {
        ++at;
    }
    if (at < end && text[at] == '\n') {
        ++at;
    }
    return at;
}

UINT CTextFileSource::FitLine(HDC hdc, const INT* widths, int lineWidth, int tabWidth, LPCSTR text,
                              UINT begin, UINT lineEnd) {
    // Estimate from the table; the byte that overflows is included.
    UINT p = begin;
    long long sum = 0;
    while (p < lineEnd) {
        const auto c = static_cast<unsigned char>(text[p]);
        if (c == '\t' && tabWidth > 0) {
            sum += tabWidth - (sum % tabWidth);
        } else {
            // With no tab width to divide by, a tab counts as its own advance.
            sum += widths[c];
        }
        ++p;
        if (sum > lineWidth) {
            break;
        }
    }
    // Correct by measuring the prefix as it will be drawn.
    const int extent = MeasureRun(hdc, text, begin, p, tabWidth);
    if (extent > lineWidth) {
        // The extent at p is known: step back before measuring again.
        while (p > begin) {
            --p;
            if (MeasureRun(hdc, text, begin, p, tabWidth) <= lineWidth) {
                break;
            }
        }
    } else if (extent < lineWidth) {
        while (p < lineEnd) {
            ++p;
            if (MeasureRun(hdc, text, begin, p, tabWidth) > lineWidth) {
                --p;
                break;
            }
        }
    }
    return p;
}

UINT CTextFileSource::LayoutPage(HDC hdc, const RECT& rect, UINT begin, UINT end) {
    const UINT length = static_cast<UINT>(m_strText.size());
    if (begin >= length) {
        return length;
    }
    end = std::min(end, length);
    // A rectangle with no area (margins wider than the page) can never show a byte: the page
    // takes the rest of the text, so the job ends with one blank page instead of many.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return end;
    }
    LPCSTR text = m_strText.data();

    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    const long long lineHeight = static_cast<long long>(tm.tmHeight) + tm.tmExternalLeading;
    // A tab with no stops of its own expands to the platform's default stop.
    int tabWidth = LOWORD(GetTabbedTextExtentA(hdc, "\t", 1, 0, nullptr));
    INT widths[256] = {};
    GetCharWidthA(hdc, 0, 255, widths);
    const int lineWidth = rect.right - rect.left;

    SaveDC(hdc);
    const bool drawing =
        IntersectClipRect(hdc, rect.left, rect.top, rect.right, rect.bottom) != NULLREGION;

    long long y = rect.top + lineHeight;
    for (;;) {
        const UINT lineEnd = FindLineEnd(text, end, begin);
        UINT at = begin;
        if (lineEnd == begin) {
            y += lineHeight; // an empty line
        } else {
            long long lineBottom = y + lineHeight;
            do {
                const UINT fit = FitLine(hdc, widths, lineWidth, tabWidth, text, begin, lineEnd);
                UINT cut = fit;
                if (fit != lineEnd && fit > begin) {
                    UINT q = fit;
                    while (!IsWhiteSpace(text[q])) {
                        --q;
                        if (q == begin) {
                            break;
                        }
                    }
                    if (q > begin) {
                        cut = q;
                    }
                }
                // Not one byte fits the width: the segment still takes one, clipped at the
                // right edge, so that every line moves on.
                if (cut == begin) {
                    cut = begin + 1;
                }
                if (drawing) {
                    const RECT segment{rect.left, ClampToInt(y), rect.right,
                                       ClampToInt(lineBottom)};
                    if (RectVisible(hdc, &segment)) {
                        TabbedTextOutA(hdc, rect.left, ClampToInt(y), text + begin,
                                       static_cast<int>(cut - begin), 1, &tabWidth, rect.left);
                    }
                }
                y += lineHeight;
                lineBottom += lineHeight;
                begin = cut;
                while (begin < lineEnd && IsWhiteSpace(text[begin])) {
                    ++begin;
                }
            } while (begin < lineEnd && lineBottom <= rect.bottom);
            at = begin;
        }
        begin = SkipLineBreak(text, end, at);
        if (!(begin < end && y + lineHeight <= rect.bottom)) {
            break;
        }
    }
    RestoreDC(hdc, -1);
    return begin;
}
