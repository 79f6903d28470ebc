#pragma once

// The idle step of a thread's event loop.  When the loop is about to wait for
// events and the thread is inside no window message, the wrappers that
// CDC::FromHandle handed out on the thread are freed.  A modal loop runs
// inside the message that opened it, so a handler may use such a wrapper
// until it returns, whatever it runs meanwhile.

namespace platform::win {

// From now on the calling thread's event loop runs the idle step (once,
// however often this is called).
void RunIdleStepInEventLoop();

// A window message being handled on the calling thread, while it lives.
class HandlingMessage final {
public:
    HandlingMessage();
    ~HandlingMessage();
    HandlingMessage(const HandlingMessage&) = delete;
    HandlingMessage& operator=(const HandlingMessage&) = delete;
};

} // namespace platform::win
