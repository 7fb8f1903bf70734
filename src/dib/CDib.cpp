#include "dib/CDib.h"
#include "framework/CDC.h"
#include "winbase.h"
#include "wingdi.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// A rectangle in 64-bit coordinates, so that placing an image far out never overflows.
struct Box {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;

    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

Box ToBox(const RECT& r) {
    return Box{r.left, r.top, r.right, r.bottom};
}

Box Intersect(const Box& a, const Box& b) {
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

std::size_t RowBytes(std::int64_t width) {
    return static_cast<std::size_t>((width * 3 + 3) / 4 * 4);
}

std::optional<std::vector<BYTE>> ReadWholeFile(LPCSTR fileName) {
    HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::vector<BYTE> bytes;
    BYTE chunk[65536];
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr) ||
            bytes.size() + got > CDib::kMaxFileBytes) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    CloseHandle(file);
    return ok ? std::optional(std::move(bytes)) : std::nullopt;
}

std::uint32_t LittleEndian(const std::vector<BYTE>& bytes, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

// What a BMP file's headers declare.
struct BmpHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t pixelOffset = 0;
};

constexpr std::uint32_t kUncompressed = 0; // BI_RGB
constexpr std::uint32_t kBitFields = 3;    // uncompressed, with colour masks

std::optional<BmpHeader> ReadBmpHeader(const std::vector<BYTE>& bytes) {
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    BmpHeader h;
    h.pixelOffset = LittleEndian(bytes, 10, 4);
    const std::uint32_t headerSize = LittleEndian(bytes, 14, 4);
    if (headerSize == 12) { // the old header with 16-bit sizes, never compressed
        h.width = LittleEndian(bytes, 18, 2);
        h.height = LittleEndian(bytes, 20, 2);
        h.bitCount = LittleEndian(bytes, 24, 2);
        return h;
    }
    if (headerSize < 16 || bytes.size() < 34) {
        return std::nullopt;
    }
    h.width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
    h.height = std::llabs(static_cast<std::int32_t>(LittleEndian(bytes, 22, 4)));
    h.bitCount = LittleEndian(bytes, 28, 2);
    h.compression = headerSize >= 20 ? LittleEndian(bytes, 30, 4) : kUncompressed;
    return h;
}

// Whether the bytes are a BMP file of an acceptable size that holds all its pixels. Checked
// before decoding: a few bytes claiming a huge image must never make the decoder allocate it,
// and the decoder would take a file cut short for a whole one.
bool LooksLikeCompleteBmp(const std::vector<BYTE>& bytes) {
    const std::optional<BmpHeader> h = ReadBmpHeader(bytes);
    if (!h || h->width <= 0 || h->height <= 0 || h->width * h->height > CDib::kMaxPixels) {
        return false;
    }
    if (h->compression != kUncompressed && h->compression != kBitFields) {
        return true; // the end of compressed pixels is known only to the decoder
    }
    const std::int64_t rowBytes = (h->width * h->bitCount + 31) / 32 * 4;
    return static_cast<std::int64_t>(bytes.size()) >= h->pixelOffset + rowBytes * h->height;
}

// The decoded image, or null when the bytes are no BMP image the decoder can read whole.
GdkPixbuf* DecodeBmp(const std::vector<BYTE>& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
    if (loader == nullptr) {
        return nullptr;
    }
    const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    // Closing is needed either way; it fails for an image the data ended in the middle of.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* image = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (image != nullptr) {
        g_object_ref(image);
    }
    g_object_unref(loader);
    return image;
}

// The image as 24-bit rows (blue, green, red), top row first, each padded to 4 bytes.
std::optional<std::vector<BYTE>> ToDibRows(GdkPixbuf* image) {
    const int width = gdk_pixbuf_get_width(image);
    const int height = gdk_pixbuf_get_height(image);
    const int channels = gdk_pixbuf_get_n_channels(image);
    if (gdk_pixbuf_get_colorspace(image) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(image) != 8 || channels < 3 || width <= 0 || height <= 0 ||
        std::int64_t{width} * height > CDib::kMaxPixels) {
        return std::nullopt;
    }
    const int stride = gdk_pixbuf_get_rowstride(image);
    const guchar* pixels = gdk_pixbuf_read_pixels(image);
    const std::size_t rowBytes = RowBytes(width);
    std::vector<BYTE> rows(rowBytes * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const guchar* in = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        BYTE* out = rows.data() + rowBytes * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, in += channels, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return rows;
}

// Where the whole image lands for the flag pair: its own size or scaled, at the corner or
// centred.
Box Placement(const Box& dest, std::int64_t width, std::int64_t height, BOOL bStretch,
              BOOL bCenter) {
    std::int64_t w = width;
    std::int64_t h = height;
    if (bStretch && !bCenter) {
        return dest;
    }
    if (bStretch) {
        // As large as fits with the proportions kept: the narrower side decides.
        if (dest.Width() * height <= dest.Height() * width) {
            w = dest.Width();
            h = std::max<std::int64_t>(1, (height * dest.Width() + width / 2) / width);
        } else {
            h = dest.Height();
            w = std::max<std::int64_t>(1, (width * dest.Height() + height / 2) / height);
        }
    }
    const std::int64_t left = bCenter ? dest.left + (dest.Width() - w) / 2 : dest.left;
    const std::int64_t top = bCenter ? dest.top + (dest.Height() - h) / 2 : dest.top;
    return Box{left, top, left + w, top + h};
}

// Copies 24-bit top-down rows of the given width to the visible box, from (xSrc, ySrc).
BOOL Blit(HDC hdc, const Box& visible, std::int64_t xSrc, std::int64_t ySrc,
          const std::vector<BYTE>& rows, std::int64_t width, std::int64_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const int w = static_cast<int>(visible.Width());
    const int h = static_cast<int>(visible.Height());
    return StretchDIBits(hdc, static_cast<int>(visible.left), static_cast<int>(visible.top), w, h,
                         static_cast<int>(xSrc), static_cast<int>(ySrc), w, h, rows.data(), &info,
                         DIB_RGB_COLORS, SRCCOPY) != 0
               ? TRUE
               : FALSE;
}

} // namespace

BOOL CDib::Load(LPCSTR fileName) {
    if (fileName == nullptr) {
        return FALSE;
    }
    const std::optional<std::vector<BYTE>> bytes = ReadWholeFile(fileName);
    if (!bytes || !LooksLikeCompleteBmp(*bytes)) {
        return FALSE;
    }
    GdkPixbuf* image = DecodeBmp(*bytes);
    if (image == nullptr) {
        return FALSE;
    }
    std::optional<std::vector<BYTE>> rows = ToDibRows(image);
    const LONG width = gdk_pixbuf_get_width(image);
    const LONG height = gdk_pixbuf_get_height(image);
    g_object_unref(image);
    if (!rows) {
        return FALSE;
    }
    m_bits = std::move(*rows);
    m_nWidth = width;
    m_nHeight = height;
    m_rcDest = RECT{0, 0, width, height};
    return TRUE;
}

BOOL CDib::OnDraw(HDC hdc, BOOL bStretch, BOOL bCenter, LPCRECT clip) {
    const Box dest = ToBox(m_rcDest);
    if (IsEmpty() || hdc == nullptr || dest.IsEmpty()) {
        return FALSE;
    }
    const Box placed = Placement(dest, m_nWidth, m_nHeight, bStretch, bCenter);
    Box visible = Intersect(placed, dest);
    if (clip != nullptr) {
        visible = Intersect(visible, ToBox(*clip));
    }
    if (visible.IsEmpty()) {
        return FALSE;
    }
    if (placed.Width() == m_nWidth && placed.Height() == m_nHeight) {
        return Blit(hdc, visible, visible.left - placed.left, visible.top - placed.top, m_bits,
                    m_nWidth, m_nHeight);
    }
    // Scaled: only the visible part is made, so a huge rectangle costs what is seen of it.
    if (visible.Width() * visible.Height() > kMaxPixels) {
        return FALSE;
    }
    const int w = static_cast<int>(visible.Width());
    const int h = static_cast<int>(visible.Height());
    std::vector<BYTE> scaled(RowBytes(w) * static_cast<std::size_t>(h), 0);
    // The decoder's scaler works on any three 8-bit channels; their order does not matter.
    GdkPixbuf* source =
        gdk_pixbuf_new_from_data(m_bits.data(), GDK_COLORSPACE_RGB, FALSE, 8, m_nWidth, m_nHeight,
                                 static_cast<int>(RowBytes(m_nWidth)), nullptr, nullptr);
    GdkPixbuf* target = gdk_pixbuf_new_from_data(scaled.data(), GDK_COLORSPACE_RGB, FALSE, 8, w, h,
                                                 static_cast<int>(RowBytes(w)), nullptr, nullptr);
    gdk_pixbuf_scale(source, target, 0, 0, w, h, static_cast<double>(placed.left - visible.left),
                     static_cast<double>(placed.top - visible.top),
                     static_cast<double>(placed.Width()) / m_nWidth,
                     static_cast<double>(placed.Height()) / m_nHeight, GDK_INTERP_BILINEAR);
    g_object_unref(target);
    g_object_unref(source);
    return Blit(hdc, visible, 0, 0, scaled, w, h);
}

BOOL CDib::OnDraw(CDC* pDC, BOOL bStretch, BOOL bCenter, LPCRECT clip) {
    return pDC != nullptr ? OnDraw(pDC->GetSafeHdc(), bStretch, bCenter, clip) : FALSE;
}
