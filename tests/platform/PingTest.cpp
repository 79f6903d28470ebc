/*
 * Tests PingAddress through the ProcessRunner installed at the time, so a scripted fake can take
 * the ping child's place: it records the arguments, the wait it was given and whether it was
 * killed, and replays a fixed output. PingAddress is expected to answer only when the child ended
 * by its deadline and its output holds ttl= in either case, and to copy that output into the
 * caller's buffer, terminated inside it. SpawnProcessRunner is checked with real sh and sleep
 * children, and a runner that spawns a hanging sleep shows a Wakeup ending a ping at once. The
 * last tests cover waking, resetting and per-caller interrupts of Wakeup.
 */
#include "platform/net/Ping.h"
#include "platform/net/ProcessRunner.h"
#include "platform/net/SpawnProcessRunner.h"
#include "platform/sys/Wakeup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>

using platform::ChildProcess;
using platform::ProcessRunner;

namespace {

// A ping that answers from a script: its output, and whether it ends before
// the deadline.
class FakePingRunner final : public ProcessRunner {
public:
    // What the last Start and its child were given: the arguments, the wait in milliseconds (-1
    // when never waited), and whether Kill ran.
    struct Record {
        std::vector<std::string> argv;
        int waitedMs = -1;
        bool killed = false;
    };

    // Install returns the runner it replaced, which the destructor puts back, so each test leaves
    // the previous runner in place.
    FakePingRunner() { m_previous = Install(this); }
    ~FakePingRunner() override { Install(m_previous); }

    std::string output;
    // ends is what every WaitForExit reports; starts false makes Start record argv and then return
    // null.
    bool ends = true;
    bool starts = true;
    Record record;

    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv) override {
        record.argv = argv;
        if (!starts)
            return nullptr;
        return std::make_unique<Child>(*this);
    }

private:
    class Child final : public ChildProcess {
    public:
        explicit Child(FakePingRunner& runner) : m_runner(runner) {}
        bool WaitForExit(int timeoutMs) override {
            m_runner.record.waitedMs = timeoutMs;
            return m_runner.ends;
        }
        int ReadOutput(char* buffer, int capacity) override {
            // Every call copies from the start of output again, at most capacity bytes.
            const int count = std::min(capacity, static_cast<int>(m_runner.output.size()));
            std::memcpy(buffer, m_runner.output.data(), static_cast<std::size_t>(count));
            return count;
        }
        void Kill() override { m_runner.record.killed = true; }
        // Interrupt does nothing, so a wakeup cannot end this child.
        void Interrupt() override {}

    private:
        FakePingRunner& m_runner;
    };

    ProcessRunner* m_previous = nullptr;
};

} // namespace

TEST(Ping, AnswerIsTtlInTheOutputOfAChildThatEndedInTime) {
    struct Case {
        const char* what;
        std::string output;
        bool ends;
        bool answered;
    };
    const Case cases[] = {
        {"reply", "64 bytes from 192.168.4.1: icmp_seq=1 ttl=255 time=2.1 ms\n", true, true},
        {"upper case", "Reply from 192.168.4.1: bytes=32 time=2ms TTL=255\n", true, true},
        {"no reply", "1 packets transmitted, 0 received, 100% packet loss\n", true, false},
        {"unreachable", "From 192.168.4.7 icmp_seq=1 Destination Host Unreachable\n", true, false},
        {"no output", "", true, false},
        {"killed at the deadline", "64 bytes from 192.168.4.1: icmp_seq=1 ttl=255\n", false, false},
    };
    for (const auto& c : cases) {
        FakePingRunner runner;
        runner.output = c.output;
        runner.ends = c.ends;
        char output[1024];
        std::memset(output, 'x', sizeof output);
        EXPECT_EQ(platform::PingAddress("192.168.4.1", output, sizeof output, 3000), c.answered) << c.what;
        EXPECT_EQ(runner.record.argv,
                  (std::vector<std::string>{"ping", "-c", "1", "-W", "3", "192.168.4.1"}));
        EXPECT_EQ(runner.record.waitedMs, 3000) << c.what;
        EXPECT_EQ(runner.record.killed, !c.ends) << c.what;
        // The 'x' filling shows the copied output is terminated; a killed child leaves the buffer
        // empty.
        EXPECT_EQ(output, c.ends ? c.output : std::string()) << c.what;
    }
}

// The output buffer used to be filled to its last byte and terminated one
// past its end.
TEST(Ping, LongOutputStaysInsideTheBufferAndIsCutBeforeItsLastByte) {
    struct Case {
        std::size_t ttlAt;
        bool answered;
    };
    // "ttl=" ending on the last byte that fits before the terminator, and
    // one byte later, where it no longer fits.
    const Case cases[] = {{1019, true}, {1020, false}};
    for (const auto& c : cases) {
        FakePingRunner runner;
        // With capacity 1024 at most 1023 bytes are kept: ttl= at 1019 ends on byte 1022 and is
        // found, at 1020 its '=' would land on byte 1023, the terminator, and is cut.
        runner.output = std::string(c.ttlAt, '.') + "ttl=" + std::string(2000, '.');
        // Eight guard bytes past the 1024 passed in catch any write beyond the stated capacity.
        char buffer[1024 + 8];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(platform::PingAddress("10.0.0.1", buffer, 1024, 3000), c.answered) << c.ttlAt;
        EXPECT_EQ(buffer[1023], '\0');
        EXPECT_EQ(std::strlen(buffer), 1023u);
        for (std::size_t i = 1024; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    }
}

TEST(Ping, AddressesThatCannotBePingedStartNothing) {
    // Empty, a leading dash that ping would read as an option, and 70 characters are all refused
    // before Start.
    const std::string cases[] = {"", "-f", std::string(70, '1')};
    for (const auto& address : cases) {
        FakePingRunner runner;
        runner.output = "ttl=1";
        // Starts non-empty to show a refusal still empties the buffer.
        char output[64] = "stale";
        EXPECT_FALSE(platform::PingAddress(address, output, sizeof output, 3000)) << address;
        EXPECT_TRUE(runner.record.argv.empty()) << address;
        EXPECT_STREQ(output, "") << address;
    }
}

TEST(Ping, AChildThatCannotStartIsNoAnswer) {
    FakePingRunner runner;
    runner.starts = false;
    char output[64];
    EXPECT_FALSE(platform::PingAddress("10.0.0.1", output, sizeof output, 3000));
    EXPECT_STREQ(output, "");
}

TEST(SpawnProcessRunner, CollectsOutputAndErrorsOfAChildThatEnds) {
    platform::SpawnProcessRunner runner;
    // The expected output shows stderr merged into stdout and the child's LC_ALL set to C.
    auto child = runner.Start({"sh", "-c", "echo TTL=64; echo lost >&2; echo $LC_ALL"});
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->WaitForExit(5000));
    char output[64] = {};
    // One byte is held back so the zeroed buffer stays terminated.
    const int count = child->ReadOutput(output, sizeof output - 1);
    EXPECT_EQ(std::string(output, static_cast<std::size_t>(count)), "TTL=64\nlost\nC\n");
}

TEST(SpawnProcessRunner, AChildRunningAtTheDeadlineCanBeKilled) {
    platform::SpawnProcessRunner runner;
    auto child = runner.Start({"sleep", "30"});
    ASSERT_NE(child, nullptr);
    const auto start = std::chrono::steady_clock::now();
    // A 30 ms wait on a 30 s sleep returns false; after Kill a zero wait already sees the exit.
    EXPECT_FALSE(child->WaitForExit(30));
    child->Kill();
    EXPECT_TRUE(child->WaitForExit(0));
    // The 10 s bound shows Kill ended the sleep rather than waiting it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(SpawnProcessRunner, AMissingProgramDoesNotStart) {
    platform::SpawnProcessRunner runner;
    // An unknown program and an empty argv both give a null child.
    EXPECT_EQ(runner.Start({"kt-no-such-program"}), nullptr);
    EXPECT_EQ(runner.Start({}), nullptr);
}

namespace {

// Every ping is a real child that never answers.
class HangingPingRunner final : public ProcessRunner {
public:
    HangingPingRunner() { m_previous = Install(this); }
    ~HangingPingRunner() override { Install(m_previous); }

    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>&) override {
        // A real 60 s sleep, so only an interrupt or kill ends it early; started is set after the
        // spawn, so the test wakes only once a child exists.
        auto child = platform::SpawnProcessRunner().Start({"sleep", "60"});
        started = true;
        started.notify_all();
        return child;
    }

    std::atomic<bool> started = false;

private:
    ProcessRunner* m_previous = nullptr;
};

} // namespace

// Closing the program wakes the ping thread: the ping's child ends at once
// instead of running into its deadline, and counts as no answer.
TEST(Ping, AWakeupEndsARunningPingAtOnce) {
    HangingPingRunner runner;
    platform::Wakeup wakeup;
    char output[64];
    auto ping = std::async(std::launch::async, [&] {
        return platform::PingAddress("10.0.0.1", output, sizeof output, 60'000, &wakeup);
    });
    // Waits until Start has spawned the child, so the wake falls during the ping.
    runner.started.wait(false);
    wakeup.Wake();
    // 20 s is far below both the 60 s deadline and the sleep.
    ASSERT_EQ(ping.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the ping ran on";
    EXPECT_FALSE(ping.get());

    // Woken before it starts, a ping ends as soon as it started.
    runner.started = false;
    // Nothing reset the wakeup, so it is still woken and this ping ends as well.
    EXPECT_FALSE(platform::PingAddress("10.0.0.1", output, sizeof output, 60'000, &wakeup));
}

TEST(Wakeup, EndsASleepAndEveryLaterOneUntilReset) {
    platform::Wakeup wakeup;
    auto sleep = std::async(std::launch::async, [&] { return wakeup.SleepMs(60'000); });
    wakeup.Wake();
    ASSERT_EQ(sleep.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the sleep ran on";
    EXPECT_FALSE(sleep.get());
    EXPECT_FALSE(wakeup.SleepMs(60'000));
    // While woken, SetInterrupt returns 0 and registers nothing.
    EXPECT_EQ(wakeup.SetInterrupt([] {}), 0u);
    wakeup.Reset();
    // After Reset a 1 ms sleep runs out and returns true.
    EXPECT_TRUE(wakeup.SleepMs(1));
    int interrupts = 0;
    const auto interrupt = wakeup.SetInterrupt([&] { ++interrupts; });
    ASSERT_NE(interrupt, 0u);
    wakeup.Wake();
    // Clearing the id stops later wakes from calling it, so the second Wake leaves the count at 1.
    wakeup.ClearInterrupt(interrupt);
    wakeup.Wake();
    EXPECT_EQ(interrupts, 1);
}

// Two steps waiting on one wake-up at once, as a connect on the communication
// thread and one on a reconnecting thread may: the one that ends first clears
// only its own interrupt, and a wake-up still ends the other.
TEST(Wakeup, EachStepSetsAndClearsItsOwnInterrupt) {
    platform::Wakeup wakeup;
    int first = 0;
    int second = 0;
    const auto a = wakeup.SetInterrupt([&] { ++first; });
    const auto b = wakeup.SetInterrupt([&] { ++second; });
    // Each registration returns a nonzero id.
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Clearing a leaves b registered, so the wake reaches only b.
    wakeup.ClearInterrupt(a);
    wakeup.Wake();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // b is cleared before the counters it captures go out of scope.
    wakeup.ClearInterrupt(b);
}
