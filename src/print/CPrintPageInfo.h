// The page record of one print job. Constructing it acquires the printer (showing the print
// dialog when none is ready); destroying it deletes the printer's context.
#pragma once

#include "framework/CRect.h"
#include "windef.h"

class CPrintPageInfo {
public:
    CPrintPageInfo();
    ~CPrintPageInfo();

    CPrintPageInfo(const CPrintPageInfo&) = delete;
    CPrintPageInfo& operator=(const CPrintPageInfo&) = delete;

    // The page numbers live in the module's dialog record.
    void SetMinPage(UINT page);
    void SetMaxPage(UINT page);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    UINT GetFromPage() const;
    UINT GetToPage() const;

    BYTE m_bContinuePrinting;
    UINT m_nCurPage;
    DWORD m_dwReserved;
    CRect m_rectDraw;
};
