/*
 * Connects native windows to CWnd objects and wraps the window calls made on the bound handle.
 * CreateEx binds a new window by leaving the object in a per-thread slot, which WndProcThunk
 * empties at the window's first message; SubclassWindow binds an existing window and keeps its
 * former procedure. For a bound window the thunk finds the object in a map shared by all threads,
 * makes its module state current and calls WindowProc, which tries the message table before the
 * default procedure. WM_NCDESTROY ends the binding.
 */
#include "framework/CWnd.h"
#include "framework/CException.h"
#include "framework/CModuleStateScope.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

// CWnd's own table is empty: unhandled messages go to DefWindowProc.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Guards permanentMap. It is not recursive, so it is held just for the map access and released
// before handlers run, as these may create or destroy windows themselves.
std::mutex mapMutex;
std::unordered_map<HWND, CWnd*> permanentMap;

// The object whose window is being created on this thread: it is bound to the window at the
// window's first message, so that WM_CREATE already reaches its table.
thread_local CWnd* creating = nullptr;

// The messages being handled on this thread, innermost last, for Default().
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A stack, because a handler can send another message before it returns; the outer message is on
// top again once the inner one is done.
thread_local std::vector<CurrentMessage> currentMessages;

} // namespace

LPCSTR AfxRegisterWndClass(UINT classStyle, HBRUSH background) {
    static std::mutex classMutex;
    // The returned name points into this set. A set never moves its elements, so the pointer stays
    // valid while other names are added.
    static std::set<std::string> names;
    char name[64];
    std::snprintf(name, sizeof(name), "AfxWnd:%x:%x", classStyle,
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(background)));
    std::lock_guard lock(classMutex);
    auto it = names.find(name);
    if (it == names.end()) {
        WNDCLASSA wc{};
        wc.style = classStyle;
        wc.lpfnWndProc = &CWnd::WndProcThunk;
        wc.hbrBackground = background;
        wc.lpszClassName = name;
        WNDCLASSA existing;
        // A failed registration is accepted if a class of this name already exists. Otherwise the
        // name is not stored, so a later call tries again.
        if (RegisterClassA(&wc) == 0 && !GetClassInfoA(nullptr, name, &existing)) {
            return nullptr;
        }
        it = names.insert(name).first;
    }
    return it->c_str();
}

CWnd::~CWnd() {
    // DestroyWindow sends WM_NCDESTROY before it returns, and the thunk then clears m_hWnd. By now
    // the derived parts are gone, so virtual calls made for these last messages end in CWnd's own
    // versions.
    if (m_hWnd != nullptr) {
        ::DestroyWindow(m_hWnd);
    }
    // Still set only if the window was not destroyed through the thunk; the map must not keep a
    // pointer to a dead object.
    if (m_hWnd != nullptr) {
        Detach();
    }
    ReleaseControl();
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    std::lock_guard lock(mapMutex);
    auto it = permanentMap.find(hWnd);
    return it != permanentMap.end() ? it->second : nullptr;
}

void CWnd::Attach(HWND hWnd) {
    m_hWnd = hWnd;
    // The state is taken at binding time, so the component's state must be current when its window
    // is created or subclassed.
    m_pModuleState = AfxGetModuleState();
    std::lock_guard lock(mapMutex);
    permanentMap[hWnd] = this;
}

void CWnd::Detach() {
    {
        std::lock_guard lock(mapMutex);
        // The handle is the key, so the entry goes before m_hWnd is cleared. m_pModuleState is
        // kept.
        permanentMap.erase(m_hWnd);
    }
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
}

// Clearing the pointer makes a second call harmless: both WM_NCDESTROY and the destructor come
// through here.
void CWnd::ReleaseControl() {
    if (m_pCtrlUnknown != nullptr) {
        m_pCtrlUnknown->Release();
        m_pCtrlUnknown = nullptr;
    }
}

LRESULT CWnd::WndProcThunk(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandle(hWnd);
    // First message of a window that CreateEx is making. The slot is emptied at once, so that no
    // other unbound window on this thread is taken for this object.
    if (wnd == nullptr && creating != nullptr) {
        wnd = creating;
        creating = nullptr;
        wnd->Attach(hWnd);
    }
    if (wnd == nullptr) {
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    currentMessages.push_back(CurrentMessage{message, wParam, lParam});
    // An exception ends with the message that raised it; a failed WM_CREATE fails the creation.
    LRESULT result = 0;
    try {
        AFX_MANAGE_STATE(wnd->m_pModuleState);
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        e->Delete();
        result = message == WM_CREATE ? -1 : 0;
    } catch (...) {
        result = message == WM_CREATE ? -1 : 0;
    }
    // Reached after an exception too, since both handlers above fall through to here; the stack
    // stays balanced.
    currentMessages.pop_back();
    // Unbinding waits until the message has been handled, because default handling still needs
    // m_hWnd and m_pfnSuper. PostNcDestroy comes last and the object is not touched after it, so
    // an override may delete the object.
    if (message == WM_NCDESTROY) {
        wnd->Detach();
        wnd->ReleaseControl();
        wnd->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_COMMAND carries the identifier in the low word and the notification code in the high
    // word: wParam 0x00010064 gives id 100 and code 1. Other messages search with 0 and 0, as
    // their table rows are written.
    const UINT id = message == WM_COMMAND ? LOWORD(wParam) : 0;
    const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, id, code)) {
        return entry->pfnHandler(this, wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed window falls back to the procedure it had before, which keeps the behaviour of
    // its original class.
    if (m_pfnSuper != nullptr) {
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (currentMessages.empty()) {
        return 0;
    }
    // Copied, not referenced: the default handling may send further messages, and pushing those
    // can move the vector's storage.
    const CurrentMessage m = currentMessages.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = AfxRegisterWndClass(0);
    }
    return cs.lpszClass != nullptr ? TRUE : FALSE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID context) {
    // Turns the edges into a size: left 10 and right 110 give a width of 100. For a child window
    // the menu argument carries the control identifier.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent != nullptr ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    // The record lists its fields in the reverse order of the parameters, with height before width
    // and y before x. PreCreateWindow may change them, so the creation below reads from cs alone.
    CREATESTRUCTA cs{
        param,      nullptr,   idOrMenu, parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    // The slot is put back afterwards even if the creation failed before any message arrived, so
    // it never keeps pointing at this object.
    CWnd* const outer = creating;
    creating = this;
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                  static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    creating = outer;
    // Success needs more than a handle: the thunk must have bound this object to it, which happens
    // only if the window's class uses the thunk.
    return hWnd != nullptr && m_hWnd == hWnd ? TRUE : FALSE;
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCSTR windowName, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id) {
    if (m_hWnd != nullptr || parent == nullptr || parent->m_hWnd == nullptr) {
        return FALSE;
    }
    IUnknown* control = nullptr;
    // The events go to the parent, so it must outlive the control's use of the sink. The cast
    // selects the parent's IControlEventSink base.
    HWND hWnd = ::CreateControlWindow(clsid, windowName, style, rect, parent->m_hWnd, id,
                                      static_cast<IControlEventSink*>(parent), &control);
    if (hWnd == nullptr) {
        return FALSE;
    }
    // The reference received is kept here and given up in ReleaseControl, also when the
    // subclassing below fails.
    m_pCtrlUnknown = control;
    return SubclassWindow(hWnd);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (m_hWnd != nullptr || !::IsWindow(hWnd) || FromHandle(hWnd) != nullptr) {
        return FALSE;
    }
    // Bound before the procedure is swapped, so the thunk finds the object from the first message
    // it receives.
    Attach(hWnd);
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProcThunk)));
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd != nullptr ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CWnd::ShowWindow(int cmdShow) {
    return ::ShowWindow(m_hWnd, cmdShow);
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter != nullptr ? insertAfter->m_hWnd : nullptr, x, y, cx,
                          cy, flags);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::GetClientRect(LPRECT rect) const {
    // On failure the caller gets an empty rectangle instead of uninitialised values.
    if (!::GetClientRect(m_hWnd, rect) && rect != nullptr) {
        *rect = RECT{0, 0, 0, 0};
    }
}

void CWnd::GetWindowRect(LPRECT rect) const {
    if (!::GetWindowRect(m_hWnd, rect) && rect != nullptr) {
        *rect = RECT{0, 0, 0, 0};
    }
}

void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

CWnd* CWnd::SetFocus() {
    // The result is the object of the window that had the focus before, or null if that window has
    // none.
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::OnControlEvent(UINT controlId, DISPID event, const CONTROLEVENTARG* args, UINT count) {
    try {
        // m_pModuleState is null until a window has been bound; the state already current then
        // serves.
        AFX_MANAGE_STATE(m_pModuleState != nullptr ? m_pModuleState : AfxGetModuleState());
        OnEvent(controlId, event, args, count);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

void CWnd::OnEvent(UINT, DISPID, const CONTROLEVENTARG*, UINT) {}

int CWnd::OnCreate(LPCREATESTRUCTA) {
    // The default result is passed on because -1 from WM_CREATE fails the creation.
    return static_cast<int>(Default());
}

void CWnd::OnDestroy() {
    Default();
}

// The unpacked arguments are ignored: Default() uses the original wParam and lParam from the
// message stack.
void CWnd::OnSize(UINT, int, int) {
    Default();
}

BOOL CWnd::OnEraseBkgnd(HDC) {
    return static_cast<BOOL>(Default());
}

// An override that neither paints nor calls this leaves the update region invalid, and WM_PAINT
// keeps coming.
void CWnd::OnPaint() {
    Default();
}
