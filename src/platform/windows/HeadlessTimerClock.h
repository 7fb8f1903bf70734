// The time of the headless backend's timers: it stands still until a test moves it on, so that
// what a timer does is the same on every run.
#pragma once

#include "windef.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace kov::detail {

class HeadlessTimerClock {
public:
    void Start(std::uint64_t serial, UINT interval);
    void Stop(std::uint64_t serial);
    // Moves the time on; the timers whose interval ran out meanwhile, each once however many
    // intervals passed, in the order they were started. Their next interval counts from the
    // last one that ran out.
    std::vector<std::uint64_t> Advance(std::uint64_t milliseconds);

private:
    struct Entry {
        std::uint64_t interval;
        std::uint64_t nextDue;
    };
    std::mutex mutex_;
    std::uint64_t now_ = 0;
    std::map<std::uint64_t, Entry> timers_; // by serial, which grows with each start
};

} // namespace kov::detail
