// The web control on WebKitGTK, built into the engine plugin libkovwebkit.so (WebEnginePlugin.h)
// rather than libkovplatform.so: one web view inside the control's window. The view's signals
// all receive one context and are connected in one place:
// - decide-policy for navigation actions is BeforeNavigate (cancel: ignore the navigation); a
//   step back or forward to a visit kept out of history is ignored without it;
// - decide-policy for the response of a frame notes a frame that came from the network;
// - load-changed committed starts a new document, finished is NavigateComplete;
// - context-menu asks the document's user-interface handler;
// - web-process-terminated forgets the page, so the next Navigate loads again.
// File addresses go to the engine as Unix file addresses and come back in DOS form, through the
// prefix's drive mapping; other addresses go as UTF-8 and come back in the system code page,
// with what the engine percent-encoded turned back (DecodeEngineEscapes).
//
// The page that a navigation comes from (LocationURL while BeforeNavigate is raised) is:
// - for a server's redirect, the address the server redirected to: only a server on the
//   network redirects, and the engine does not say which of the page's loads it answered;
// - else, once a frame of the page came from the network (http or https), that frame: the
//   engine does not say which frame a navigation comes from;
// - else the page committed last. Not the view's address, which is already the next page's
//   while that loads, with the old page still shown and running.
//
// WebKit cannot take a visit out of its back-forward list: the visit that a Navigate kept out
// of history is marked on its item when it is committed, and a step back or forward is ignored
// when it would go to a marked item.
#pragma once

#include "platform/web/WebBrowserControl.h"

#include <optional>

using WebKitWebView = struct _WebKitWebView;

namespace kov::detail {

class WebKitBrowserControl : public WebBrowserControl {
public:
    WebKitBrowserControl() = default;

    void FollowLink(const std::string& url) override;
    ContextMenuResult RightClick(int x, int y, int timeoutMs) override;
    void Crash() override;

    // What the signal handlers share with the control.
    struct ViewContext {
        WebKitBrowserControl* control = nullptr;
        WebKitWebView* view = nullptr;
        bool processGone = false;
        bool menuRequested = false;
        ContextMenuResult menuResult = ContextMenuResult::NotRequested;
    };

    // For the signal handlers.
    bool OnBeforeNavigate(const std::string& engineUri, bool redirect);
    // Whether the back-forward list was moved to a visit kept out of history: during the
    // decision on a step back or forward, its current item is the one being gone to.
    bool GoesToVisitKeptOutOfHistory();
    void OnFrameResponse(const std::string& engineUri);
    void OnCommitted();
    void OnFinished();
    bool OnContextMenu(int x, int y);

protected:
    HRESULT Attach() override;
    void Detach() override;
    HRESULT Load(const std::string& url, bool keepOutOfHistory) override;
    HRESULT Reload() override;
    HRESULT StopLoading() override;
    std::string CurrentAddress() override;
    void Resize(int width, int height) override;

private:
    void ConnectSignals();
    // The engine's address for a container address (DOS paths and DOS file addresses become
    // Unix file addresses); nullopt for a file on no mapped drive.
    static std::optional<std::string> EngineAddress(const std::string& url);
    // The container's address for an engine address (Unix files in DOS form).
    static std::string ContainerAddressOf(const std::string& engineUri);

    ViewContext m_context;
    std::string m_pageAddress;  // the page committed last, as the container sees it
    std::string m_networkFrame; // a frame of that page that came from the network, or empty
    // The engine's address of the load to keep out of history until it is committed, or empty.
    std::string m_keptOutOfHistory;
};

} // namespace kov::detail
