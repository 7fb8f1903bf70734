/*
 * Ties a timer's serial to a repeating GLib source whose ticks end in TimerElapsed. The map owns
 * one reference to the source and the main context takes another on attach, so removal needs both
 * a destroy and an unref. The callback runs without the mutex, so a timer can be stopped from its
 * own tick.
 */
#include "platform/windows/GlibTimerSources.h"

#include "platform/windows/WindowSurface.h"

#include <glib.h>

namespace kov::detail {

namespace {

void DestroySource(GSource* source) {
    g_source_destroy(source);
    g_source_unref(source);
}

} // namespace

GlibTimerSources::~GlibTimerSources() {
    std::lock_guard lock(mutex_);
    for (auto& [serial, source] : sources_) {
        DestroySource(source);
    }
}

void GlibTimerSources::Start(std::uint64_t serial, UINT interval) {
    GSource* source = g_timeout_source_new(interval);
    g_source_set_callback(source, &GlibTimerSources::OnTimeout,
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(serial)), nullptr);
    std::lock_guard lock(mutex_);
    // Without this, the replaced source would go on ticking with no entry left to stop it by.
    if (auto old = sources_.find(serial); old != sources_.end()) {
        DestroySource(old->second);
    }
    sources_[serial] = source;
    g_source_attach(source, nullptr);
}

void GlibTimerSources::Stop(std::uint64_t serial) {
    std::lock_guard lock(mutex_);
    auto it = sources_.find(serial);
    if (it != sources_.end()) {
        DestroySource(it->second);
        sources_.erase(it);
    }
}

int GlibTimerSources::OnTimeout(void* serial) {
    TimerElapsed(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(serial)));
    return G_SOURCE_CONTINUE;
}

} // namespace kov::detail
