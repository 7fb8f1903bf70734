/*
 * Simulates timers on a counter that moves only in Advance, which returns the serials that came
 * due and leaves acting on them to the caller. One mutex guards the counter and the entries.
 */
#include "platform/windows/HeadlessTimerClock.h"

namespace kov::detail {

void HeadlessTimerClock::Start(std::uint64_t serial, UINT interval) {
    std::lock_guard lock(mutex_);
    // An interval of 0 becomes 1, since Advance divides by it.
    const std::uint64_t period = interval > 0 ? interval : 1;
    timers_[serial] = Entry{period, now_ + period};
}

void HeadlessTimerClock::Stop(std::uint64_t serial) {
    std::lock_guard lock(mutex_);
    timers_.erase(serial);
}

std::vector<std::uint64_t> HeadlessTimerClock::Advance(std::uint64_t milliseconds) {
    std::lock_guard lock(mutex_);
    now_ += milliseconds;
    std::vector<std::uint64_t> due;
    for (auto& [serial, entry] : timers_) {
        if (entry.nextDue <= now_) {
            due.push_back(serial);
            // With interval 100, due at 100 and now 350, missed is 2 and the next due time is 400.
            const std::uint64_t missed = (now_ - entry.nextDue) / entry.interval;
            entry.nextDue += (missed + 1) * entry.interval;
        }
    }
    return due;
}

} // namespace kov::detail
