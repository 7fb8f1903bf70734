// The web control without a web engine: a page is only its address. Every navigation raises
// BeforeNavigate, coming from the page shown, and, unless cancelled, finishes at once with a
// new document and NavigateComplete. There is no history to go back in.
#pragma once

#include "platform/web/WebBrowserControl.h"

namespace kov::detail {

class HeadlessBrowserControl : public WebBrowserControl {
public:
    HeadlessBrowserControl() = default;

    void FollowLink(const std::string& url) override;
    ContextMenuResult RightClick(int x, int y, int timeoutMs) override;
    void Crash() override;

protected:
    HRESULT Attach() override { return S_OK; }
    void Detach() override {}
    HRESULT Load(const std::string& url, bool keepOutOfHistory) override;
    HRESULT Reload() override;
    HRESULT StopLoading() override { return S_OK; }
    std::string CurrentAddress() override { return m_location; }
    void Resize(int, int) override {}

private:
    std::string m_location;
};

} // namespace kov::detail
