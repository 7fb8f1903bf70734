#include "platform/gdi/PrinterDC.h"
#include "platform/gdi/TabStops.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <glib.h>

namespace kov {

namespace {

constexpr double kPointsPerPixel = 72.0 / FontMetrics::kDeviceDpi;

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) {
        return RECT{0, 0, 0, 0};
    }
    return r;
}

LONG MakeExtent(int width, int height) {
    return static_cast<LONG>((static_cast<DWORD>(height & 0xFFFF) << 16) |
                             static_cast<DWORD>(width & 0xFFFF));
}

} // namespace

PrinterDC::PrinterDC(PaperSize paper, std::unique_ptr<PrintDestination> destination)
    : m_font(FontMetrics::Default()), m_paper(paper),
      m_destination(std::move(destination)), m_state{MM_TEXT, RECT{0, 0, paper.width, paper.height},
                                                     GetStockObject(DEVICE_DEFAULT_FONT)} {}

PrinterDC::~PrinterDC() {
    DiscardDocument();
}

int PrinterDC::GetDeviceCaps(int index) {
    switch (index) {
    case HORZRES:
    case PHYSICALWIDTH:
        return m_paper.width;
    case VERTRES:
    case PHYSICALHEIGHT:
        return m_paper.height;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return FontMetrics::kDeviceDpi;
    case HORZSIZE:
        return m_paper.width * 254 / (FontMetrics::kDeviceDpi * 10);
    case VERTSIZE:
        return m_paper.height * 254 / (FontMetrics::kDeviceDpi * 10);
    default: // PHYSICALOFFSETX/Y: a PDF page has no unprintable border
        return 0;
    }
}

int PrinterDC::SetMapMode(int mode) {
    if (mode != MM_TEXT) {
        return 0;
    }
    const int previous = m_state.mapMode;
    m_state.mapMode = mode;
    return previous;
}

BOOL PrinterDC::DPtoLP(LPPOINT, int) {
    // MM_TEXT with both origins at 0: logical units are device pixels.
    return TRUE;
}

int PrinterDC::SaveDC() {
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

BOOL PrinterDC::RestoreDC(int savedDC) {
    const int depth = static_cast<int>(m_saved.size());
    // -n goes back n saves; a positive n goes back to the state that save number n saved.
    const int keep = savedDC < 0 ? depth + savedDC : savedDC - 1;
    if (savedDC == 0 || keep < 0 || keep >= depth) {
        return FALSE;
    }
    m_state = m_saved[static_cast<size_t>(keep)];
    m_saved.resize(static_cast<size_t>(keep));
    return TRUE;
}

int PrinterDC::IntersectClipRect(int left, int top, int right, int bottom) {
    m_state.clip = Intersect(m_state.clip, RECT{left, top, right, bottom});
    return IsEmpty(m_state.clip) ? NULLREGION : SIMPLEREGION;
}

BOOL PrinterDC::RectVisible(const RECT& rect) {
    RECT r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
           std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    return IsEmpty(Intersect(m_state.clip, r)) ? FALSE : TRUE;
}

HGDIOBJ PrinterDC::SelectObject(HGDIOBJ object) {
    // The printer has one font; selecting it again is all that can be done.
    if (object == nullptr || object != GetStockObject(DEVICE_DEFAULT_FONT)) {
        return nullptr;
    }
    HGDIOBJ previous = m_state.font;
    m_state.font = object;
    return previous;
}

BOOL PrinterDC::GetTextMetrics(TEXTMETRICA& metrics) {
    metrics = m_font.Metrics();
    return TRUE;
}

BOOL PrinterDC::GetCharWidth(UINT first, UINT last, INT* widths) {
    for (UINT c = first; c <= last; ++c) {
        widths[c - first] = m_font.Width(static_cast<unsigned char>(c));
    }
    return TRUE;
}

int PrinterDC::DefaultTabDistance() const {
    return 8 * m_font.Metrics().tmAveCharWidth;
}

std::vector<int> PrinterDC::PenPositions(int x, LPCSTR text, int count, int tabPositions,
                                         const INT* tabStops, int tabOrigin) const {
    const TabStops stops(tabPositions, tabStops, tabOrigin, DefaultTabDistance());
    std::vector<int> pens;
    pens.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        x = byte == '\t' ? stops.Next(x) : x + m_font.Width(byte);
        pens.push_back(x);
    }
    return pens;
}

DWORD PrinterDC::GetTabbedTextExtent(LPCSTR text, int count, int tabPositions,
                                     const INT* tabStops) {
    const std::vector<int> pens = PenPositions(0, text, count, tabPositions, tabStops, 0);
    const int width = pens.empty() ? 0 : pens.back();
    return static_cast<DWORD>(MakeExtent(width, m_font.Metrics().tmHeight));
}

LONG PrinterDC::TabbedTextOut(int x, int y, LPCSTR text, int count, int tabPositions,
                              const INT* tabStops, int tabOrigin) {
    const std::vector<int> pens = PenPositions(x, text, count, tabPositions, tabStops, tabOrigin);
    DrawGlyphs(x, y, text, count, pens);
    const int width = pens.empty() ? 0 : pens.back() - x;
    return MakeExtent(width, m_font.Metrics().tmHeight);
}

void PrinterDC::DrawGlyphs(int x, int y, LPCSTR text, int count, const std::vector<int>& pens) {
    if (m_cr == nullptr || IsEmpty(m_state.clip)) {
        return;
    }
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    const double baseline = y + m_font.Metrics().tmAscent;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const long glyph = m_font.Glyph(byte);
        if (glyph < 0) {
            continue; // tabs and control bytes only move the pen
        }
        const double left = i == 0 ? x : pens[static_cast<size_t>(i - 1)];
        glyphs.push_back(cairo_glyph_t{static_cast<unsigned long>(glyph), left, baseline});
        char buf[8];
        const int n = g_unichar_to_utf8(FontMetrics::CodePoint(byte), buf);
        utf8.append(buf, static_cast<size_t>(n));
        clusters.push_back(cairo_text_cluster_t{n, 1});
    }
    if (glyphs.empty()) {
        return;
    }
    const RECT& c = m_state.clip;
    cairo_save(m_cr);
    cairo_rectangle(m_cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(m_cr);
    m_font.Apply(m_cr);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
    cairo_show_text_glyphs(m_cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(),
                           static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
    cairo_restore(m_cr);
}

bool PrinterDC::CairoClipExtents(double& x1, double& y1, double& x2, double& y2) const {
    if (m_cr == nullptr) {
        return false;
    }
    const RECT& c = m_state.clip;
    cairo_save(m_cr);
    cairo_rectangle(m_cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(m_cr);
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    cairo_restore(m_cr);
    return true;
}

int PrinterDC::StartDoc(const DOCINFOA& info) {
    if (m_cr != nullptr || !m_destination) {
        return 0;
    }
    std::optional<std::string> work = m_destination->CreateWorkFile();
    if (!work) {
        return 0;
    }
    m_workFile = *work;
    m_surface = cairo_pdf_surface_create(m_workFile.c_str(), m_paper.width * kPointsPerPixel,
                                         m_paper.height * kPointsPerPixel);
    m_cr = cairo_create(m_surface);
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        DiscardDocument();
        return 0;
    }
    cairo_scale(m_cr, kPointsPerPixel, kPointsPerPixel);
    m_docName = info.lpszDocName ? info.lpszDocName : "";
    m_pageOpen = false;
    m_pageEnded = false;
    return 1;
}

int PrinterDC::StartPage() {
    if (m_cr == nullptr || m_pageOpen) {
        return -1;
    }
    m_pageOpen = true;
    return 1;
}

int PrinterDC::EndPage() {
    if (m_cr == nullptr || !m_pageOpen) {
        return -1;
    }
    cairo_show_page(m_cr);
    m_pageOpen = false;
    m_pageEnded = true;
    return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS ? 1 : -1;
}

int PrinterDC::EndDoc() {
    if (m_cr == nullptr) {
        return -1;
    }
    // No page was ended: the document never had one, or gave up its only page (as a text
    // whose file cannot be opened does). No sheet is printed and no job is sent.
    if (!m_pageEnded) {
        DiscardDocument();
        return 1;
    }
    if (m_pageOpen) {
        cairo_show_page(m_cr);
        m_pageOpen = false;
    }
    cairo_destroy(m_cr);
    m_cr = nullptr;
    cairo_surface_finish(m_surface);
    const bool written = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    const bool delivered = written && m_destination->Deliver(m_workFile, m_docName);
    if (!delivered) {
        m_destination->Discard(m_workFile);
    }
    m_workFile.clear();
    return delivered ? 1 : -1;
}

void PrinterDC::CloseDocument() {
    if (m_cr != nullptr) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
    }
    if (m_surface != nullptr) {
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    m_pageOpen = false;
}

void PrinterDC::DiscardDocument() {
    CloseDocument();
    if (!m_workFile.empty()) {
        m_destination->Discard(m_workFile);
        m_workFile.clear();
    }
}

} // namespace kov
