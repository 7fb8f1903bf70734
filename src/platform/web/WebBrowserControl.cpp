/*
 * Ties a web control to a window, counts its references and turns container calls into work for a
 * subclass. Create makes the object and its window; ControlWindowProc links the two, passes on
 * size and teardown messages, and finally drops the window's reference. Container methods pass
 * through BeginCall, which records them and may stop them, before they reach hooks such as Load
 * and Reload. Subclasses report back through RaiseBeforeNavigate, BeginDocument and
 * RaiseNavigateComplete. The free functions at the end find a control by its window in a shared
 * map.
 */
#include "platform/web/WebBrowserControl.h"
#include "platform/web/HeadlessBrowserControl.h"
#include "platform/web/WebEnginePlugin.h"
#include "platform/windows/GtkSurface.h"

#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace kov::detail {

namespace {

constexpr char kControlClass[] = "KovWebBrowserControl";

// Filled on WM_CREATE and emptied on WM_NCDESTROY. The map holds plain pointers; the window's own
// reference keeps a control alive while it is listed.
std::map<HWND, WebBrowserControl*>& Controls() {
    static std::map<HWND, WebBrowserControl*> controls;
    return controls;
}

std::function<void(HWND, const std::string&)>& LoadObserver() {
    static std::function<void(HWND, const std::string&)> observer;
    return observer;
}

std::mutex homeMutex;
std::string homePage = "about:blank";
std::string searchPage = "about:blank";

} // namespace

WebBrowserControl* WebBrowserControl::Create(LPCSTR windowName, DWORD style, const RECT& rect,
                                             HWND parent, UINT controlId, IControlEventSink* sink) {
    static const ATOM atom = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &WebBrowserControl::ControlWindowProc;
        wc.lpszClassName = kControlClass;
        return RegisterClassA(&wc);
    }();
    WNDCLASSA existing;
    // Registration is tried once per process. If it failed, a class of that name that exists
    // already will still do.
    if (atom == 0 && !GetClassInfoA(nullptr, kControlClass, &existing)) {
        return nullptr;
    }
    WebBrowserControl* control = nullptr;
    // With a GTK surface the engine is required: when the plugin gives no control, the call fails
    // and does not fall back to the headless one.
    if (CurrentGtkSurface() != nullptr) {
        control = WebEnginePlugin::CreateControl();
        if (control == nullptr) {
            return nullptr;
        }
    } else {
        control = new HeadlessBrowserControl;
    }
    control->m_controlId = controlId;
    control->m_sink = sink;
    control->AddRef(); // the caller's reference
    // The last argument hands the control to WM_CREATE, which runs inside this call and attaches
    // it. That is why the id, the sink and the caller's reference are set up beforehand.
    HWND hWnd = CreateWindowExA(0, kControlClass, windowName, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(controlId)),
                                nullptr, control);
    if (hWnd == nullptr) {
        // Once WM_CREATE has run, the window owns its reference and WindowGone releases it, even
        // when a failed Attach ends the creation. Releasing it here as well would drop it twice.
        if (!control->m_windowSeen) {
            control->Release(); // the window's reference, never taken over
        }
        control->Release();
        return nullptr;
    }
    return control;
}

WebBrowserControl* WebBrowserControl::FromWindow(HWND hWnd) {
    auto it = Controls().find(hWnd);
    return it != Controls().end() ? it->second : nullptr;
}

WebBrowserControl::~WebBrowserControl() {
    if (m_document != nullptr) {
        m_document->Release();
    }
}

LRESULT WebBrowserControl::ControlWindowProc(HWND hWnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* control = static_cast<WebBrowserControl*>(cs->lpCreateParams);
        control->m_windowSeen = true;
        control->m_hWnd = hWnd;
        Controls()[hWnd] = control;
        // Returning -1 makes CreateWindowExA destroy the window and return null, so Create sees
        // the failed Attach as a missing window.
        return SUCCEEDED(control->Attach()) ? 0 : -1;
    }
    WebBrowserControl* control = FromWindow(hWnd);
    // Messages sent before WM_CREATE, such as WM_NCCREATE, find no control yet and need the
    // default handling for creation to go on.
    if (control == nullptr) {
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_SIZE:
        control->Resize(LOWORD(static_cast<DWORD_PTR>(lParam)),
                        HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_DESTROY:
        control->Detach();
        return 0;
    case WM_NCDESTROY:
        // This may delete the control, so nothing touches it afterwards.
        control->WindowGone();
        return 0;
    default:
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

// Clearing the handle makes later calls from a container that still holds the control fail in
// BeginCall, and clearing the sink stops its events. Release comes last because it may delete the
// object.
void WebBrowserControl::WindowGone() {
    Controls().erase(m_hWnd);
    m_hWnd = nullptr;
    m_sink = nullptr;
    Release();
}

HRESULT WebBrowserControl::QueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr) {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IWebBrowserControl)) {
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IWebBrowserControl*>(this);
    AddRef();
    return S_OK;
}

ULONG WebBrowserControl::AddRef() {
    return ++m_refs;
}

ULONG WebBrowserControl::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

// Records the call before any check, so failed calls are listed too. Without a window the result
// is E_FAIL; otherwise m_failure decides, and a success code there lets the caller go on.
HRESULT WebBrowserControl::BeginCall(const std::string& call) {
    m_calls.push_back(call);
    if (m_hWnd == nullptr) {
        return E_FAIL;
    }
    return m_failure;
}

HRESULT WebBrowserControl::GoHome() {
    HRESULT hr = BeginCall("GoHome");
    if (FAILED(hr)) {
        return hr;
    }
    std::lock_guard lock(homeMutex);
    const std::string page = homePage;
    return Load(page, false);
}

HRESULT WebBrowserControl::GoSearch() {
    HRESULT hr = BeginCall("GoSearch");
    if (FAILED(hr)) {
        return hr;
    }
    std::lock_guard lock(homeMutex);
    const std::string page = searchPage;
    return Load(page, false);
}

// The record is made before the arguments are checked, so a null url still leaves "Navigate (null)
// flags=none" when no flags are given. Of the flags, only navNoHistory reaches Load.
HRESULT WebBrowserControl::Navigate(LPCSTR url, const LONG* flags, LPCSTR, const void*, LPCSTR) {
    std::string call = std::string("Navigate ") + (url != nullptr ? url : "(null)");
    call += flags != nullptr ? " flags=" + std::to_string(*flags) : " flags=none";
    HRESULT hr = BeginCall(call);
    if (FAILED(hr)) {
        return hr;
    }
    if (url == nullptr) {
        return E_POINTER;
    }
    // Opening in a new window is not offered: the control has one view.
    if (flags != nullptr && (*flags & navOpenInNewWindow) != 0) {
        return E_INVALIDARG;
    }
    return Load(url, flags != nullptr && (*flags & navNoHistory) != 0);
}

HRESULT WebBrowserControl::Refresh() {
    HRESULT hr = BeginCall("Refresh");
    return FAILED(hr) ? hr : Reload();
}

HRESULT WebBrowserControl::Stop() {
    HRESULT hr = BeginCall("Stop");
    return FAILED(hr) ? hr : StopLoading();
}

// On success the caller owns a reference to the document. Before the first document exists the
// result is S_OK with a null pointer, so callers must check both.
HRESULT WebBrowserControl::get_Document(IUnknown** document) {
    HRESULT hr = BeginCall("Document");
    if (document == nullptr) {
        return E_POINTER;
    }
    *document = nullptr;
    if (FAILED(hr)) {
        return hr;
    }
    if (m_document != nullptr) {
        m_document->AddRef();
        *document = static_cast<IHTMLDocument2*>(m_document);
    }
    return S_OK;
}

// The edge number picks the value to replace: 0 is x, 1 is y, 2 is the width and 3 is the height.
// The name serves only the call record, as in "Width 200".
HRESULT WebBrowserControl::MoveEdge(const char* name, LONG value, int edge) {
    HRESULT hr = BeginCall(std::string(name) + " " + std::to_string(value));
    if (FAILED(hr)) {
        return hr;
    }
    RECT r;
    GetWindowRect(m_hWnd, &r);
    LONG x = r.left;
    LONG y = r.top;
    LONG cx = r.right - r.left;
    LONG cy = r.bottom - r.top;
    (edge == 0 ? x : edge == 1 ? y : edge == 2 ? cx : cy) = value;
    return SetWindowPos(m_hWnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE) ? S_OK
                                                                                      : E_FAIL;
}

HRESULT WebBrowserControl::put_Left(LONG left) {
    return MoveEdge("Left", left, 0);
}

HRESULT WebBrowserControl::put_Top(LONG top) {
    return MoveEdge("Top", top, 1);
}

HRESULT WebBrowserControl::put_Width(LONG width) {
    return MoveEdge("Width", width, 2);
}

HRESULT WebBrowserControl::put_Height(LONG height) {
    return MoveEdge("Height", height, 3);
}

// While a BeforeNavigate handler runs, this gives the page the navigation comes from, even if a
// nested navigation has already changed the current address.
HRESULT WebBrowserControl::get_LocationURL(std::string* url) {
    HRESULT hr = BeginCall("LocationURL");
    if (url == nullptr) {
        return E_POINTER;
    }
    if (FAILED(hr)) {
        return hr;
    }
    *url = m_navigationSource != nullptr ? *m_navigationSource : CurrentAddress();
    return S_OK;
}

// Returns true when the handler cancelled the navigation by setting the last argument; without a
// sink nothing can cancel. The control keeps a pointer to fromPage during the event, so the string
// must outlive the call and not change meanwhile.
bool WebBrowserControl::RaiseBeforeNavigate(const std::string& url, const std::string& fromPage) {
    BOOL cancel = FALSE;
    if (m_sink == nullptr) {
        return false;
    }
    const CONTROLEVENTARG args[] = {
        {CONTROLEVENTARG::Text, url.c_str(), 0, nullptr, nullptr},
        {CONTROLEVENTARG::Long, nullptr, 0, nullptr, nullptr},
        {CONTROLEVENTARG::Text, "", 0, nullptr, nullptr},
        {CONTROLEVENTARG::VariantRef, nullptr, 0, nullptr, nullptr},
        {CONTROLEVENTARG::Text, "", 0, nullptr, nullptr},
        {CONTROLEVENTARG::BoolRef, nullptr, 0, &cancel, nullptr},
    };
    AddRef(); // the handler may destroy the window
    // A handler may navigate again, and the inner event reports its own page.
    const std::string* outerSource = m_navigationSource;
    m_navigationSource = &fromPage;
    m_sink->OnControlEvent(m_controlId, DISPID_BEFORENAVIGATE, args, 6);
    m_navigationSource = outerSource;
    Release();
    // The flag is a local, so it can still be read if the Release above deleted the control.
    return cancel != FALSE;
}

// Counts the load before raising the event, so the handler already sees the new total. The sink
// hears of it first, then the observer.
void WebBrowserControl::RaiseNavigateComplete(const std::string& url) {
    ++m_completedLoads;
    // Saved now because the handler may destroy the window, which clears m_hWnd, and the Release
    // below may then delete the control. The observer still gets the handle the load belonged to.
    const HWND window = m_hWnd;
    if (m_sink != nullptr) {
        const CONTROLEVENTARG args[] = {{CONTROLEVENTARG::Text, url.c_str(), 0, nullptr, nullptr}};
        AddRef();
        m_sink->OnControlEvent(m_controlId, DISPID_NAVIGATECOMPLETE, args, 1);
        Release();
    }
    // A copy: the observer may replace itself.
    if (const auto observer = LoadObserver()) {
        observer(window, url);
    }
}

// The new document's initial reference belongs to the control. It starts without a user-interface
// handler, so the container must install its own again after each load; an old document lives on
// while others hold it.
void WebBrowserControl::BeginDocument() {
    if (m_document != nullptr) {
        m_document->Release();
    }
    m_document = new HtmlDocument;
}

bool WebBrowserControl::MayShowContextMenu(int x, int y) {
    IDocHostUIHandler* handler = m_document != nullptr ? m_document->UIHandler() : nullptr;
    if (handler == nullptr) {
        return true;
    }
    POINT pt{x, y};
    // The handler may install another one during the call, which would release this one; the extra
    // reference keeps it alive until it returns.
    handler->AddRef();
    const HRESULT hr = handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &pt, nullptr, nullptr);
    handler->Release();
    // S_OK means that the container dealt with the menu itself; any other result, failures
    // included, leaves it to the control.
    return hr != S_OK;
}

} // namespace kov::detail

// Returns the window and, through control, a reference that the caller must release. Any failure
// gives a null window, and a null *control wherever control itself is not null.
HWND CreateControlWindow(REFCLSID clsid, LPCSTR windowName, DWORD style, const RECT& rect,
                         HWND parent, UINT controlId, IControlEventSink* sink, IUnknown** control) {
    if (control == nullptr) {
        return nullptr;
    }
    *control = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_WebBrowser_V1)) {
        return nullptr;
    }
    auto* web =
        kov::detail::WebBrowserControl::Create(windowName, style, rect, parent, controlId, sink);
    if (web == nullptr) {
        return nullptr;
    }
    *control = static_cast<IWebBrowserControl*>(web);
    return web->Window();
}

namespace kov {

// Replaces both addresses under one lock, so GoHome and GoSearch cannot read a half-written
// string.
void SetWebHomePages(const std::string& home, const std::string& search) {
    std::lock_guard lock(detail::homeMutex);
    detail::homePage = home;
    detail::searchPage = search;
}

// Like the other lookups below, this accepts a handle that has no control, such as one already
// destroyed, and answers with an empty result.
std::vector<std::string> WebControlCalls(HWND control) {
    auto* web = detail::WebBrowserControl::FromWindow(control);
    return web != nullptr ? web->Calls() : std::vector<std::string>{};
}

void FailWebControlCalls(HWND control, HRESULT result) {
    if (auto* web = detail::WebBrowserControl::FromWindow(control)) {
        web->FailCalls(result);
    }
}

int WebControlCompletedLoads(HWND control) {
    auto* web = detail::WebBrowserControl::FromWindow(control);
    return web != nullptr ? web->CompletedLoads() : 0;
}

std::string WebControlLocation(HWND control) {
    auto* web = detail::WebBrowserControl::FromWindow(control);
    return web != nullptr ? web->ShownAddress() : std::string();
}

// One observer serves the loads of all controls. Setting another replaces it, and an empty
// function ends the reports.
void ObserveWebControlLoads(std::function<void(HWND control, const std::string& url)> observer) {
    detail::LoadObserver() = std::move(observer);
}

void WebControlFollowLink(HWND control, const std::string& url) {
    if (auto* web = detail::WebBrowserControl::FromWindow(control)) {
        web->FollowLink(url);
    }
}

// A handle without a control gives NotRequested, the same answer the headless control gives when
// it has no page.
ContextMenuResult WebControlRightClick(HWND control, int x, int y, int timeoutMs) {
    auto* web = detail::WebBrowserControl::FromWindow(control);
    return web != nullptr ? web->RightClick(x, y, timeoutMs) : ContextMenuResult::NotRequested;
}

void WebControlCrash(HWND control) {
    if (auto* web = detail::WebBrowserControl::FromWindow(control)) {
        web->Crash();
    }
}

} // namespace kov
