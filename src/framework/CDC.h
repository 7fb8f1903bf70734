// A device context wrapper around an HDC.
#pragma once

#include "framework/CObject.h"
#include "wingdi.h"
#include "winpaint.h"

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)

public:
    CDC() = default;
    ~CDC() override = default;

    // A wrapper for the handle (a printer's or a window's context), owned by the framework and
    // valid while the context exists; null for a null handle or one that names no context.
    static CDC* FromHandle(HDC hdc);

    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC hdc);
    HDC Detach();
    // Deletes the attached context.
    BOOL DeleteDC();

    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    BOOL DPtoLP(LPRECT rect) const { return ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int savedDC) { return ::RestoreDC(m_hDC, savedDC); }
    int IntersectClipRect(LPCRECT rect) {
        return ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    BOOL RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }
    int StartDoc(const DOCINFOA* info) { return ::StartDocA(m_hDC, info); }
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    // Window contexts: fills the rectangle with the brush (a stock brush as well).
    void FillRect(LPCRECT rect, HBRUSH brush) { ::FillRect(m_hDC, rect, brush); }
    // Window contexts: the ellipse inscribed in the rectangle.
    BOOL Ellipse(LPCRECT rect) {
        return ::Ellipse(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }

    HDC m_hDC = nullptr;
};
