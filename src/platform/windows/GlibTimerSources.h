// The GTK backend's timers: one GLib timeout source on the default main context per timer, so
// they run in real time wherever the GLib loop runs.
#pragma once

#include "windef.h"

#include <cstdint>
#include <map>
#include <mutex>

using GSource = struct _GSource;

namespace kov::detail {

class GlibTimerSources {
public:
    GlibTimerSources() = default;
    ~GlibTimerSources();
    GlibTimerSources(const GlibTimerSources&) = delete;
    GlibTimerSources& operator=(const GlibTimerSources&) = delete;

    void Start(std::uint64_t serial, UINT interval);
    void Stop(std::uint64_t serial);

private:
    static int OnTimeout(void* serial);

    std::mutex mutex_; // timers may be set from any thread
    std::map<std::uint64_t, GSource*> sources_;
};

} // namespace kov::detail
