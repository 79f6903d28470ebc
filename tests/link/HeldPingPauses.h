#pragma once

// The ping thread's pause between two checks, on the test's clock.  Left to
// itself it moves the time on by a second at every tick, and a few ticks
// while the communication thread sits between writing a request and reading
// its answer run the exchange's time limit out: the link is given up with
// the answer in hand.  Held, the pause waits for the time the link's own
// steps and the test move on, so no exchange ends for the ping's sake.
// Let go of (destroyed) before the link's socket and its ping thread end.

#include "link/NetLink.h"
#include "link/Net_Socket.h"
#include "platform/sys/VirtualClock.h"

#include <thread>

namespace linktest {

class HeldPingPauses {
public:
    // Holds the pauses of `net`'s ping thread; nothing for a link without one.
    HeldPingPauses(platform::VirtualClock& clock, INetLink* net) : m_clock(clock) {
        if (auto* socket = dynamic_cast<CNet_Socket*>(net)) {
            m_thread = socket->GetPingThread();
            m_clock.HoldSleepsOf(m_thread);
        }
    }
    ~HeldPingPauses() {
        if (m_thread != std::thread::id())
            m_clock.LetGoOf(m_thread);
    }
    HeldPingPauses(const HeldPingPauses&) = delete;
    HeldPingPauses& operator=(const HeldPingPauses&) = delete;

private:
    platform::VirtualClock& m_clock;
    std::thread::id m_thread;
};

} // namespace linktest
