/*
 * Keeps a mutex-guarded list of callbacks that forget cached state, and runs them when the
 * platform state is reset.
 */
#include "platform/core/PlatformState.h"

#include "kov/kovplatform.h"

#include <mutex>
#include <vector>

namespace kov {

namespace {

std::mutex& HooksMutex() {
    static std::mutex m;
    return m;
}

std::vector<PlatformState::ResetHook>& Hooks() {
    static std::vector<PlatformState::ResetHook> hooks;
    return hooks;
}

} // namespace

void PlatformState::AddResetHook(ResetHook hook) {
    std::lock_guard lock(HooksMutex());
    Hooks().push_back(hook);
}

void PlatformState::Reset() {
    // The hooks run from a copy after the lock is released, so one may register another without
    // deadlock.
    std::vector<ResetHook> hooks;
    {
        std::lock_guard lock(HooksMutex());
        hooks = Hooks();
    }
    for (ResetHook hook : hooks) {
        hook();
    }
}

void ResetPlatformState() {
    PlatformState::Reset();
}

} // namespace kov
