#pragma once

// For a test program that runs its tests one after another in one process:
// after each test the layer is as a new process has it (no windows left, no
// key or button held down, no window with the keys or the mouse, nothing
// being composed), so what one test leaves never reaches the next, whatever
// the order they run in.

#include "tests/support/LayerReset.h"

#include <gtest/gtest.h>

namespace testsupport {

class LayerResetBetweenTests final : public ::testing::EmptyTestEventListener {
public:
    // Installs one for the whole run; after InitGoogleTest.
    static void Install() {
        ::testing::UnitTest::GetInstance()->listeners().Append(new LayerResetBetweenTests);
    }

    // After the test's fixture has gone.
    void OnTestEnd(const ::testing::TestInfo&) override { ResetLayer(); }
};

} // namespace testsupport
