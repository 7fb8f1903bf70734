#include "framework/CDC.h"
#include "kov/kovprinting.h"
#include "winpaint.h"

#include <map>
#include <memory>
#include <mutex>

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

std::mutex tempMutex;
// Wrappers made by FromHandle. A wrapper is dropped once its context is gone; handle values are
// never reused, so a dropped wrapper is never asked for again.
std::map<HDC, std::unique_ptr<CDC>> tempWrappers;

bool IsLiveContext(HDC hdc) {
    return kov::FindDeviceContext(hdc) != nullptr || ::WindowFromDC(hdc) != nullptr;
}

void DropWrappersOfDeletedContexts() {
    for (auto it = tempWrappers.begin(); it != tempWrappers.end();) {
        it = IsLiveContext(it->first) ? std::next(it) : tempWrappers.erase(it);
    }
}

} // namespace

CDC* CDC::FromHandle(HDC hdc) {
    if (hdc == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(tempMutex);
    DropWrappersOfDeletedContexts();
    if (!IsLiveContext(hdc)) {
        return nullptr;
    }
    std::unique_ptr<CDC>& wrapper = tempWrappers[hdc];
    if (!wrapper) {
        wrapper = std::make_unique<CDC>();
        wrapper->m_hDC = hdc;
    }
    return wrapper.get();
}

BOOL CDC::Attach(HDC hdc) {
    if (m_hDC != nullptr || hdc == nullptr) {
        return FALSE;
    }
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    return hdc;
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    return ::DeleteDC(Detach());
}
