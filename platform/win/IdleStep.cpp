/*
 * Counts the window messages in hand on each thread, and hooks the thread's dispatcher once so
 * that its temporary device-context wrappers are freed just before it blocks with none in hand.
 */
#include "platform/win/IdleStep.h"

#include "platform/gdi/Dc.h"

#include <QAbstractEventDispatcher>
#include <QPointer>

namespace platform::win {

namespace {
thread_local int t_messagesInHand = 0;
} // namespace

void RunIdleStepInEventLoop() {
    thread_local QPointer<QAbstractEventDispatcher> hooked;
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    // The remembered QPointer stops repeat calls from connecting twice, and it goes null if the
    // dispatcher dies, so a new one gets hooked.
    if (!loop || hooked == loop)
        return;
    hooked = loop;
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, loop, [] {
        // Nonzero means a handler, or a modal loop inside one, may still hold a wrapper.
        if (t_messagesInHand == 0)
            CDC::DeleteTempMap();
    });
}

HandlingMessage::HandlingMessage() {
    ++t_messagesInHand;
}

HandlingMessage::~HandlingMessage() {
    --t_messagesInHand;
}

} // namespace platform::win
