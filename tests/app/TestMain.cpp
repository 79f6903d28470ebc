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
    // The program runs in the test process: a pending write a test left
    // would go out at the next test's first idle step.
    linktest::FreshGlobalsBetweenTests::Install();
    return RUN_ALL_TESTS();
}
