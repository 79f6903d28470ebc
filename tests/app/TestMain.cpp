// Window tests need an application object; the offscreen platform needs no display.

#include "platform/sys/MessageQueue.h"
#include "tests/link/FreshGlobalsBetweenTests.h"
#include "tests/support/LayerResetBetweenTests.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::AttachQueueToEventLoop();
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::LayerResetBetweenTests::Install();
    // The program runs in the test process: what a test set by hand (a
    // pending write, a lock) must not reach the next one.
    linktest::FreshGlobalsBetweenTests::Install();
    return RUN_ALL_TESTS();
}
