#pragma once

// Which run of the link a notice of the link's threads belongs to.  The reply
// parser and the communication thread post their notices to the view, which
// handles them later on the GUI thread; by then the link may have stopped and
// another may run (the firmware update's, a reconnect), or a firmware load may
// have cleared the status list a notice points at.  Handled then, the notice
// would put what the old link or the cleared list says into the model of the
// new one.  So each notice carries the generation it was posted in, above the
// bits of its wParam, and the view drops one whose generation has ended.

#include "platform/sys/WinTypes.h"

#include <atomic>

class CLinkGeneration {
public:
    // `value` with the current generation above it.
    WPARAM Tag(WPARAM value) const { return (value & kValueMask) | (WPARAM(Current()) << kValueBits); }
    bool IsCurrent(WPARAM tagged) const { return ((tagged >> kValueBits) & kGenerationMask) == Current(); }
    // The wParam as it was before it was tagged.
    static WPARAM Value(WPARAM tagged) { return tagged & kValueMask; }
    // Every notice posted until now is stale.
    void End() { m_current.fetch_add(1); }

private:
    // The notices' own values are a preset or 0; both parts fit a 32-bit
    // wParam.  A notice would have to wait through 65536 stops of the link
    // to be taken for a current one.
    static constexpr int kValueBits = 16;
    static constexpr WPARAM kValueMask = (WPARAM(1) << kValueBits) - 1;
    static constexpr unsigned kGenerationMask = 0xFFFF;

    unsigned Current() const { return m_current.load() & kGenerationMask; }

    std::atomic<unsigned> m_current{0};
};
