#pragma once

// The link's pauses on the test's clock, held until the simulated processor
// has sent every answer it owes a second time.  An answer sent again a few
// milliseconds later then reaches the link while it pauses between two
// frames, as it does in real time, whatever the load of the machine: on the
// bare virtual clock the link would write the next frame at once.

#include "platform/sys/VirtualClock.h"
#include "sim/lib/SimFault.h"
#include "sim/lib/SimProcessor.h"
#include "sim/lib/SimTcpServer.h"

#include <cstdint>
#include <functional>

namespace linktest {

// The answer to the `doubled`th request that `matches` comes a second time
// 5 ms later in a send of its own, and the `lost`th never reaches the
// processor (both counted from 1).
inline void DoubleThenLose(sim::SimProcessor& processor, std::function<bool(const sim::SimFrame&)> matches,
                           int doubled, int lost) {
    sim::SimFault again{sim::SimFaultKind::Again, 5};
    again.matches = matches;
    again.skip = doubled - 1;
    sim::SimFault swallow{sim::SimFaultKind::Swallow};
    swallow.matches = std::move(matches);
    swallow.skip = lost - 1;
    processor.InjectFault(again);
    processor.InjectFault(swallow);
}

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
