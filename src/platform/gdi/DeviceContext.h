// The object behind an HDC: one device's drawing state and operations. The GDI functions
// (wingdi.h) look the handle up and forward to it. The printer's context is PrinterDC; tests
// attach devices of their own (kovprinting.h).
#pragma once

#include "wingdi.h"

namespace kov {

class DeviceContext {
public:
    virtual ~DeviceContext() = default;

    virtual int GetDeviceCaps(int index) = 0;
    virtual int SetMapMode(int mode) = 0;
    virtual BOOL DPtoLP(LPPOINT points, int count) = 0;
    virtual int SaveDC() = 0;
    virtual BOOL RestoreDC(int savedDC) = 0;
    virtual int IntersectClipRect(int left, int top, int right, int bottom) = 0;
    virtual BOOL RectVisible(const RECT& rect) = 0;
    virtual HGDIOBJ SelectObject(HGDIOBJ object) = 0;
    virtual BOOL GetTextMetrics(TEXTMETRICA& metrics) = 0;
    virtual BOOL GetCharWidth(UINT first, UINT last, INT* widths) = 0;
    virtual DWORD GetTabbedTextExtent(LPCSTR text, int count, int tabPositions,
                                      const INT* tabStops) = 0;
    virtual LONG TabbedTextOut(int x, int y, LPCSTR text, int count, int tabPositions,
                               const INT* tabStops, int tabOrigin) = 0;
    virtual int StartDoc(const DOCINFOA& info) = 0;
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;

protected:
    DeviceContext() = default;

public:
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
};

} // namespace kov
