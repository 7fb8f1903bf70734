// A printer device for tests: every byte is 10 units wide, a line 10 units high, tabs every 80
// units by default; it records the document calls and the text drawn, and fails on request.
// The journal outlives the context (DeleteDC destroys the context).
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/TabStops.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovtest {

// One TabbedTextOut call, with x, y and the origin as they were passed. The text is copied by its
// byte count, so zero bytes survive. tabStop holds just the first entry of the stops array, or 0
// when the call passed no stops.
struct DrawnText {
    int x;
    int y;
    std::string text;
    int tabStop;
    int tabOrigin;
};

// Held jointly by a test and its devices, so a test can set failures beforehand and read the
// results once the device is gone. The counts here add up over each device that uses the same
// journal, while the page counters compared with the two fail...At fields belong to the device and
// start again with a new one.
struct FakePrinterJournal {
    std::vector<std::string> calls; // "StartDoc", "StartPage", "EndPage", "EndDoc", "Deleted"
    std::vector<DrawnText> drawn;
    std::vector<int> mapModes;   // every SetMapMode argument
    bool keepDrawnText = true;   // false: only count what is drawn (big texts)
    long long drawnNonSpace = 0; // bytes drawn that are not white space
    int drawnOutsidePage = 0;    // TabbedTextOut calls outside StartPage..EndPage
    int measureCalls = 0;        // GetTabbedTextExtent calls
    int visibilityTests = 0;     // RectVisible calls
    // SetMapMode has its own list, and DPtoLP and SelectObject are not counted.
    int otherCalls = 0;          // every call that reads or changes the state
    int failStartDoc = 0;        // non-zero: StartDoc fails
    // Compared for equality with the device's running count, so with 2 the first call succeeds,
    // the second fails and the third succeeds again.
    int failStartPageAt = 0;     // the n-th StartPage fails (1-based), 0: never
    int failEndPageAt = 0;       // the n-th EndPage fails
    // Called at each document call, after it is recorded and before it does anything.
    std::function<void(const std::string& call)> onDocumentCall;

    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

class FakePrinterDC : public kov::DeviceContext {
public:
    static constexpr int kCharWidth = 10;
    static constexpr int kLineHeight = 10;

    FakePrinterDC(std::shared_ptr<FakePrinterJournal> journal, int width = 1000, int height = 1000)
        : m_journal(std::move(journal)), m_width(width),
          m_height(height), m_clip{0, 0, width, height} {}
    // Written straight to the list and not through Record, so onDocumentCall does not run while
    // the device is being destroyed.
    ~FakePrinterDC() override { m_journal->calls.push_back("Deleted"); }

    // Any index other than the two page sizes gives 0.
    int GetDeviceCaps(int index) override {
        ++m_journal->otherCalls;
        return index == HORZRES ? m_width : index == VERTRES ? m_height : 0;
    }
    int SetMapMode(int mode) override {
        m_journal->mapModes.push_back(mode);
        const int previous = m_mapMode;
        m_mapMode = mode;
        return previous;
    }
    // The points stay as they are: logical and device units are the same here, whatever map mode
    // was set.
    BOOL DPtoLP(LPPOINT, int) override { return TRUE; }
    // Saves the clip alone, not the map mode. The result is the new depth, starting at 1.
    int SaveDC() override {
        ++m_journal->otherCalls;
        m_saved.push_back(m_clip);
        return static_cast<int>(m_saved.size());
    }
    // Takes only the relative level -1, the most recent save. A depth returned by SaveDC is
    // refused, as is a restore without a save, and the clip then stays as it was.
    BOOL RestoreDC(int level) override {
        ++m_journal->otherCalls;
        if (level != -1 || m_saved.empty()) {
            return FALSE;
        }
        m_clip = m_saved.back();
        m_saved.pop_back();
        return TRUE;
    }
    // The clip can only shrink until RestoreDC brings a larger one back. Once empty it is stored
    // as 0, 0, 0, 0, and every later intersection stays empty too.
    int IntersectClipRect(int l, int t, int r, int b) override {
        ++m_journal->otherCalls;
        m_clip = Intersect(m_clip, RECT{l, t, r, b});
        return Empty(m_clip) ? NULLREGION : SIMPLEREGION;
    }
    // Edges that merely touch do not count: with a clip ending at 6400, a line whose top is 6400
    // is not visible, and one from 6390 to 6400 is.
    BOOL RectVisible(const RECT& rect) override {
        ++m_journal->visibilityTests;
        return !Empty(Intersect(m_clip, rect));
    }
    HGDIOBJ SelectObject(HGDIOBJ) override { return nullptr; }
    BOOL GetTextMetrics(TEXTMETRICA& tm) override {
        ++m_journal->otherCalls;
        tm = TEXTMETRICA{};
        tm.tmHeight = kLineHeight;
        tm.tmAveCharWidth = kCharWidth;
        return TRUE;
    }
    BOOL GetCharWidth(UINT first, UINT last, INT* widths) override {
        ++m_journal->otherCalls;
        for (UINT c = first; c <= last; ++c) {
            widths[c - first] = kCharWidth;
        }
        return TRUE;
    }
    // Measures from x = 0 with tab origin 0, so a tab counts from the start of the text, not from
    // where it will be drawn. The width goes in the low word and the line height in the high word;
    // 6553 plain bytes, 65530 units, are the most whose width fits its word.
    DWORD GetTabbedTextExtent(LPCSTR text, int count, int n, const INT* stops) override {
        ++m_journal->measureCalls;
        return static_cast<DWORD>(Advance(0, text, count, n, stops, 0)) |
               (static_cast<DWORD>(kLineHeight) << 16);
    }
    LONG TabbedTextOut(int x, int y, LPCSTR text, int count, int n, const INT* stops,
                       int origin) override {
        if (m_journal->keepDrawnText) {
            m_journal->drawn.push_back(DrawnText{
                x, y, std::string(text, static_cast<size_t>(count)), n > 0 ? stops[0] : 0, origin});
        }
        for (int i = 0; i < count; ++i) {
            // The cast is needed because isspace is undefined for negative values, which bytes
            // above 0x7F have where char is signed.
            m_journal->drawnNonSpace += std::isspace(static_cast<unsigned char>(text[i])) ? 0 : 1;
        }
        m_journal->drawnOutsidePage += m_pageOpen ? 0 : 1;
        // Advance works with absolute positions because tab stops depend on them; taking x off
        // again leaves the width drawn. Three plain bytes at x = 600 end at 630 and return 30.
        return Advance(x, text, count, n, stops, origin) - x;
    }
    int StartDoc(const DOCINFOA&) override {
        Record("StartDoc");
        return m_journal->failStartDoc ? 0 : 1;
    }
    int StartPage() override {
        Record("StartPage");
        m_pageOpen = true;
        // The counter goes up before the comparison, so the first call is number 1 and a setting
        // of 0 never matches. The page counts as open even when this call reports failure.
        return ++m_startPages == m_journal->failStartPageAt ? -1 : 1;
    }
    int EndPage() override {
        Record("EndPage");
        m_pageOpen = false;
        return ++m_endPages == m_journal->failEndPageAt ? -1 : 1;
    }
    int EndDoc() override {
        Record("EndDoc");
        return 1;
    }

private:
    // The entry is added first, so a hook that looks at the list already finds the current call.
    // The hook runs inside the device call and may itself start another print.
    void Record(const std::string& call) {
        m_journal->calls.push_back(call);
        if (m_journal->onDocumentCall) {
            m_journal->onDocumentCall(call);
        }
    }
    static bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
    static RECT Intersect(const RECT& a, const RECT& b) {
        RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
        return Empty(r) ? RECT{0, 0, 0, 0} : r;
    }
    // Returns the end position, not a width. Plain bytes add 10 each; a tab asks TabStops for the
    // next position, with 80 units as the default distance.
    static int Advance(int x, LPCSTR text, int count, int n, const INT* stops, int origin) {
        const kov::TabStops tabs(n, stops, origin, 8 * kCharWidth);
        for (int i = 0; i < count; ++i) {
            x = text[i] == '\t' ? tabs.Next(x) : x + kCharWidth;
        }
        return x;
    }

    std::shared_ptr<FakePrinterJournal> m_journal;
    int m_width;
    int m_height;
    RECT m_clip;
    std::vector<RECT> m_saved;
    int m_mapMode = MM_TEXT;
    int m_startPages = 0;
    int m_endPages = 0;
    bool m_pageOpen = false;
};

} // namespace kovtest
