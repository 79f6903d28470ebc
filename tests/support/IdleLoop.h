#pragma once

// Lets the calling thread's event loop go idle: runs it until it has waited
// for events twice, so whatever runs when it is about to wait (the idle step)
// has run in between, whatever came before.

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

namespace testsupport {

// False when the loop never waited (bounded by real time against hanging).
inline bool LetTheLoopIdle() {
    QEventLoop loop;
    int waits = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [&] {
                         if (++waits == 2)
                             loop.quit();
                     });
    // Events to wake it, so it waits again.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start(1);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return waits >= 2;
}

} // namespace testsupport
