/*
 * Keeps a single address and leaves events and documents to the base class, so a load is over
 * before the call returns. An empty address stands for no page: Reload then raises nothing and
 * RightClick reports NotRequested.
 */
#include "platform/web/HeadlessBrowserControl.h"
#include "platform/web/WebAddress.h"

namespace kov::detail {

HRESULT HeadlessBrowserControl::Load(const std::string& url, bool) {
    const std::string address = ContainerAddress(url);
    const std::string fromPage = m_location; // the handler may navigate again
    if (RaiseBeforeNavigate(address, fromPage)) {
        return S_OK;
    }
    // Address and document change before the event, so a NavigateComplete handler already finds
    // the new page.
    m_location = address;
    BeginDocument();
    RaiseNavigateComplete(address);
    return S_OK;
}

HRESULT HeadlessBrowserControl::Reload() {
    if (!m_location.empty()) {
        BeginDocument();
        RaiseNavigateComplete(m_location);
    }
    return S_OK;
}

void HeadlessBrowserControl::FollowLink(const std::string& url) {
    if (Window() != nullptr) {
        Load(url, false);
    }
}

ContextMenuResult HeadlessBrowserControl::RightClick(int x, int y, int) {
    if (Window() == nullptr || m_location.empty()) {
        return ContextMenuResult::NotRequested;
    }
    return MayShowContextMenu(x, y) ? ContextMenuResult::Shown : ContextMenuResult::Suppressed;
}

void HeadlessBrowserControl::Crash() {
    m_location.clear();
}

} // namespace kov::detail
