// Device contexts of windows, solid brushes, and the default window procedure.
#include "kov/kovwindows.h"
#include "platform/gdi/StockBrushes.h"
#include "platform/windows/WindowSurface.h"
#include "winpaint.h"
#include "winuser.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The record behind one HDC. FillRect, Ellipse and RecordBitmap append to the lists, and the
// functions in namespace kov read them back by handle. The lists vanish with the entry, so they
// must be read while the context still exists.
struct WindowDC {
    HWND hWnd;
    void* target; // native drawing target while the backend paints, else null
    std::vector<kov::PaintedFill> fills;
    std::vector<kov::PaintedBitmap> bitmaps;
    std::vector<kov::PaintedEllipse> ellipses;
};

// The tables behind the handles given out here. The mutex is not recursive, so code holding it
// must not send a message or call another function here that locks it.
struct PaintState {
    std::mutex mutex;
    // Own value ranges, so that a window's context or a brush is never mistaken for a
    // printer's context or another object.
    DWORD nextDC = 0x7D000010;
    DWORD nextBrush = 0x7B000010;
    std::map<DWORD, WindowDC> dcs;
    std::map<DWORD, COLORREF> brushes;
    // Filled by PaintFromBackend for the length of its WM_PAINT, so that BeginPaint finds the
    // context with the native target instead of making a new one.
    std::map<HWND, HDC> painting; // the context of a paint in progress, per window
};

PaintState& State() {
    static PaintState state;
    return state;
}

template <class H> DWORD ToValue(H handle) {
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(handle));
}

template <class H> H ToHandle(DWORD value) {
    return reinterpret_cast<H>(static_cast<std::uintptr_t>(value));
}

// Registers a context and returns its number as a handle. The entry lives until someone erases it.
// A null target means that drawing is recorded but not passed to the surface.
HDC NewDC(HWND hWnd, void* target) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    const DWORD value = s.nextDC;
    s.nextDC += 2;
    s.dcs[value] = WindowDC{hWnd, target, {}, {}, {}};
    return ToHandle<HDC>(value);
}

} // namespace

namespace kov {

// Returns a copy made under the lock, so later drawing does not change it. An unknown or released
// handle gives an empty list.
std::vector<PaintedFill> PaintedFills(HDC hdc) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.dcs.find(ToValue(hdc));
    return it != s.dcs.end() ? it->second.fills : std::vector<PaintedFill>{};
}

namespace detail {

void PaintFromBackend(HWND hWnd, void* target) {
    HDC hdc = NewDC(hWnd, target);
    {
        std::lock_guard lock(State().mutex);
        State().painting[hWnd] = hdc;
    }
    // The backend repaints the whole window, so its background is always erased first.
    MarkForErase(hWnd);
    // Sent without the lock, because a window procedure that calls BeginPaint or FillRect needs to
    // take it.
    SendMessageA(hWnd, WM_PAINT, 0, 0);
    std::lock_guard lock(State().mutex);
    // The context ends here rather than in EndPaint, so its handle no longer leads to the native
    // target once the backend's paint is over.
    State().painting.erase(hWnd);
    State().dcs.erase(ToValue(hdc));
}

} // namespace detail
} // namespace kov

HBRUSH CreateSolidBrush(COLORREF color) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    const DWORD value = s.nextBrush;
    s.nextBrush += 2;
    s.brushes[value] = color;
    return ToHandle<HBRUSH>(value);
}

// Knows only the brushes made by CreateSolidBrush. For any other handle, null or already deleted
// ones included, the answer is FALSE.
BOOL DeleteObject(HGDIOBJ object) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    return s.brushes.erase(ToValue(object)) > 0 ? TRUE : FALSE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) {
        return 0;
    }
    // Target and colour are copied out under the lock and used after its release, so the surface
    // is not entered with this mutex held.
    void* target = nullptr;
    COLORREF color = 0;
    {
        PaintState& s = State();
        std::lock_guard lock(s.mutex);
        auto dc = s.dcs.find(ToValue(hdc));
        if (dc == s.dcs.end()) {
            return 0;
        }
        auto b = s.brushes.find(ToValue(brush));
        const auto stock = kov::StockBrushes::PaintOf(brush);
        if (b == s.brushes.end() && !stock) {
            return 0;
        }
        // Counts as success, yet neither the record nor the surface gets a fill.
        if (stock && !stock->paints) {
            return 1; // the null brush
        }
        color = b != s.brushes.end() ? b->second : stock->color;
        target = dc->second.target;
        dc->second.fills.push_back(kov::PaintedFill{*rect, color});
    }
    if (target != nullptr) {
        kov::detail::CurrentSurface()->Fill(target, *rect, color);
    }
    return 1;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    // A window's context never changes its pen and brush.
    constexpr COLORREF kDefaultPen = RGB(0, 0, 0);
    constexpr COLORREF kDefaultBrush = RGB(255, 255, 255);
    // The corners may come in any order: left 30 and right 10 give a box from 10 to 30.
    const RECT box{std::min(left, right), std::min(top, bottom), std::max(left, right),
                   std::max(top, bottom)};
    void* target = nullptr;
    {
        PaintState& s = State();
        std::lock_guard lock(s.mutex);
        auto dc = s.dcs.find(ToValue(hdc));
        if (dc == s.dcs.end()) {
            return FALSE;
        }
        // A box without width or height succeeds and draws nothing. The handle is checked first,
        // so a bad context still fails.
        if (box.right == box.left || box.bottom == box.top) {
            return TRUE;
        }
        target = dc->second.target;
        dc->second.ellipses.push_back(kov::PaintedEllipse{box, kDefaultPen, kDefaultBrush});
    }
    if (target != nullptr) {
        kov::detail::CurrentSurface()->DrawEllipse(target, box, kDefaultPen, kDefaultBrush);
    }
    return TRUE;
}

// There is no native target here, so drawing on this context is only recorded. The entry stays
// until ReleaseDC erases it.
HDC GetDC(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        return nullptr;
    }
    return NewDC(hWnd, nullptr);
}

int ReleaseDC(HWND, HDC hdc) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    return s.dcs.erase(ToValue(hdc)) > 0 ? 1 : 0;
}

// Hands out the context of a backend paint in progress for this window, or else a new one that
// only records. The area to paint is always the whole client area.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint) {
    if (paint == nullptr || !IsWindow(hWnd)) {
        return nullptr;
    }
    HDC hdc = nullptr;
    {
        std::lock_guard lock(State().mutex);
        auto it = State().painting.find(hWnd);
        if (it != State().painting.end()) {
            hdc = it->second;
        }
    }
    if (hdc == nullptr) {
        hdc = NewDC(hWnd, nullptr);
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    GetClientRect(hWnd, &paint->rcPaint);
    // Taking the flag clears it before the message goes out, so one mark causes one erase. A
    // procedure that answers 0 has not erased, and fErase then tells the caller to do it.
    if (kov::detail::TakeEraseFlag(hWnd)) {
        paint->fErase =
            SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
    }
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr) {
        return FALSE;
    }
    std::lock_guard lock(State().mutex);
    auto it = State().painting.find(hWnd);
    // A context that belongs to a running PaintFromBackend is left for that function to end. One
    // made by BeginPaint ends here, together with its recorded drawing.
    if (it == State().painting.end() || it->second != paint->hdc) {
        State().dcs.erase(ToValue(paint->hdc));
    }
    return TRUE;
}

HWND WindowFromDC(HDC hdc) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.dcs.find(ToValue(hdc));
    return it != s.dcs.end() ? it->second.hWnd : nullptr;
}

LRESULT DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_ERASEBKGND: {
        HBRUSH background = kov::detail::ClassBackground(hWnd);
        // Without a class brush nothing is filled, and the 0 makes BeginPaint report fErase as
        // TRUE.
        if (background == nullptr) {
            return 0;
        }
        RECT client;
        GetClientRect(hWnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, background);
        return 1;
    }
    // The pair has an effect even with no drawing between: BeginPaint takes the erase flag and
    // sends WM_ERASEBKGND, so a marked window still gets its background.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    default:
        return 0;
    }
}

// ---- Recorded drawing, and bitmaps on window device contexts (StretchDIBits, Bitmaps.cpp) ----

namespace kov {

std::vector<PaintedEllipse> PaintedEllipses(HDC hdc) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.dcs.find(ToValue(hdc));
    return it != s.dcs.end() ? it->second.ellipses : std::vector<PaintedEllipse>{};
}

std::vector<PaintedBitmap> PaintedBitmaps(HDC hdc) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.dcs.find(ToValue(hdc));
    return it != s.dcs.end() ? it->second.bitmaps : std::vector<PaintedBitmap>{};
}

namespace detail {

// Only records the bitmap; drawing on the returned target is left to the caller. For an unknown
// handle, target is not written.
bool RecordBitmap(HDC hdc, const PaintedBitmap& bitmap, void** target) {
    PaintState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.dcs.find(ToValue(hdc));
    if (it == s.dcs.end()) {
        return false;
    }
    it->second.bitmaps.push_back(bitmap);
    *target = it->second.target;
    return true;
}

} // namespace detail
} // namespace kov
