// Painting of windows: the device context of a window, solid brushes and filling. The
// printer's device contexts and text output are in wingdi.h.
#pragma once

#include "windef.h"

using COLORREF = DWORD;
#ifndef RGB
#define RGB(r, g, b)                                                                               \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#endif

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

HBRUSH CreateSolidBrush(COLORREF color);
// Frees a brush made by CreateSolidBrush; FALSE for anything else.
BOOL DeleteObject(HGDIOBJ object);
// Fills the rectangle (client coordinates) with the brush; 0 on failure.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);

// The device context of a window's client area. Inside the window's WM_PAINT (and the
// WM_ERASEBKGND sent from it) it draws on the screen; elsewhere the drawing is only recorded.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hdc);
// Sends WM_ERASEBKGND when the window was invalidated with erase.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint);
HWND WindowFromDC(HDC hdc);
