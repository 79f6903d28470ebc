/*
 * Keeps one woken flag and a list of interrupt callbacks under one mutex. Wake sets the flag, runs
 * each registered interrupt and then wakes sleepers; Reset clears the flag. SleepMs waits on the
 * clock with the flag as its predicate, and SetInterrupt refuses to register once woken.
 */
#include "platform/sys/Wakeup.h"

#include "platform/sys/Clock.h"

namespace platform {

void Wakeup::Wake() {
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
        // Under the lock: ClearInterrupt waits for it, so what the interrupt
        // touches outlives it.
        for (const auto& entry : m_interrupts)
            entry.second();
    }
    m_changed.notify_all();
}

void Wakeup::Reset() {
    std::lock_guard lock(m_mutex);
    m_woken = false;
}

bool Wakeup::Woken() const {
    std::lock_guard lock(m_mutex);
    return m_woken;
}

bool Wakeup::SleepMs(std::int64_t ms) {
    std::unique_lock lock(m_mutex);
    return !Clock::Current().WaitMs(ms, m_changed, lock, [this] { return m_woken; });
}

std::uint64_t Wakeup::SetInterrupt(std::function<void()> interrupt) {
    std::lock_guard lock(m_mutex);
    if (m_woken)
        return 0;
    // Ids start at 1 and only grow, so 0 stays free to mean that nothing was set.
    m_interrupts.emplace_back(++m_lastId, std::move(interrupt));
    return m_lastId;
}

void Wakeup::ClearInterrupt(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_interrupts, [id](const auto& entry) { return entry.first == id; });
}

} // namespace platform
