/*
 * Plays a printer's device context by turning text calls into PDF pages. StartDoc gets a work file
 * from the destination and creates the document, its font and one page buffer, which every
 * StartPage empties and every page end stores in the document. Text is measured with the font's
 * metrics, and the same pen positions go to the page, so measured and drawn text agree. EndDoc
 * writes the document, closes it and hands the file over; on failure the file is discarded. Clip,
 * font and map mode live in one state that SaveDC stacks.
 */
#include "platform/gdi/PrinterDC.h"
#include "platform/gdi/PdfDocument.h"
#include "platform/gdi/PdfFont.h"
#include "platform/gdi/PdfPageContent.h"
#include "platform/gdi/PrintActivityLog.h"
#include "platform/gdi/TabStops.h"

#include <algorithm>

namespace kov {

namespace {

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that don't overlap give all zeros. Intersecting that again stays empty, so a clip
// once emptied comes back only through RestoreDC.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) {
        return RECT{0, 0, 0, 0};
    }
    return r;
}

// Height in the high word, width in the low one, each cut to 16 bits: a width of 65546 comes out
// as 10.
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
    // Millimetres, from 25.4 to the inch, multiplied before dividing to stay in integers: 4960
    // pixels at 600 dpi give 1259840 / 6000 = 209, rounded down.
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
    // With three saves, -1 gives keep = 2, the newest, and 1 gives keep = 0, the oldest. The
    // restored entry and all above it are dropped, so a save can be restored only once.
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
    // The caller's edges may come swapped; unsorted, such a rectangle would count as empty and
    // never be visible.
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

int PrinterDC::PenPositions(int x, LPCSTR text, int count, int tabPositions, const INT* tabStops,
                            int tabOrigin) {
    const TabStops stops(tabPositions, tabStops, tabOrigin, DefaultTabDistance());
    m_pens.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        x = byte == '\t' ? stops.Next(x) : x + m_font.Width(byte);
        m_pens[static_cast<size_t>(i)] = x;
    }
    return x;
}

// Must step exactly as PenPositions does, or the extents reported would differ from the text
// drawn.
int PrinterDC::PenAfter(int x, LPCSTR text, int count, int tabPositions, const INT* tabStops,
                        int tabOrigin) const {
    const TabStops stops(tabPositions, tabStops, tabOrigin, DefaultTabDistance());
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        x = byte == '\t' ? stops.Next(x) : x + m_font.Width(byte);
    }
    return x;
}

DWORD PrinterDC::GetTabbedTextExtent(LPCSTR text, int count, int tabPositions,
                                     const INT* tabStops) {
    // Measured from 0 with the tab origin at 0, so the end position is itself the width.
    const int width = PenAfter(0, text, count, tabPositions, tabStops, 0);
    return static_cast<DWORD>(MakeExtent(width, m_font.Metrics().tmHeight));
}

LONG PrinterDC::TabbedTextOut(int x, int y, LPCSTR text, int count, int tabPositions,
                              const INT* tabStops, int tabOrigin) {
    // Also the way taken before StartDoc, when m_page is still null.
    if (!m_pageOpen || IsEmpty(m_state.clip)) {
        // Nothing can be seen: only the extent is wanted.
        const int end = PenAfter(x, text, count, tabPositions, tabStops, tabOrigin);
        return MakeExtent(end - x, m_font.Metrics().tmHeight);
    }
    const int end = PenPositions(x, text, count, tabPositions, tabStops, tabOrigin);
    // y is the top of the line, while AddText wants the baseline, hence the ascent.
    m_page->AddText(m_state.clip, x, y + m_font.Metrics().tmAscent, text, count, m_pens.data());
    return MakeExtent(end - x, m_font.Metrics().tmHeight);
}

int PrinterDC::StartDoc(const DOCINFOA& info) {
    // One document at a time: a second StartDoc fails and leaves the open one as it is.
    if (m_document || !m_destination) {
        return 0;
    }
    std::optional<std::string> work = m_destination->CreateWorkFile();
    if (!work) {
        return 0;
    }
    m_workFile = *work;
    m_document = std::make_unique<PdfDocument>(m_workFile, m_paper);
    // m_workFile is already set here, so discarding also removes the file just created.
    if (!m_document->Open()) {
        DiscardDocument();
        return 0;
    }
    m_pdfFont = std::make_unique<PdfFont>(m_font);
    // The page keeps a reference to the font, so the font is made first and CloseDocument destroys
    // the page before it.
    m_page = std::make_unique<PdfPageContent>(*m_pdfFont, m_paper.height);
    m_docName = info.lpszDocName ? info.lpszDocName : "";
    m_pageOpen = false;
    m_pageEnded = false;
    return 1;
}

int PrinterDC::StartPage() {
    if (!m_document || m_pageOpen) {
        return -1;
    }
    // Empties only the page's content; clip and font in m_state carry over from the page before.
    m_page->Clear();
    m_pageOpen = true;
    return 1;
}

// The page counts as closed even when storing it fails, so StartPage may follow.
bool PrinterDC::EndPageContent() {
    m_pageOpen = false;
    return m_document->AddPage(m_page->Finish());
}

int PrinterDC::EndPage() {
    if (!m_document || !m_pageOpen) {
        return -1;
    }
    if (!EndPageContent()) {
        return -1;
    }
    m_pageEnded = true;
    return 1;
}

int PrinterDC::EndDoc() {
    if (!m_document) {
        return -1;
    }
    // No page was ended: the document never had one, or gave up its only page (as a text
    // whose file cannot be opened does). No sheet is printed and no job is sent.
    if (!m_pageEnded) {
        DiscardDocument();
        return 1;
    }
    // A page still open is stored too, provided an earlier one was ended: with page 1 ended and
    // page 2 open, both are printed.
    bool written = !m_pageOpen || EndPageContent();
    written = written && m_document->Write(*m_pdfFont, m_docName);
    // Comes after Write, which still needs the font, and before Deliver, so the document object is
    // gone when the destination takes the file. m_workFile and m_docName outlive it.
    CloseDocument();
    const bool delivered = written && m_destination->Deliver(m_workFile, m_docName);
    if (delivered) {
        PrintActivityLog::Instance().NoteDelivered(m_destination->DeliveredTo());
    } else {
        m_destination->Discard(m_workFile);
    }
    // Once the name is cleared, the destructor's DiscardDocument can't remove a file already
    // delivered.
    m_workFile.clear();
    return delivered ? 1 : -1;
}

void PrinterDC::CloseDocument() {
    m_page.reset();
    m_pdfFont.reset();
    m_document.reset();
    m_pageOpen = false;
}

// Harmless with nothing open. A work file name exists only if a destination supplied it, so
// m_destination isn't null where it is used.
void PrinterDC::DiscardDocument() {
    CloseDocument();
    if (!m_workFile.empty()) {
        m_destination->Discard(m_workFile);
        m_workFile.clear();
    }
}

} // namespace kov
