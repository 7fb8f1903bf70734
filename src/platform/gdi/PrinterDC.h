// A printer's device context: a 600 dpi page of the chosen paper in device units, written as a
// PDF document (PdfDocument) that the destination takes over at EndDoc. Each page's content is
// written as it is drawn and stored when the page ends. A document in which no page was ended
// (EndPage) has nothing to print: EndDoc drops it, and no sheet comes out.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontMetrics.h"
#include "platform/gdi/PaperSize.h"
#include "platform/gdi/PrintDestination.h"

#include <memory>
#include <string>
#include <vector>

namespace kov {

class PdfDocument;
class PdfFont;
class PdfPageContent;

class PrinterDC : public DeviceContext {
public:
    PrinterDC(PaperSize paper, std::unique_ptr<PrintDestination> destination);
    // A document still open is discarded: its work file is removed.
    ~PrinterDC() override;

    int GetDeviceCaps(int index) override;
    int SetMapMode(int mode) override;
    BOOL DPtoLP(LPPOINT points, int count) override;
    int SaveDC() override;
    BOOL RestoreDC(int savedDC) override;
    int IntersectClipRect(int left, int top, int right, int bottom) override;
    BOOL RectVisible(const RECT& rect) override;
    HGDIOBJ SelectObject(HGDIOBJ object) override;
    BOOL GetTextMetrics(TEXTMETRICA& metrics) override;
    BOOL GetCharWidth(UINT first, UINT last, INT* widths) override;
    DWORD GetTabbedTextExtent(LPCSTR text, int count, int tabPositions,
                              const INT* tabStops) override;
    LONG TabbedTextOut(int x, int y, LPCSTR text, int count, int tabPositions, const INT* tabStops,
                       int tabOrigin) override;
    int StartDoc(const DOCINFOA& info) override;
    int StartPage() override;
    int EndPage() override;
    int EndDoc() override;

private:
    // What SaveDC saves and RestoreDC brings back.
    struct State {
        int mapMode;
        RECT clip; // device units; empty when nothing is visible
        HGDIOBJ font;
    };

    int DefaultTabDistance() const;
    // The pen position after each byte of text drawn from x, with tabs expanded, into m_pens;
    // returns the last one (x for no text).
    int PenPositions(int x, LPCSTR text, int count, int tabPositions, const INT* tabStops,
                     int tabOrigin);
    // Where the pen stands after text drawn from x, without keeping the positions.
    int PenAfter(int x, LPCSTR text, int count, int tabPositions, const INT* tabStops,
                 int tabOrigin) const;
    bool EndPageContent();
    void CloseDocument();
    // Closes the document and has the destination remove its work file.
    void DiscardDocument();

    const FontMetrics& m_font;
    PaperSize m_paper;
    std::unique_ptr<PrintDestination> m_destination;
    State m_state;
    std::vector<State> m_saved;

    std::vector<int> m_pens; // reused by every text call

    // The open document.
    std::unique_ptr<PdfDocument> m_document;
    std::unique_ptr<PdfFont> m_pdfFont;
    std::unique_ptr<PdfPageContent> m_page;
    std::string m_workFile;
    std::string m_docName;
    bool m_pageOpen = false;
    bool m_pageEnded = false; // some page of the open document was ended
};

} // namespace kov
