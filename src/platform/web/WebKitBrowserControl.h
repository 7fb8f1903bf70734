// The web control on WebKitGTK: one web view inside the control's window. The view's signals
// all receive one context and are connected in one place:
// - decide-policy for navigation actions is BeforeNavigate (cancel: ignore the navigation);
// - load-changed committed starts a new document, finished is NavigateComplete;
// - context-menu asks the document's user-interface handler;
// - web-process-terminated forgets the page, so the next Navigate loads again.
// File addresses go to the engine as Unix file addresses and come back in DOS form, through the
// prefix's drive mapping; other addresses go as UTF-8 and come back in the system code page.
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
    bool OnBeforeNavigate(const std::string& engineUri);
    void OnCommitted();
    void OnFinished();
    bool OnContextMenu(int x, int y);

protected:
    HRESULT Attach() override;
    void Detach() override;
    HRESULT Load(const std::string& url) override;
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
};

} // namespace kov::detail
