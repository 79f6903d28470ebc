#pragma once

// For a test program whose tests run one after another in one process:
// after each, the model's and the link's globals are as a new process has
// them, so what one test leaves (a lock, a pending write, the link marked
// online) never reaches the next, whatever the order they run in.

#include "tests/link/ViewLinkFixture.h"

#include <gtest/gtest.h>

namespace linktest {

class FreshGlobalsBetweenTests final : public ::testing::EmptyTestEventListener {
public:
    // Installs one for the whole run; after InitGoogleTest.
    static void Install() {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobalsBetweenTests);
    }

    // After the test's fixture has gone, with any thread it started.
    void OnTestEnd(const ::testing::TestInfo&) override { ResetLinkGlobals(); }
};

} // namespace linktest
