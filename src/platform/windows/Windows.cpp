// The window table, window classes and the per-thread message queues.
#include "kov/kovwindows.h"
#include "platform/drives/DriveWatcher.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/GtkSurface.h"
#include "platform/windows/HeadlessSurface.h"
#include "platform/windows/TimerTable.h"
#include "platform/windows/WindowSurface.h"
#include "winuser.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Lock = std::unique_lock<std::recursive_mutex>;

// Windows copy the procedure and the brush when they are created, so later changes to the class
// table do not reach them.
struct WindowClass {
    UINT style;
    WNDPROC proc;
    HBRUSH background;
    ATOM atom;
};

// One entry of the window table. A parent of 0 marks a top-level window, and children holds
// handles in order of creation. needsErase starts true, so the first BeginPaint erases the
// background.
struct Window {
    DWORD parent = 0;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    DWORD style = 0;
    UINT id = 0;
    RECT rect{};
    bool visible = false;
    // Set once when destruction begins and not cleared, so a handler that calls DestroyWindow
    // again does not start a second pass.
    bool destroying = false;
    bool needsErase = true;
    std::thread::id thread;
    std::vector<DWORD> children;
    LONG_PTR userData = 0;
};

// Quitting is a flag beside the messages rather than an entry among them, so WM_QUIT comes out
// only after the posted messages.
struct ThreadQueue {
    std::deque<MSG> messages;
    bool quit = false;
    int exitCode = 0;
};

struct WindowState {
    // Recursive because functions that hold it call others that lock it again, as GetMessageA does
    // with TakeMessage.
    std::recursive_mutex mutex;
    // One condition for all threads. Each woken thread looks at its own queue again, so wake-ups
    // use notify_all.
    std::condition_variable_any posted;
    std::map<std::string, WindowClass> classes; // by upper-case name
    ATOM nextAtom = 0xC000;
    std::unordered_map<DWORD, Window> windows;
    DWORD nextHandle = 0x00010010; // never reused, so a stale handle names no new window
    std::map<std::thread::id, ThreadQueue> queues;
    HWND focus = nullptr;
    kov::WindowBackend backend = kov::WindowBackend::Headless;
    std::unique_ptr<kov::detail::WindowSurface> surface;
};

WindowState& State() {
    static WindowState state;
    return state;
}

DWORD ToValue(HWND hWnd) {
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(hWnd));
}

HWND ToHandle(DWORD value) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

// Class names are compared without regard to case. A null name becomes an empty one, which
// RegisterClassA refuses, so looking it up finds nothing.
std::string UpperCase(LPCSTR text) {
    std::string s = text != nullptr ? text : "";
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Must be called with the mutex held.
Window* Find(HWND hWnd) {
    // The pointer is good only while the lock is held and the window stays in the table. A null
    // handle has the value 0, below the first handle given out, and finds nothing.
    auto it = State().windows.find(ToValue(hWnd));
    return it != State().windows.end() ? &it->second : nullptr;
}

// Creates a headless surface on first use if no backend was selected, which agrees with the
// initial value of backend.
kov::detail::WindowSurface& Surface() {
    WindowState& s = State();
    Lock lock(s.mutex);
    if (!s.surface) {
        s.surface = std::make_unique<kov::detail::HeadlessSurface>();
    }
    return *s.surface;
}

// Copies the procedure out, so that SendMessageA can call it without holding this lock itself.
WNDPROC ProcOf(HWND hWnd) {
    Lock lock(State().mutex);
    const Window* w = Find(hWnd);
    return w != nullptr ? w->proc : nullptr;
}

bool MessageMatches(const MSG& m, HWND hWnd, UINT filterMin, UINT filterMax) {
    if (hWnd != nullptr && m.hwnd != hWnd) {
        return false;
    }
    // Two zeros mean no filter. Otherwise both ends belong to the range.
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return m.message >= filterMin && m.message <= filterMax;
}

// Takes (or copies) the first matching message of this thread's queue.
bool TakeMessage(MSG* out, HWND hWnd, UINT filterMin, UINT filterMax, bool remove) {
    WindowState& s = State();
    Lock lock(s.mutex);
    ThreadQueue& q = s.queues[std::this_thread::get_id()];
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (MessageMatches(*it, hWnd, filterMin, filterMax)) {
            *out = *it;
            if (remove) {
                q.messages.erase(it);
            }
            return true;
        }
    }
    // Handed out whatever the message range is, but not to a caller who asks for one window's
    // messages. A peek without removal leaves the flag set.
    if (q.quit && hWnd == nullptr) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0, 0, {0, 0}};
        if (remove) {
            q.quit = false;
        }
        return true;
    }
    // Timers last: WM_TIMER waits until nothing else is queued.
    if (auto timer = kov::detail::TimerTable::Instance().TakeDue(std::this_thread::get_id(), hWnd,
                                                                 filterMin, filterMax, remove)) {
        *out = *timer;
        return true;
    }
    return false;
}

// Destroys a window and its descendants. The window gets WM_DESTROY before its children are
// destroyed and WM_NCDESTROY after them, and it stays in the table until both are handled.
void DestroyTree(HWND hWnd) {
    std::vector<DWORD> children;
    {
        Lock lock(State().mutex);
        Window* w = Find(hWnd);
        if (w == nullptr || w->destroying) {
            return;
        }
        w->destroying = true;
    }
    SendMessageA(hWnd, WM_DESTROY, 0, 0);
    {
        Lock lock(State().mutex);
        if (Window* w = Find(hWnd)) {
            // Read after WM_DESTROY, so children that the handler destroyed are no longer listed.
            // It is a copy because each child removes itself from the parent's list while the loop
            // runs.
            children = w->children;
        }
    }
    for (DWORD child : children) {
        DestroyTree(ToHandle(child));
    }
    SendMessageA(hWnd, WM_NCDESTROY, 0, 0);
    Surface().Destroy(hWnd);
    WindowState& s = State();
    Lock lock(s.mutex);
    // Looked up again, because the lock was free while the handlers ran and an earlier pointer may
    // be stale.
    Window* w = Find(hWnd);
    if (w == nullptr) {
        return;
    }
    if (Window* parent = Find(ToHandle(w->parent))) {
        std::erase(parent->children, ToValue(hWnd));
    }
    if (s.focus == hWnd) {
        s.focus = nullptr;
    }
    s.windows.erase(ToValue(hWnd));
    // The window is erased first and under the same lock, so a SetTimer that adds its timer after
    // this point finds the window gone and removes the timer itself.
    kov::detail::TimerTable::Instance().KillAllOf(hWnd);
}

} // namespace

namespace kov {

bool SelectWindowBackend(WindowBackend backend) {
    WindowState& s = State();
    Lock lock(s.mutex);
    // The surface can change only while there are no windows, since existing ones were created on
    // the old surface.
    if (!s.windows.empty()) {
        return false;
    }
    if (s.surface && s.backend == backend) {
        return true;
    }
    std::unique_ptr<detail::WindowSurface> surface;
    if (backend == WindowBackend::Gtk) {
        surface = detail::GtkSurface::Open();
        // If Gtk cannot be opened, the surface and backend in use stay as they were.
        if (!surface) {
            return false;
        }
    } else {
        surface = std::make_unique<detail::HeadlessSurface>();
    }
    s.surface = std::move(surface);
    s.backend = backend;
    return true;
}

WindowBackend CurrentWindowBackend() {
    Lock lock(State().mutex);
    return State().backend;
}

// Runs backend events and queued messages in turn until a round finds neither, and returns the
// number dispatched. Both are needed in one loop, since handling either kind can bring about the
// other.
int PumpMessages() {
    int dispatched = 0;
    for (;;) {
        bool ran = Surface().RunPendingEvents();
        MSG msg;
        while (TakeMessage(&msg, nullptr, 0, 0, true)) {
            if (msg.message == WM_QUIT) {
                // TakeMessage has cleared the quit flag, so it is set again with the same exit
                // code for the caller's own message loop to see.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return dispatched;
            }
            DispatchMessageA(&msg);
            ++dispatched;
            ran = true;
        }
        if (!ran) {
            return dispatched;
        }
    }
}

// Counts the posted messages and due timers of the calling thread. A pending quit is not included.
int PendingMessageCount() {
    WindowState& s = State();
    Lock lock(s.mutex);
    return static_cast<int>(s.queues[std::this_thread::get_id()].messages.size()) +
           detail::TimerTable::Instance().DueCount(std::this_thread::get_id());
}

int WindowCount() {
    Lock lock(State().mutex);
    return static_cast<int>(State().windows.size());
}

namespace detail {

// Takes the window table's lock, so callers with a lock of their own have to call it before taking
// theirs.
WindowSurface* CurrentSurface() {
    return &Surface();
}

// Dispatches what this thread has queued without running backend events. Quit is put back, as in
// PumpMessages.
void DrainPostedMessages() {
    MSG msg;
    while (TakeMessage(&msg, nullptr, 0, 0, true)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchMessageA(&msg);
    }
}

// Only asks: a window procedure may handle WM_CLOSE and keep the window, while DefWindowProcA
// destroys it.
void CloseFromBackend(HWND hWnd) {
    SendMessageA(hWnd, WM_CLOSE, 0, 0);
}

bool TakeEraseFlag(HWND hWnd) {
    Lock lock(State().mutex);
    Window* w = Find(hWnd);
    // Test and clear happen under one lock, so only one caller gets true for a mark.
    if (w == nullptr || !w->needsErase) {
        return false;
    }
    w->needsErase = false;
    return true;
}

void MarkForErase(HWND hWnd) {
    Lock lock(State().mutex);
    if (Window* w = Find(hWnd)) {
        w->needsErase = true;
    }
}

HBRUSH ClassBackground(HWND hWnd) {
    Lock lock(State().mutex);
    const Window* w = Find(hWnd);
    return w != nullptr ? w->background : nullptr;
}

bool WindowThread(HWND hWnd, std::thread::id* thread) {
    Lock lock(State().mutex);
    const Window* w = Find(hWnd);
    // For an unknown window, thread keeps the value the caller gave it.
    if (w == nullptr) {
        return false;
    }
    *thread = w->thread;
    return true;
}

void NotifyTimerDue() {
    WindowState& s = State();
    {
        // Under the lock, so that a GetMessageA between its look at the queue and its wait
        // cannot miss the wake-up.
        Lock lock(s.mutex);
        s.posted.notify_all();
    }
    Surface().MessagePosted();
}

} // namespace detail
} // namespace kov

// Returns 0 for a missing procedure or name and for a name already taken. Since keys are in upper
// case, "Edit" and "EDIT" are the same class.
ATOM RegisterClassA(const WNDCLASSA* wndClass) {
    if (wndClass == nullptr || wndClass->lpfnWndProc == nullptr ||
        wndClass->lpszClassName == nullptr || wndClass->lpszClassName[0] == '\0') {
        return 0;
    }
    WindowState& s = State();
    Lock lock(s.mutex);
    const std::string key = UpperCase(wndClass->lpszClassName);
    if (s.classes.contains(key)) {
        return 0;
    }
    const ATOM atom = s.nextAtom++;
    s.classes[key] =
        WindowClass{wndClass->style, wndClass->lpfnWndProc, wndClass->hbrBackground, atom};
    return atom;
}

// Existing windows go on working, because they hold their own copies of what they need from the
// class.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    WindowState& s = State();
    Lock lock(s.mutex);
    return s.classes.erase(UpperCase(className)) > 0 ? TRUE : FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wndClass) {
    WindowState& s = State();
    Lock lock(s.mutex);
    auto it = s.classes.find(UpperCase(className));
    if (it == s.classes.end() || wndClass == nullptr) {
        return FALSE;
    }
    *wndClass = WNDCLASSA{it->second.style, it->second.proc,       0,       0,
                          nullptr,          it->second.background, nullptr, className};
    return TRUE;
}

// Enters the window in the table, creates it on the surface, then sends WM_CREATE and WM_SIZE and
// shows it if asked. The messages go out after the lock is released, and the entry already exists,
// so handlers can use the new handle.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    WindowState& s = State();
    kov::detail::WindowSurface& surface = Surface();
    HWND hWnd = nullptr;
    {
        Lock lock(s.mutex);
        auto cls = s.classes.find(UpperCase(className));
        if (cls == s.classes.end()) {
            return nullptr;
        }
        if (parent != nullptr && Find(parent) == nullptr) {
            return nullptr;
        }
        if ((style & WS_CHILD) != 0 && parent == nullptr) {
            return nullptr;
        }
        const DWORD value = s.nextHandle;
        s.nextHandle += 2;
        Window w;
        w.parent = ToValue(parent);
        w.proc = cls->second.proc;
        w.background = cls->second.background;
        // Visibility is left out until ShowWindow sets it after WM_CREATE. That call then sees a
        // change from hidden to visible and tells the surface.
        w.style = style & ~WS_VISIBLE;
        // For a child window the menu argument carries its control id; other windows get 0.
        w.id =
            (style & WS_CHILD) != 0 ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(menu)) : 0;
        // A negative size counts as 0: x 10 with width -5 gives left 10 and right 10.
        w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        w.thread = std::this_thread::get_id();
        s.windows.emplace(value, std::move(w));
        if (Window* p = Find(parent)) {
            p->children.push_back(value);
        }
        hWnd = ToHandle(value);
    }
    surface.Create(hWnd, parent, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)});

    CREATESTRUCTA cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // A handler rejects the window by returning -1. The entry already exists, so it has to go
    // through DestroyWindow.
    if (SendMessageA(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    // The handler may also have destroyed the window itself and returned another value.
    if (!IsWindow(hWnd)) {
        return nullptr;
    }
    SendMessageA(
        hWnd, WM_SIZE, SIZE_RESTORED,
        MAKELPARAM(static_cast<WORD>(std::max(width, 0)), static_cast<WORD>(std::max(height, 0))));
    if ((style & WS_VISIBLE) != 0) {
        ShowWindow(hWnd, SW_SHOW);
    }
    if (parent == nullptr) {
        kov::DriveWatcher::TopLevelWindowCreated();
    }
    return hWnd;
}

BOOL DestroyWindow(HWND hWnd) {
    bool topLevel = false;
    {
        Lock lock(State().mutex);
        Window* w = Find(hWnd);
        if (w == nullptr) {
            return FALSE;
        }
        // A call made from a handler during destruction succeeds without doing anything; the outer
        // call finishes the work.
        if (w->destroying) {
            return TRUE;
        }
        // Read now, because the entry is gone once DestroyTree returns.
        topLevel = w->parent == 0;
    }
    DestroyTree(hWnd);
    if (topLevel) {
        kov::DriveWatcher::TopLevelWindowDestroyed();
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    Lock lock(State().mutex);
    return Find(hWnd) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd) {
    Lock lock(State().mutex);
    const Window* w = Find(hWnd);
    return w != nullptr ? ToHandle(w->parent) : nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    Lock lock(State().mutex);
    const Window* w = Find(hWnd);
    return w != nullptr ? static_cast<int>(w->id) : 0;
}

// Every command but SW_HIDE shows the window. The result is the earlier visibility, not success,
// so FALSE also comes back for a hidden window that is now shown.
BOOL ShowWindow(HWND hWnd, int cmdShow) {
    bool wasVisible = false;
    const bool visible = cmdShow != SW_HIDE;
    {
        Lock lock(State().mutex);
        Window* w = Find(hWnd);
        if (w == nullptr) {
            return FALSE;
        }
        wasVisible = w->visible;
        w->visible = visible;
        if (visible) {
            w->style |= WS_VISIBLE;
        } else {
            w->style &= ~WS_VISIBLE;
        }
    }
    // The surface is told only about real changes, and after the lock is released.
    if (wasVisible != visible) {
        Surface().Show(hWnd, visible);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    Lock lock(State().mutex);
    // Walks up the parents: a window counts as visible only if it and all its ancestors are. An
    // unknown handle gives FALSE.
    for (const Window* w = Find(hWnd); w != nullptr; w = Find(ToHandle(w->parent))) {
        if (!w->visible) {
            return FALSE;
        }
        if (w->parent == 0) {
            return TRUE;
        }
    }
    return FALSE;
}

// Changes position, size and visibility; the window to insert after is ignored. With SWP_NOMOVE, a
// rectangle of 10, 20, 110, 70 and a new size of 200 by 50 becomes 10, 20, 210, 70.
BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    RECT rect{};
    bool sized = false;
    {
        Lock lock(State().mutex);
        Window* w = Find(hWnd);
        if (w == nullptr) {
            return FALSE;
        }
        const LONG width =
            (flags & SWP_NOSIZE) != 0 ? w->rect.right - w->rect.left : std::max(cx, 0);
        const LONG height =
            (flags & SWP_NOSIZE) != 0 ? w->rect.bottom - w->rect.top : std::max(cy, 0);
        const LONG left = (flags & SWP_NOMOVE) != 0 ? w->rect.left : x;
        const LONG top = (flags & SWP_NOMOVE) != 0 ? w->rect.top : y;
        sized = width != w->rect.right - w->rect.left || height != w->rect.bottom - w->rect.top;
        w->rect = RECT{left, top, left + width, top + height};
        rect = w->rect;
    }
    Surface().Move(hWnd, rect);
    // WM_SIZE is sent only if the width or height really differs, so a plain move sends none.
    if (sized) {
        SendMessageA(hWnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(rect.right - rect.left),
                                static_cast<WORD>(rect.bottom - rect.top)));
    }
    if ((flags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(hWnd, SW_SHOWNA);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(hWnd, SW_HIDE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
    const BOOL moved = SetWindowPos(hWnd, nullptr, x, y, width, height, SWP_NOZORDER);
    if (moved && repaint) {
        InvalidateRect(hWnd, nullptr, TRUE);
    }
    return moved;
}

BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    // The desktop is answered before the table is searched, here and in GetWindowRect.
    if (kov::detail::Desktop::Is(hWnd) && rect != nullptr) {
        const RECT screen = kov::detail::Desktop::ScreenRect();
        *rect = RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top};
        return TRUE;
    }
    Lock lock(State().mutex);
    const Window* w = Find(hWnd);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
    if (kov::detail::Desktop::Is(hWnd) && rect != nullptr) {
        *rect = kov::detail::Desktop::ScreenRect();
        return TRUE;
    }
    Lock lock(State().mutex);
    const Window* w = Find(hWnd);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = w->rect;
    return TRUE;
}

// The rectangle is ignored and the whole window is invalidated. An erase value of FALSE does not
// cancel a mark set earlier.
BOOL InvalidateRect(HWND hWnd, LPCRECT, BOOL erase) {
    if (!IsWindow(hWnd)) {
        return FALSE;
    }
    if (erase) {
        kov::detail::MarkForErase(hWnd);
    }
    Surface().Invalidate(hWnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        return FALSE;
    }
    // Under the headless backend WM_PAINT is sent at once, so painting is done when this returns.
    // Under another backend nothing is sent from here.
    if (kov::CurrentWindowBackend() == kov::WindowBackend::Headless) {
        SendMessageA(hWnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HWND SetFocus(HWND hWnd) {
    HWND previous = nullptr;
    {
        WindowState& s = State();
        Lock lock(s.mutex);
        if (hWnd != nullptr && Find(hWnd) == nullptr) {
            return nullptr;
        }
        previous = s.focus;
        if (previous == hWnd) {
            return previous;
        }
        // Changed before the messages go out, so GetFocus called from a WM_KILLFOCUS handler
        // already names the new window. A null handle just clears the focus.
        s.focus = hWnd;
    }
    if (previous != nullptr) {
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    if (hWnd != nullptr) {
        Surface().Focus(hWnd);
        SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() {
    Lock lock(State().mutex);
    return State().focus;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int index, LONG_PTR value) {
    Lock lock(State().mutex);
    Window* w = Find(hWnd);
    if (w == nullptr) {
        return 0;
    }
    LONG_PTR previous = 0;
    if (index == GWLP_USERDATA) {
        previous = w->userData;
        w->userData = value;
    } else if (index == GWLP_WNDPROC && value != 0) {
        previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
    }
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND hWnd, int index) {
    Lock lock(State().mutex);
    const Window* w = Find(hWnd);
    if (w == nullptr) {
        return 0;
    }
    if (index == GWLP_USERDATA) {
        return w->userData;
    }
    if (index == GWLP_WNDPROC) {
        return reinterpret_cast<LONG_PTR>(w->proc);
    }
    if (index == GWL_STYLE) {
        return static_cast<LONG_PTR>(w->style);
    }
    if (index == GWLP_ID) {
        return static_cast<LONG_PTR>(w->id);
    }
    return 0;
}

// Queues the message for the thread that owns the window, or for the calling thread if the handle
// is null. It returns without waiting for the message to be handled.
BOOL PostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState& s = State();
    {
        Lock lock(s.mutex);
        std::thread::id thread = std::this_thread::get_id();
        if (hWnd != nullptr) {
            const Window* w = Find(hWnd);
            if (w == nullptr) {
                return FALSE;
            }
            thread = w->thread;
        }
        s.queues[thread].messages.push_back(MSG{hWnd, message, wParam, lParam, 0, {0, 0}});
    }
    s.posted.notify_all();
    Surface().MessagePosted();
    return TRUE;
}

// Calls the procedure directly on the calling thread and bypasses the queue. An unknown or
// destroyed window yields 0.
LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = ProcOf(hWnd);
    return proc != nullptr ? proc(hWnd, message, wParam, lParam) : 0;
}

// Only sets the flag of the calling thread. A second call before WM_QUIT is taken replaces the
// exit code.
void PostQuitMessage(int exitCode) {
    WindowState& s = State();
    {
        Lock lock(s.mutex);
        ThreadQueue& q = s.queues[std::this_thread::get_id()];
        q.quit = true;
        q.exitCode = exitCode;
    }
    s.posted.notify_all();
    Surface().MessagePosted();
}

BOOL GetMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr) {
        return FALSE;
    }
    WindowState& s = State();
    while (!TakeMessage(msg, hWnd, filterMin, filterMax, true)) {
        // True means the backend handled something, so the queue is simply tried again. False
        // means there is no backend loop, and the thread sleeps on the condition instead.
        if (!Surface().WaitForEvent()) {
            Lock lock(s.mutex);
            MSG peek;
            // Looks once more under the lock that the wait releases, so a message posted since the
            // first try is not slept through. The inner lock of TakeMessage is gone by then, so
            // the wait really frees the recursive mutex.
            if (!TakeMessage(&peek, hWnd, filterMin, filterMax, false)) {
                s.posted.wait(lock);
            }
        }
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (msg == nullptr) {
        return FALSE;
    }
    return TakeMessage(msg, hWnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE
                                                                                      : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    // Comes before the check for a null window, because timers without a window carry a null
    // handle and are handled only here.
    if (msg != nullptr && kov::detail::TimerTable::Instance().DispatchToTimerProc(*msg)) {
        return 0;
    }
    if (msg == nullptr || msg->hwnd == nullptr) {
        return 0;
    }
    // The window may have gone while the message waited: then it is dropped.
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc != nullptr ? proc(hWnd, message, wParam, lParam) : 0;
}

BOOL EnumWindows(WNDENUMPROC enumFunc, LPARAM lParam) {
    if (enumFunc == nullptr) {
        return FALSE;
    }
    // The callbacks run on a snapshot and without the lock, since they may create or destroy
    // windows and so change the table.
    std::vector<DWORD> topLevel;
    {
        Lock lock(State().mutex);
        for (const auto& [value, w] : State().windows) {
            if (w.parent == 0) {
                topLevel.push_back(value);
            }
        }
    }
    // Handles grow with each window, so this is the order of creation.
    std::sort(topLevel.begin(), topLevel.end());
    for (DWORD value : topLevel) {
        // A window destroyed by an earlier callback is skipped. A callback that returns FALSE ends
        // the enumeration, and that becomes the result.
        if (IsWindow(ToHandle(value)) && !enumFunc(ToHandle(value), lParam)) {
            return FALSE;
        }
    }
    return TRUE;
}

namespace {

// Visits each child and then its descendants before the next child: with A holding A1, and B
// beside A, the order is A, A1, B. One false from the callback stops all levels.
bool EnumDescendants(HWND parent, WNDENUMPROC enumFunc, LPARAM lParam) {
    std::vector<DWORD> children;
    {
        Lock lock(State().mutex);
        if (const Window* w = Find(parent)) {
            children = w->children;
        }
    }
    for (DWORD value : children) {
        // A window an earlier callback destroyed is skipped.
        if (!IsWindow(ToHandle(value))) {
            continue;
        }
        if (!enumFunc(ToHandle(value), lParam) ||
            !EnumDescendants(ToHandle(value), enumFunc, lParam)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The parent itself is not passed to the callback. A window without children gives TRUE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC enumFunc, LPARAM lParam) {
    if (enumFunc == nullptr || !IsWindow(parent)) {
        return FALSE;
    }
    return EnumDescendants(parent, enumFunc, lParam) ? TRUE : FALSE;
}
