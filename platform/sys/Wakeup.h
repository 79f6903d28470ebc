#pragma once

// Lets one thread end another thread's waiting at once: a sleep on the clock
// and whatever blocking step has registered how to interrupt it (a child
// process being waited for).  Once woken it stays woken until Reset, so a
// wait that starts after the wake-up does not begin at all.  Steps on
// several threads may wait on one wake-up at the same time (the link's
// connect on the communication thread and on a reconnecting one): each sets
// and clears its own interrupt, and a wake-up ends them all.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class Wakeup {
public:
    // Ends the sleep in progress and runs the interrupt set now, if any.
    void Wake();
    void Reset();
    bool Woken() const;

    // Sleeps `ms` on the clock in use unless woken first; false when woken.
    bool SleepMs(std::int64_t ms);

    // While set, Wake runs `interrupt` (on the waking thread).  Returns the
    // id that clears it, or 0, and nothing set, when already woken.
    std::uint64_t SetInterrupt(std::function<void()> interrupt);
    // Clears the interrupt `id` only; returns once a Wake running it has
    // finished.
    void ClearInterrupt(std::uint64_t id);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> m_interrupts;
    std::uint64_t m_lastId = 0;
    bool m_woken = false;
};

} // namespace platform
