// The link tests run one after another in one process, each after fresh
// globals.

#include "tests/link/FreshGlobalsBetweenTests.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    linktest::FreshGlobalsBetweenTests::Install();
    return RUN_ALL_TESTS();
}
