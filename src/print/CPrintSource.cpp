/*
 * Gives derived sources their printer set-up: BeginPrinting picks margins and mapping mode,
 * CalcDrawRect turns the margins into a rectangle before each page, and EndPrinting restores the
 * context. All of them use the context in CPrinterSelection, so they must run while the job's
 * CPrintPageInfo is alive.
 */
#include "print/CPrintSource.h"
#include "framework/CDC.h"
#include "print/CPrinterSelection.h"
#include "winbase.h"
#include "wingdi.h"

namespace {

// The Windows 95/98 family (platform 1 up to version 4.10) prints with narrower margins.
bool IsOldWindowsFamily() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(&version)) {
        return false;
    }
    return version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
           (version.dwMajorVersion < 4 ||
            (version.dwMajorVersion == 4 && version.dwMinorVersion <= 10));
}

} // namespace

CPrintSource::~CPrintSource() {
    m_hFont = nullptr;
}

HDC CPrintSource::PrinterHdc() {
    return CPrinterSelection::Instance().m_pd.hDC;
}

void CPrintSource::OnPrepare(CPrintPageInfo*) {}

void CPrintSource::BeginPrinting(CPrintPageInfo*) {
    HDC hdc = PrinterHdc();
    if (CDC::FromHandle(hdc) != nullptr) {
        const LONG margin = IsOldWindowsFamily() ? 300 : 600;
        m_nLeftMargin = margin;
        m_nTopMargin = margin;
        m_nRightMargin = margin;
        m_nBottomMargin = margin;
    }
    // SetMapMode returns the previous mode, or 0 on failure, which EndPrinting takes as nothing to
    // restore.
    m_nOldMapMode = SetMapMode(hdc, MM_TEXT);
}

void CPrintSource::EndPrinting(CPrintPageInfo*) {
    HDC hdc = PrinterHdc();
    if (m_hOldFont != nullptr) {
        SelectObject(hdc, m_hOldFont);
    }
    if (m_nOldMapMode != 0) {
        SetMapMode(hdc, m_nOldMapMode);
    }
}

void CPrintSource::CalcDrawRect(CPrintPageInfo* info) const {
    HDC hdc = PrinterHdc();
    RECT rect;
    // Margins are device pixels: a 4800-pixel width with margins of 600 gives 600 to 4200, but a
    // width of 1000 gives 600 to 400, an inverted rectangle.
    SetRect(&rect, m_nLeftMargin, m_nTopMargin, GetDeviceCaps(hdc, HORZRES) - m_nRightMargin,
            GetDeviceCaps(hdc, VERTRES) - m_nBottomMargin);
    DPtoLP(hdc, reinterpret_cast<LPPOINT>(&rect), 2);
    info->m_rectDraw = CRect(rect);
}
