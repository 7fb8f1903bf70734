// The GDI functions: each looks its handle up and forwards to the device context behind it.
#include "kov/kovprinting.h"
#include "platform/gdi/DeviceContextTable.h"
#include "platform/gdi/StockBrushes.h"
#include "wingdi.h"

namespace {

// The table keeps ownership and has released its lock by the time this returns, so the pointer is
// good only until the handle is deleted.
kov::DeviceContext* Find(HDC hdc) {
    return kov::DeviceContextTable::Instance().Find(hdc);
}

// The one font of every printer context; it has no object of its own.
HGDIOBJ DefaultFontHandle() {
    // Only the address matters: it is unique, never null and valid for the whole process. The
    // value is never read.
    static int marker;
    return &marker;
}

} // namespace

int GetDeviceCaps(HDC hdc, int index) {
    kov::DeviceContext* dc = Find(hdc);
    return dc ? dc->GetDeviceCaps(index) : 0;
}

int SetMapMode(HDC hdc, int mode) {
    kov::DeviceContext* dc = Find(hdc);
    return dc ? dc->SetMapMode(mode) : 0;
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
    kov::DeviceContext* dc = Find(hdc);
    // A null array is accepted only together with a count of zero, so the device never gets a null
    // pointer with points to convert.
    if (dc == nullptr || (points == nullptr && count > 0) || count < 0) {
        return FALSE;
    }
    return dc->DPtoLP(points, count);
}

int SaveDC(HDC hdc) {
    kov::DeviceContext* dc = Find(hdc);
    return dc ? dc->SaveDC() : 0;
}

BOOL RestoreDC(HDC hdc, int savedDC) {
    kov::DeviceContext* dc = Find(hdc);
    return dc ? dc->RestoreDC(savedDC) : FALSE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    kov::DeviceContext* dc = Find(hdc);
    // ERROR is GDI's region code for failure, distinct from the code for an empty clip region.
    return dc ? dc->IntersectClipRect(left, top, right, bottom) : ERROR;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    kov::DeviceContext* dc = Find(hdc);
    if (dc == nullptr || rect == nullptr) {
        return FALSE;
    }
    return dc->RectVisible(*rect);
}

// The default font is answered here because it is not a brush; any other number is looked up among
// the stock brushes.
HGDIOBJ GetStockObject(int object) {
    if (object == DEVICE_DEFAULT_FONT) {
        return DefaultFontHandle();
    }
    return kov::StockBrushes::Find(object);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    kov::DeviceContext* dc = Find(hdc);
    return dc ? dc->SelectObject(object) : nullptr;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
    kov::DeviceContext* dc = Find(hdc);
    if (dc == nullptr || metrics == nullptr) {
        return FALSE;
    }
    return dc->GetTextMetrics(*metrics);
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT* widths) {
    kov::DeviceContext* dc = Find(hdc);
    // The range includes both ends and must stay within single-byte characters. For 32 to 126 the
    // caller's array needs 95 entries, one for each character.
    if (dc == nullptr || widths == nullptr || last < first || last > 255) {
        return FALSE;
    }
    return dc->GetCharWidth(first, last, widths);
}

DWORD GetTabbedTextExtentA(HDC hdc, LPCSTR text, int count, int tabPositions, const INT* tabStops) {
    kov::DeviceContext* dc = Find(hdc);
    // Text may be null only when count is zero, and tab stops only when tabPositions is not
    // positive. A negative count is refused, so the text needs an explicit length.
    if (dc == nullptr || count < 0 || (text == nullptr && count > 0) ||
        (tabPositions > 0 && tabStops == nullptr)) {
        return 0;
    }
    return dc->GetTabbedTextExtent(text, count, tabPositions, tabStops);
}

LONG TabbedTextOutA(HDC hdc, int x, int y, LPCSTR text, int count, int tabPositions,
                    const INT* tabStops, int tabOrigin) {
    kov::DeviceContext* dc = Find(hdc);
    // The same argument rules as for measuring, so a string that can be measured can also be
    // passed on for drawing.
    if (dc == nullptr || count < 0 || (text == nullptr && count > 0) ||
        (tabPositions > 0 && tabStops == nullptr)) {
        return 0;
    }
    return dc->TabbedTextOut(x, y, text, count, tabPositions, tabStops, tabOrigin);
}

int StartDocA(HDC hdc, const DOCINFOA* info) {
    kov::DeviceContext* dc = Find(hdc);
    if (dc == nullptr || info == nullptr) {
        return 0;
    }
    return dc->StartDoc(*info);
}

int StartPage(HDC hdc) {
    kov::DeviceContext* dc = Find(hdc);
    // The page and document-end calls report an unknown handle as -1, whereas StartDocA above
    // returns 0.
    return dc ? dc->StartPage() : -1;
}

int EndPage(HDC hdc) {
    kov::DeviceContext* dc = Find(hdc);
    return dc ? dc->EndPage() : -1;
}

int EndDoc(HDC hdc) {
    kov::DeviceContext* dc = Find(hdc);
    return dc ? dc->EndDoc() : -1;
}

BOOL DeleteDC(HDC hdc) {
    // Destroys the context at once. Handle values are not reused, so later calls with this one
    // find nothing and take their failure results.
    return kov::DeviceContextTable::Instance().Delete(hdc) ? TRUE : FALSE;
}

// The edges are stored as given; a left greater than right is not swapped.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr) {
        return FALSE;
    }
    // The left and top edges belong to the rectangle, the right and bottom ones do not. For 0, 0,
    // 10, 10 the point (9, 9) is inside and (10, 5) is outside, so adjoining rectangles share no
    // point and an empty one contains none.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}
