// Base of the framework's windows: a window handle bound to an object whose message table
// handles the window's messages, and the controls created inside it.
#pragma once

#include "framework/CCmdTarget.h"
#include "framework/CModuleState.h"
#include "olectl.h"
#include "winpaint.h"
#include "winuser.h"

// Rows for the common window messages; the handlers are members of the class of the table.
// int OnCreate(LPCREATESTRUCTA)
#define ON_WM_CREATE()                                                                             \
    {WM_CREATE, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM lParam) -> LRESULT {                \
         return static_cast<ThisClass*>(target)->OnCreate(                                         \
             reinterpret_cast<LPCREATESTRUCTA>(lParam));                                           \
     }},
// void OnDestroy()
#define ON_WM_DESTROY()                                                                            \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {                      \
         static_cast<ThisClass*>(target)->OnDestroy();                                             \
         return 0;                                                                                 \
     }},
// void OnSize(UINT nType, int cx, int cy)
#define ON_WM_SIZE()                                                                               \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT {           \
         static_cast<ThisClass*>(target)->OnSize(static_cast<UINT>(wParam),                        \
                                                 LOWORD(static_cast<DWORD_PTR>(lParam)),           \
                                                 HIWORD(static_cast<DWORD_PTR>(lParam)));          \
         return 0;                                                                                 \
     }},
// BOOL OnEraseBkgnd(HDC)
#define ON_WM_ERASEBKGND()                                                                         \
    {WM_ERASEBKGND, 0, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM) -> LRESULT {            \
         return static_cast<ThisClass*>(target)->OnEraseBkgnd(reinterpret_cast<HDC>(wParam));      \
     }},
// void OnPaint()
#define ON_WM_PAINT()                                                                              \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {                        \
         static_cast<ThisClass*>(target)->OnPaint();                                               \
         return 0;                                                                                 \
     }},
// void Member() for a WM_COMMAND with that notification code and identifier.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                     \
    {WM_COMMAND, wNotifyCode, id, id, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {          \
         static_cast<ThisClass*>(target)->memberFxn();                                             \
         return 0;                                                                                 \
     }},

// Registers (once) a window class whose windows are handled by the framework, and returns its
// name.
LPCSTR AfxRegisterWndClass(UINT classStyle, HBRUSH background = nullptr);

class CWnd : public CCmdTarget, public IControlEventSink {
    DECLARE_DYNCREATE(CWnd)
    DECLARE_MESSAGE_MAP()

public:
    CWnd() = default;
    // Destroys the window if it still exists.
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object bound to the window, or null for a window without one.
    static CWnd* FromHandle(HWND hWnd);

    // Lets the class adjust the creation record before the window is made.
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID context = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    // Creates the control of that class as this object's window, a child of parent. Its events
    // reach parent's OnControlEvent.
    BOOL CreateControl(REFCLSID clsid, LPCSTR windowName, DWORD style, const RECT& rect,
                       CWnd* parent, UINT id);
    // The control object behind this window (no reference added), or null.
    IUnknown* GetControlUnknown() const { return m_pCtrlUnknown; }
    // Binds an existing window to this object; its messages pass through the message table
    // first and then to the window's own procedure.
    BOOL SubclassWindow(HWND hWnd);

    virtual BOOL DestroyWindow();
    BOOL ShowWindow(int cmdShow);
    BOOL IsWindowVisible() const;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void Invalidate(BOOL erase = TRUE);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Events of the controls this window is the parent of: handed to OnEvent; an exception
    // that it raises ends there, as it would end in a window procedure.
    void OnControlEvent(UINT controlId, DISPID event, const CONTROLEVENTARG* args,
                        UINT count) final;

protected:
    // The message table first, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled now.
    LRESULT Default();
    // Called once the window is gone (after WM_NCDESTROY).
    virtual void PostNcDestroy() {}
    // An event of the child control with that identifier; the default ignores it.
    virtual void OnEvent(UINT controlId, DISPID event, const CONTROLEVENTARG* args, UINT count);

    // Default handlers for the rows above.
    int OnCreate(LPCREATESTRUCTA cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(HDC hdc);
    void OnPaint();

private:
    static LRESULT WndProcThunk(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND hWnd);
    void Detach();
    void ReleaseControl();

    WNDPROC m_pfnSuper = nullptr;
    IUnknown* m_pCtrlUnknown = nullptr;
    // The module state current when the window was bound: made current again for each of its
    // messages and control events, so that a component's window finds the component's
    // resources whoever pumps the queue.
    CModuleState* m_pModuleState = nullptr;

    friend LPCSTR AfxRegisterWndClass(UINT, HBRUSH);
};
