#pragma once

// The link's pauses on the test's clock, held until the simulated processor
// has sent every answer it owes a second time.  An answer sent again a few
// milliseconds later then reaches the link while it pauses between two
// frames, as it does in real time, whatever the load of the machine: on the
// bare virtual clock the link would write the next frame at once.

#include "platform/sys/VirtualClock.h"
#include "sim/lib/SimTcpServer.h"

#include <cstdint>

namespace linktest {

class HeldPauses {
public:
    // Holds every sleep and wait of `fromMs` or more.
    HeldPauses(platform::VirtualClock& clock, const sim::SimTcpServer& server, std::int64_t fromMs)
        : m_clock(clock), m_server(server) {
        m_clock.HoldSleepsFrom(fromMs);
    }
    ~HeldPauses() { m_clock.HoldSleepsFrom(0); }
    HeldPauses(const HeldPauses&) = delete;
    HeldPauses& operator=(const HeldPauses&) = delete;

    // For the test's wait loop: the shortest held pause ends once nothing is
    // owed any more.
    void Turn() {
        const std::int64_t held = m_clock.ShortestHeld();
        if (held > 0 && m_server.AgainOwed() == 0)
            m_clock.Advance(held);
    }

private:
    platform::VirtualClock& m_clock;
    const sim::SimTcpServer& m_server;
};

} // namespace linktest
