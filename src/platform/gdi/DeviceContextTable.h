// The process's table of device contexts: handle values for HDC and the objects behind them.
#pragma once

#include "platform/gdi/DeviceContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kov {

class DeviceContextTable {
public:
    static DeviceContextTable& Instance();

    HDC Attach(std::unique_ptr<DeviceContext> dc);
    DeviceContext* Find(HDC hdc);
    // Destroys the context; false for an unknown handle.
    bool Delete(HDC hdc);

private:
    DeviceContextTable() = default;

    std::mutex m_mutex;
    std::uintptr_t m_nextHandle = 0x10;
    std::map<HDC, std::unique_ptr<DeviceContext>> m_contexts;
};

} // namespace kov
