// CDib, the bitmap of the maker's bitmap library (libkovdib.so): an image read from a BMP file,
// drawn on a device context into the bitmap's own destination rectangle.
//
// A bitmap is empty after construction and stays empty until Load succeeds; an empty bitmap
// draws nothing, so an owner that never loads one (the channel window's bitmap slots) only
// constructs, draws and destroys it.
//
// OnDraw's flag pair:
//   bStretch  0: the image keeps its own size;  nonzero: it is scaled to the rectangle.
//   bCenter   0: placed at the rectangle's top-left corner;  nonzero: centred in it, and when
//             stretched, scaled as large as fits with its proportions kept.
// Nothing is drawn outside the destination rectangle, nor outside the clipping rectangle when
// one is given. Drawing goes through the platform's StretchDIBits, so it works on any window's
// device context; printer contexts take no bitmaps.
#pragma once

#include "windef.h"

#include <vector>

#define KOV_DIB_MODULE_EXPORT __attribute__((visibility("default")))

class CDC;

class CDib {
public:
    // A file longer than this is not read; an image of more pixels is not decoded.
    static constexpr DWORD kMaxFileBytes = 64u * 1024 * 1024;
    static constexpr LONG kMaxPixels = LONG{1} << 24;

    CDib() = default;
    ~CDib() = default;
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Reads a BMP file given by its DOS path (as the platform's CreateFileA finds it; regular
    // files only). On success the bitmap holds the image and its destination rectangle becomes
    // (0, 0, width, height). A missing file, one that is not a BMP image, a damaged or oversized
    // one: FALSE, and the bitmap keeps what it held. Transparency in the file is dropped.
    BOOL Load(LPCSTR fileName);

    BOOL IsEmpty() const { return m_bits.empty() ? TRUE : FALSE; }
    // The image's size in pixels; 0 for an empty bitmap.
    LONG GetWidth() const { return m_nWidth; }
    LONG GetHeight() const { return m_nHeight; }

    // Where OnDraw draws, in the device context's coordinates; (0, 0, 0, 0) until Load or this.
    void SetDestRect(const RECT& rect) { m_rcDest = rect; }
    const RECT& GetDestRect() const { return m_rcDest; }

    // The two rectangle members other programs of the installation reach through the control
    // module, which carries them itself (CDibRect.cpp is built into it as well) and so exports
    // them from its otherwise hidden inside.
    // The destination rectangle itself, to read or to change in place.
    KOV_DIB_MODULE_EXPORT RECT& GetRect();
    // Nonzero when the point lies inside the destination rectangle (PtInRect: the right and
    // bottom edges are outside).
    KOV_DIB_MODULE_EXPORT BOOL HitTest(POINT point) const;

    // Draws the image into the destination rectangle with the flag pair above, limited to clip
    // when it is not null. TRUE when something was drawn; FALSE for an empty bitmap, an empty
    // rectangle, nothing left to see, or a context that refused the drawing (or a null one).
    BOOL OnDraw(HDC hdc, BOOL bStretch, BOOL bCenter, LPCRECT clip = nullptr);
    BOOL OnDraw(CDC* pDC, BOOL bStretch, BOOL bCenter, LPCRECT clip = nullptr);

private:
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    std::vector<BYTE> m_bits; // 24-bit pixels (blue, green, red), top row first, rows padded to 4
    RECT m_rcDest{0, 0, 0, 0};
};
