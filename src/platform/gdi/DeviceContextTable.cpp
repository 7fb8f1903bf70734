#include "platform/gdi/DeviceContextTable.h"

namespace kov {

DeviceContextTable& DeviceContextTable::Instance() {
    static DeviceContextTable table;
    return table;
}

HDC DeviceContextTable::Attach(std::unique_ptr<DeviceContext> dc) {
    if (!dc) {
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    // Handle values are never reused, so a stale handle never reaches a newer context.
    HDC hdc = reinterpret_cast<HDC>(m_nextHandle);
    m_nextHandle += 4;
    m_contexts.emplace(hdc, std::move(dc));
    return hdc;
}

DeviceContext* DeviceContextTable::Find(HDC hdc) {
    std::lock_guard lock(m_mutex);
    auto it = m_contexts.find(hdc);
    return it == m_contexts.end() ? nullptr : it->second.get();
}

bool DeviceContextTable::Delete(HDC hdc) {
    std::unique_ptr<DeviceContext> doomed;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_contexts.find(hdc);
        if (it == m_contexts.end()) {
            return false;
        }
        doomed = std::move(it->second);
        m_contexts.erase(it);
    }
    // Destroyed outside the lock: a printer's destructor may discard a whole document.
    return true;
}

HDC AttachDeviceContext(std::unique_ptr<DeviceContext> dc) {
    return DeviceContextTable::Instance().Attach(std::move(dc));
}

DeviceContext* FindDeviceContext(HDC hdc) {
    return DeviceContextTable::Instance().Find(hdc);
}

} // namespace kov
