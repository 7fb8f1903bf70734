// The web browser control's common part: reference counting, the control window, the member
// calls and their failures, the documents and the events. A backend loads the pages.
#pragma once

#include "exdisp.h"
#include "kov/kovwebcontrol.h"
#include "platform/web/HtmlDocument.h"

#include <string>
#include <vector>

namespace kov::detail {

class WebBrowserControl : public IWebBrowserControl {
public:
    // Creates the control's window and the backend that fits the window backend. Null on
    // failure.
    static WebBrowserControl* Create(LPCSTR windowName, DWORD style, const RECT& rect, HWND parent,
                                     UINT controlId, IControlEventSink* sink);
    // The control whose window this is, or null.
    static WebBrowserControl* FromWindow(HWND hWnd);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GoHome() override;
    HRESULT GoSearch() override;
    HRESULT Navigate(LPCSTR url, const LONG* flags, LPCSTR targetFrameName, const void* postData,
                     LPCSTR headers) override;
    HRESULT Refresh() override;
    HRESULT Stop() override;
    HRESULT get_Document(IUnknown** document) override;
    HRESULT put_Left(LONG left) override;
    HRESULT put_Top(LONG top) override;
    HRESULT put_Width(LONG width) override;
    HRESULT put_Height(LONG height) override;
    HRESULT get_LocationURL(std::string* url) override;

    HWND Window() const { return m_hWnd; }
    const std::vector<std::string>& Calls() const { return m_calls; }
    void FailCalls(HRESULT result) { m_failure = result; }
    int CompletedLoads() const { return m_completedLoads; }
    // What LocationURL reports, without counting as a member call.
    std::string ShownAddress() {
        return m_navigationSource != nullptr ? *m_navigationSource : CurrentAddress();
    }

    // Test hooks of kovwebcontrol.h.
    virtual void FollowLink(const std::string& url) = 0;
    virtual ContextMenuResult RightClick(int x, int y, int timeoutMs) = 0;
    virtual void Crash() = 0;

protected:
    WebBrowserControl() = default;
    virtual ~WebBrowserControl();

    // Backend work. Addresses in and out are as the container sees them (DOS form for files).
    virtual HRESULT Attach() = 0; // the window exists now
    virtual void Detach() = 0;    // the window is going
    // A visit kept out of history can never be gone back or forward to.
    virtual HRESULT Load(const std::string& url, bool keepOutOfHistory) = 0;
    virtual HRESULT Reload() = 0;
    virtual HRESULT StopLoading() = 0;
    virtual std::string CurrentAddress() = 0;
    virtual void Resize(int width, int height) = 0;

    // For the backends: events to the container.
    // Raises BeforeNavigate; true if the container cancelled the navigation. While it is
    // raised, LocationURL reports fromPage: the page that the navigation comes from.
    bool RaiseBeforeNavigate(const std::string& url, const std::string& fromPage);
    void RaiseNavigateComplete(const std::string& url);
    // A new page was committed: its document replaces the previous one (and its handler).
    void BeginDocument();
    // Asks the current document's handler; true when the control may show its own menu.
    bool MayShowContextMenu(int x, int y);

private:
    static LRESULT ControlWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // E_FAIL without a window, the injected failure if any; records the call.
    HRESULT BeginCall(const std::string& call);
    HRESULT MoveEdge(const char* name, LONG value, int edge);
    void WindowGone();

    ULONG m_refs = 1; // the window's reference
    HWND m_hWnd = nullptr;
    UINT m_controlId = 0;
    IControlEventSink* m_sink = nullptr;
    HtmlDocument* m_document = nullptr;
    HRESULT m_failure = S_OK;
    const std::string* m_navigationSource = nullptr; // while BeforeNavigate is raised
    int m_completedLoads = 0;
    bool m_windowSeen = false; // WM_CREATE reached: the window owns its reference
    std::vector<std::string> m_calls;
};

} // namespace kov::detail
