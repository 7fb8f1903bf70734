// Abstract base of printable content: margins, mapping mode and the drawing rectangle.
#pragma once

#include "print/CPrintPageInfo.h"
#include "windef.h"

class CPrintSource {
public:
    CPrintSource() = default;
    virtual ~CPrintSource();

    CPrintSource(const CPrintSource&) = delete;
    CPrintSource& operator=(const CPrintSource&) = delete;

    // Draws the current page into the drawing rectangle; a progress value, or -1 to stop.
    virtual int PrintPage(CPrintPageInfo* info) = 0;
    virtual void OnPrepare(CPrintPageInfo* info);
    // Sets the margins and the mapping mode; derived sources call it first.
    virtual void BeginPrinting(CPrintPageInfo* info);
    // Gives the printer back its font and mapping mode.
    virtual void EndPrinting(CPrintPageInfo* info);

    // The page's drawing rectangle (inside the margins), in the printer's logical units.
    void CalcDrawRect(CPrintPageInfo* info) const;

    // The context of the printer that the dialog chose.
    static HDC PrinterHdc();

protected:
    LONG m_nLeftMargin = 0;
    LONG m_nTopMargin = 0;
    LONG m_nRightMargin = 0;
    LONG m_nBottomMargin = 0;
    HFONT m_hFont = nullptr;
    HFONT m_hOldFont = nullptr;
    LONG m_nOldMapMode = 0;
};
