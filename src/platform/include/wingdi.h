// Graphics device interface: the subset the system uses to print text on a printer context.
#pragma once

#include "windef.h"

// GetDeviceCaps indexes.
constexpr int HORZSIZE = 4;        // width in millimetres
constexpr int VERTSIZE = 6;        // height in millimetres
constexpr int HORZRES = 8;         // printable width in device pixels
constexpr int VERTRES = 10;        // printable height in device pixels
constexpr int LOGPIXELSX = 88;     // pixels per inch across
constexpr int LOGPIXELSY = 90;     // pixels per inch down
constexpr int PHYSICALWIDTH = 110; // paper width in device pixels
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112; // first printable pixel from the paper's edge
constexpr int PHYSICALOFFSETY = 113;

// Mapping modes.
constexpr int MM_TEXT = 1;

// Region types returned by the clipping operations.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Stock objects.
constexpr int DEVICE_DEFAULT_FONT = 14;

// Font metrics in logical units.
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using LPTEXTMETRICA = TEXTMETRICA*;

// Document record of StartDocA. The members are those of Windows; with 8-byte pointers the record
// is 40 bytes here instead of 20, so callers set cbSize to sizeof(DOCINFOA).
struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

int GetDeviceCaps(HDC hdc, int index);
// Returns the mode it replaces, or 0 on failure. Only MM_TEXT is supported.
int SetMapMode(HDC hdc, int mode);
BOOL DPtoLP(HDC hdc, LPPOINT points, int count);
// Returns the new save level (1 for the first save), or 0 on failure.
int SaveDC(HDC hdc);
// A negative level counts back from the newest saved state; a positive one names a level.
BOOL RestoreDC(HDC hdc, int savedDC);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
BOOL RectVisible(HDC hdc, const RECT* rect);
HGDIOBJ GetStockObject(int object);
// Returns the object it replaces, or null when the object cannot be selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics);
BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT* widths);
// Width in the low word, height in the high word.
DWORD GetTabbedTextExtentA(HDC hdc, LPCSTR text, int count, int tabPositions, const INT* tabStops);
// Width in the low word, height in the high word; 0 on failure.
LONG TabbedTextOutA(HDC hdc, int x, int y, LPCSTR text, int count, int tabPositions,
                    const INT* tabStops, int tabOrigin);
// A positive job identifier, or 0 (or less) on failure.
int StartDocA(HDC hdc, const DOCINFOA* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
BOOL DeleteDC(HDC hdc);

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);

// ---- Device-independent bitmaps drawn on a window's device context ----

constexpr DWORD BI_RGB = 0;           // uncompressed pixels
constexpr UINT DIB_RGB_COLORS = 0;    // a colour table, if any, holds colours
constexpr DWORD SRCCOPY = 0x00CC0020; // the source replaces the destination

struct BITMAPINFOHEADER {
    DWORD biSize; // sizeof(BITMAPINFOHEADER)
    LONG biWidth;
    LONG biHeight; // above 0: rows from the bottom up; below 0: from the top down
    WORD biPlanes; // 1
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Copies the source rectangle of a bitmap, scaled, into the destination rectangle of a window's
// device context. The bitmap is uncompressed (BI_RGB) with 24 bits (blue, green, red) or 32 bits
// (blue, green, red, unused) a pixel, each row padded to 4 bytes. xSrc and ySrc count from the
// bitmap's first pixel in memory order, left to right and, for a bottom-up bitmap, from the
// bottom row up. The source rectangle must lie inside the bitmap, both sizes must be above 0,
// usage DIB_RGB_COLORS and rop SRCCOPY. Returns the number of rows copied (srcHeight), or 0
// on failure; printer contexts take no bitmaps.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// ---- Stock brushes ----
// GetStockObject also gives these brushes, for FillRect on a window's device context (and as a
// class background). They are never deleted: DeleteObject on one returns FALSE and leaves it
// as it is. The null (hollow) brush paints nothing.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;

// ---- Ellipses on a window's device context ----
// Draws the ellipse inscribed in the rectangle (left, top) to (right, bottom), right and bottom
// excluded, as GDI does: its inside filled with the context's brush and its outline drawn with
// the context's pen. A window's context keeps its defaults, the white brush and a black pen one
// pixel wide (it takes no other selection). A rectangle given backwards is turned round; one
// without width or height draws nothing. FALSE for a handle that is no window's context (a
// printer's takes no ellipses).
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);

// ---- Points in rectangles ----
// Nonzero when the point lies in the rectangle: left and top edges inside, right and bottom
// outside (so an empty or backwards rectangle holds no point); FALSE for a null rectangle.
BOOL PtInRect(const RECT* rect, POINT point);
