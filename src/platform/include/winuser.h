// Windows and messages: the subset the system uses. Window handles are 32-bit values from a
// handle table; every window belongs to the thread that created it, and each thread has one
// queue of posted messages. Which backend shows the windows (GTK or none) is set in
// kovwindows.h.
#pragma once

#include "windef.h"

using ATOM = WORD;
using LPCREATESTRUCTA = struct CREATESTRUCTA*;
using WNDPROC = LRESULT (*)(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_BORDER = 0x00800000;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// PeekMessage options.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Button notification codes carried in WM_COMMAND.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;

// System metrics.
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

inline LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
inline WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// Window classes. Names are case-insensitive; a second registration of a name fails.
ATOM RegisterClassA(const WNDCLASSA* wndClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wndClass);

// Creation sends WM_CREATE (a result of -1 destroys the window again and gives null), then
// WM_SIZE. A child's hMenu is its control identifier.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// Sends WM_DESTROY to the window and then to its children, WM_NCDESTROY to the children and then
// to the window, and frees the handles. Messages still queued for them are dropped.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
int GetDlgCtrlID(HWND hWnd);

BOOL ShowWindow(HWND hWnd, int cmdShow);
BOOL IsWindowVisible(HWND hWnd);
// Positions are relative to the parent's client area. A change of size sends WM_SIZE.
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND hWnd, LPRECT rect);
// The window's rectangle relative to its parent's client area (there are no screen
// coordinates here).
BOOL GetWindowRect(HWND hWnd, LPRECT rect);
BOOL InvalidateRect(HWND hWnd, LPCRECT rect, BOOL erase);
BOOL UpdateWindow(HWND hWnd);

HWND SetFocus(HWND hWnd);
HWND GetFocus();

int GetSystemMetrics(int index);

// Lower-cases length bytes in place by the rules of the system code page (Windows-1252);
// returns length.
DWORD CharLowerBuffA(LPSTR text, DWORD length);

LONG_PTR SetWindowLongPtrA(HWND hWnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int index);
constexpr int GWLP_USERDATA = -21;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_STYLE = -16; // read only here
constexpr int GWLP_ID = -12;   // read only here

// Messages. PostMessageA queues the message on the queue of the window's thread and returns at
// once; a message whose window is gone when its turn comes is dropped. SendMessageA calls the
// window procedure now.
BOOL PostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Waits for the next message of this thread's queue; FALSE for WM_QUIT.
BOOL GetMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
LRESULT DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

inline BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(hWnd, message, wParam, lParam);
}
inline LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(hWnd, message, wParam, lParam);
}
inline BOOL GetMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax) {
    return GetMessageA(msg, hWnd, filterMin, filterMax);
}
inline BOOL PeekMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    return PeekMessageA(msg, hWnd, filterMin, filterMax, removeMsg);
}
inline LRESULT DispatchMessage(const MSG* msg) {
    return DispatchMessageA(msg);
}
inline LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// ---- String resources, message boxes and the desktop window ----

// Error codes of these calls.
constexpr LONG ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr LONG ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Copies string id of the module's string table (kov/kovstringtable.h; null: the program) into
// the buffer: at most size - 1 characters and a NUL, as Windows-1252 bytes. Returns the count
// copied, 0 when the string is missing (the buffer then holds ""). The form of Windows that
// takes size 0 for a pointer into the resource is not offered. 0 with ERROR_INVALID_PARAMETER
// (null buffer, size below 1), ERROR_MOD_NOT_FOUND (no module), ERROR_RESOURCE_DATA_NOT_FOUND
// (the module has no string table), ERROR_INVALID_DATA (its table breaks the format and is
// not read at all), ERROR_RESOURCE_NAME_NOT_FOUND (no string of that number).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Message boxes. Only the OK button set is offered; the icon, default-button and modality bits
// of the type are accepted and change nothing: every box shows its text and caption, one OK
// button, no icon, and is modal to the application.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr int IDOK = 1;

// Shows the box owned by the window (null or the desktop: no owner) and returns IDOK once it
// is closed, however it was closed. A null text shows as empty, a null caption as "Error".
// GTK: a dialog transient for the owner's top-level window, run in a nested main loop, so
// posted messages, timers and paints of every window are handled while it is up; call it on
// the thread that runs the GLib loop. Headless: recorded (kov/kovwindows.h) and answered at
// once. 0 on failure: ERROR_INVALID_PARAMETER (another button set), ERROR_INVALID_WINDOW_HANDLE
// (an owner that names no window).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The desktop window: a handle that names no window of the table (it is not counted, created
// or destroyed) but answers GetClientRect with (0, 0, width, height) of the screen and
// GetWindowRect with the screen's rectangle. GTK: the monitor of the first top-level window
// (the primary monitor before one is on screen); headless: the rectangle a test sets.
HWND GetDesktopWindow();

// Timers and device changes.
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_DEVICECHANGE = 0x0219; // wParam and lParam: dbt.h

using TIMERPROC = void (*)(HWND hWnd, UINT message, UINT_PTR idEvent, DWORD time);
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// A timer makes WM_TIMER (wParam = the timer's id, lParam = its TIMERPROC or 0) pending in the
// queue of the window's thread (of the calling thread for a timer without a window) every
// elapse milliseconds, clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. WM_TIMER comes only
// when no posted message is waiting, and at most one is pending per timer: ticks missed meanwhile
// are not made up. DispatchMessageA hands a timer's WM_TIMER to its TIMERPROC, when it has one,
// instead of the window procedure. With a window, SetTimer of an id the window already has
// replaces that timer and starts its interval afresh; it returns the id (1 for id 0), or 0 for
// a window that does not exist. Without a window, the id names a timer of the calling thread to
// replace, or is ignored, and the new timer's id is returned. KillTimer stops a timer, a
// pending WM_TIMER included (FALSE for no such timer); destroying a window stops its timers. The
// headless backend's time stands still until kov::AdvanceTimers (kovwindows.h).
UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC timerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR idEvent);

// Calls the function for each top-level window (of every thread), in creation order, until it
// returns FALSE; FALSE when it was stopped so.
using WNDENUMPROC = BOOL (*)(HWND hWnd, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC enumFunc, LPARAM lParam);
// The children of a window and their children, depth first, each parent before its children, in
// the order they were made; FALSE when the callback stopped it or the parent is no window.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC enumFunc, LPARAM lParam);

// ---- Cursors ----
// Only the system's stock cursors. SetCursor shows the cursor over the program's windows (with
// the GTK backend: on every top-level window; headless it is remembered and recorded, see
// kov/kovwindows.h) and returns the one shown before; null shows the default arrow.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32512)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32514)))
// A stock cursor (instance null); null for any other name.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// ---- Resources other than strings (kov/kovresources.h) ----

KOV_DECLARE_HANDLE(HRSRC);
using HGLOBAL = void*;

// A resource name or type given by number: the number in the pointer's low 16 bits.
#define MAKEINTRESOURCEA(id)                                                                       \
    (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(name) ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_DIALOG MAKEINTRESOURCEA(5)

constexpr LONG ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// The resource of that name and type in the module (null: the program); names and types given
// as strings compare without regard to case. Null with ERROR_MOD_NOT_FOUND (no module),
// ERROR_RESOURCE_NAME_NOT_FOUND (none of that name and type, or a name no resource can have).
// The handle stays valid while the module is loaded.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's bytes, for LockResource; they live as long as the module. Null for a null
// resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The first byte of a loaded resource.
LPVOID LockResource(HGLOBAL loaded);
// The resource's size in bytes; 0 for a null resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// A resource needs no freeing: FALSE, as on Windows, which ignores it.
BOOL FreeResource(HGLOBAL loaded);
