// Process-wide state of the platform layer that depends on the prefix. Each part that caches
// something about the prefix registers a hook that forgets it.
#pragma once

namespace kov {

class PlatformState {
public:
    using ResetHook = void (*)();

    // Registered hooks run, in registration order, on every Reset().
    static void AddResetHook(ResetHook hook);
    static void Reset();
};

// Registers a hook at load time: `const kov::ResetHookRegistration reg{&ForgetCache};`
struct ResetHookRegistration {
    explicit ResetHookRegistration(PlatformState::ResetHook hook) {
        PlatformState::AddResetHook(hook);
    }
};

} // namespace kov
