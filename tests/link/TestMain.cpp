// The link tests run one after another in one process: after each, the
// model's and the link's globals are as a new process has them, so what one
// test leaves (a lock, a pending write, the link marked online) never
// reaches the next, whatever the order they run in.

#include "tests/link/ViewLinkFixture.h"

#include <gtest/gtest.h>

namespace {

class FreshGlobalsBetweenTests final : public ::testing::EmptyTestEventListener {
public:
    // After the test's fixture has gone, with any thread it started.
    void OnTestEnd(const ::testing::TestInfo&) override { linktest::ResetLinkGlobals(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobalsBetweenTests);
    return RUN_ALL_TESTS();
}
