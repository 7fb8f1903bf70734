#include "platform/web/HeadlessBrowserControl.h"
#include "platform/web/WebAddress.h"

namespace kov::detail {

HRESULT HeadlessBrowserControl::Load(const std::string& url) {
    const std::string address = ContainerAddress(url);
    if (RaiseBeforeNavigate(address)) {
        return S_OK;
    }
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
        Load(url);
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
