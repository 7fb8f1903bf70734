// StretchDIBits: bitmaps in memory drawn on a window's device context. The source rectangle is
// read into colours here; the window table records the draw and the backend paints it.
#include "kov/kovwindows.h"
#include "platform/windows/WindowSurface.h"
#include "wingdi.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Past these the call fails rather than allocate without bound for what a caller got wrong.
constexpr std::int64_t kMaxSide = 32767;
constexpr std::int64_t kMaxSourcePixels = std::int64_t{1} << 24;

struct SourceRect {
    std::int64_t x;
    std::int64_t y;
    std::int64_t width;
    std::int64_t height;
};

bool IsDrawableFormat(const BITMAPINFOHEADER& h) {
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(h.biHeight));
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 && h.biCompression == BI_RGB &&
           (h.biBitCount == 24 || h.biBitCount == 32) && h.biWidth > 0 && h.biWidth <= kMaxSide &&
           height > 0 && height <= kMaxSide;
}

bool LiesInside(const SourceRect& r, const BITMAPINFOHEADER& h) {
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(h.biHeight));
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= h.biWidth &&
           r.y + r.height <= height && r.width * r.height <= kMaxSourcePixels;
}

// The source rectangle's pixels, top row first, as colours.
kov::PaintedBitmap ReadSource(const BITMAPINFOHEADER& h, const BYTE* bits, const SourceRect& r) {
    const std::int64_t bytesPerPixel = h.biBitCount / 8;
    const std::int64_t stride = (h.biWidth * h.biBitCount + 31) / 32 * 4;
    const bool bottomUp = h.biHeight > 0;
    kov::PaintedBitmap out{};
    out.width = static_cast<LONG>(r.width);
    out.height = static_cast<LONG>(r.height);
    out.pixels.reserve(static_cast<std::size_t>(r.width * r.height));
    for (std::int64_t i = 0; i < r.height; ++i) {
        // Rows count in memory order; the top of a bottom-up rectangle is its last row.
        const std::int64_t memoryRow = bottomUp ? r.y + r.height - 1 - i : r.y + i;
        const BYTE* p = bits + memoryRow * stride + r.x * bytesPerPixel;
        for (std::int64_t x = 0; x < r.width; ++x, p += bytesPerPixel) {
            out.pixels.push_back(RGB(p[2], p[1], p[0]));
        }
    }
    return out;
}

} // namespace

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS || rop != SRCCOPY ||
        destWidth <= 0 || destHeight <= 0 || !IsDrawableFormat(info->bmiHeader)) {
        return 0;
    }
    const SourceRect source{xSrc, ySrc, srcWidth, srcHeight};
    if (!LiesInside(source, info->bmiHeader)) {
        return 0;
    }
    kov::PaintedBitmap bitmap = ReadSource(info->bmiHeader, static_cast<const BYTE*>(bits), source);
    bitmap.dest = RECT{xDest, yDest, xDest + destWidth, yDest + destHeight};
    void* target = nullptr;
    if (!kov::detail::RecordBitmap(hdc, bitmap, &target)) {
        return 0;
    }
    if (target != nullptr) {
        kov::detail::CurrentSurface()->DrawBitmap(target, bitmap);
    }
    return srcHeight;
}
