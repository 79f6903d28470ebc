/*
 * Tests the platform message layer and its virtual clock: messages posted or sent to a
 * MessageWindow, the pre-translate hook, sends between threads, and timers driven by
 * VirtualClock::Advance. Each test makes its own window, posts or sends with the Win32-style
 * calls, then drains with TakeMessages and compares message numbers and parameters. Threaded tests
 * pass handles between threads through promises, and a blocked sender is released either by
 * WaitHandlingSentMessages on the target thread or by that thread ending. Time moves only when a
 * test advances the clock, so the tick times it checks are exact.
 */
#include "platform/sys/MessageQueue.h"
#include "platform/sys/MessageWindow.h"
#include "platform/sys/UserMessages.h"
#include "platform/sys/VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using platform::MessageWindow;

// Reduces drained messages to their numbers in arrival order, so a whole sequence compares in one
// EXPECT_EQ.
std::vector<UINT> Numbers(const std::vector<MessageWindow::Message>& messages) {
    std::vector<UINT> out;
    for (const auto& m : messages)
        out.push_back(m.message);
    return out;
}

TEST(MessageQueue, PostedMessagesArriveInOrderAndOnlyWhenPumped) {
    MessageWindow window;
    ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), UM_LINK_LOST, 0, 2));
    ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), UM_STATUS_RECEIVED, 0, 16));
    // Nothing posted above has been handled yet; TakeMessages pumps the queue and returns what
    // arrived.
    auto got = window.TakeMessages();
    ASSERT_EQ(Numbers(got), (std::vector<UINT>{UM_LINK_LOST, UM_STATUS_RECEIVED}));
    EXPECT_EQ(got[0].lParam, 2);
    EXPECT_EQ(got[1].lParam, 16);
    // A second drain is empty, so each message is handed out once.
    EXPECT_TRUE(window.TakeMessages().empty());
}

TEST(MessageQueue, MessagesToAWindowThatIsGoneAreDropped) {
    HWND gone;
    {
        MessageWindow window;
        gone = window.GetSafeHwnd();
        PostMessage(gone, UM_VERSION_INFO, 0, 0); // still queued when the window goes
        EXPECT_TRUE(IsWindow(gone));
    }
    MessageWindow next; // a new window never gets the old handle
    EXPECT_NE(next.GetSafeHwnd(), gone);
    EXPECT_FALSE(IsWindow(gone));
    // Both calls to the dead handle fail: PostMessage returns false and SendMessage returns 0.
    EXPECT_FALSE(PostMessage(gone, UM_VERSION_INFO, 0, 0));
    EXPECT_EQ(SendMessage(gone, UM_VERSION_INFO, 0, 0), 0);
    // The message still queued for the old window never reaches the new one.
    EXPECT_TRUE(next.TakeMessages().empty());
}

// Set by the pre-translate hook, which captures nothing and so can only reach file-scope state.
bool s_hookSawPosted = false;
bool s_hookSawSent = false;

TEST(MessageQueue, OnlyQueuedMessagesPassThePreTranslateHook) {
    MessageWindow window;
    // The handler doubles wParam, so the sent result proves it ran: 21 answers 42.
    window.SetHandler([](const MessageWindow::Message& m) { return LRESULT(m.wParam * 2); });
    platform::SetPreTranslateHook([](MSG& msg) {
        (msg.message == UM_PING_STOP ? s_hookSawPosted : s_hookSawSent) = true;
        return msg.wParam == 99; // swallow
    });
    EXPECT_EQ(SendMessage(window.GetSafeHwnd(), UM_AUTO_CONNECT, 21, 0), 42); // same thread: called at once
    PostMessage(window.GetSafeHwnd(), UM_PING_STOP, 1, 0);
    // wParam 99 is swallowed by the hook, so only the post with wParam 1 is delivered.
    PostMessage(window.GetSafeHwnd(), UM_PING_STOP, 99, 0);
    auto got = window.TakeMessages();
    // Cleared right after the drain so the hook does not reach later tests.
    platform::SetPreTranslateHook(nullptr);
    EXPECT_TRUE(s_hookSawPosted);
    // A same-thread send skips the hook, so only the posted flag is set.
    EXPECT_FALSE(s_hookSawSent);
    ASSERT_EQ(got.size(), 2u); // the sent one and the first post; the hook kept the second
    EXPECT_EQ(got[1].wParam, 1u);
}

TEST(MessageQueueThreaded, PostFromAnotherThreadArrives) {
    MessageWindow window;
    const HWND hwnd = window.GetSafeHwnd();
    // The worker is joined before the drain, so all 100 posts are queued, and lParam shows they
    // come out in post order.
    std::thread worker([hwnd] {
        for (int i = 0; i < 100; ++i)
            PostMessage(hwnd, UM_STATUS_RECEIVED, 0, i);
    });
    worker.join();
    auto got = window.TakeMessages();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(got[i].lParam, i);
}

TEST(MessageQueueThreaded, SendFromAnotherThreadWaitsForTheHandler) {
    MessageWindow window;
    std::atomic<bool> handled{false};
    window.SetHandler([&](const MessageWindow::Message& m) {
        handled = true;
        return LRESULT(m.lParam + 1);
    });
    const HWND hwnd = window.GetSafeHwnd();
    std::atomic<bool> senderDone{false};
    LRESULT answer = 0;
    std::thread worker([&] {
        // Blocks until the window's thread runs the handler, which returns lParam + 1: 41 answers
        // 42.
        answer = SendMessage(hwnd, UM_ROUTING_RECEIVED, 0, 41);
        // The handler ran before SendMessage returned.
        EXPECT_TRUE(handled.load());
        senderDone = true;
    });
    // The GUI thread waits for the worker while handling what it sends.
    EXPECT_TRUE(platform::WaitHandlingSentMessages([&] { return senderDone.load(); }, 10'000));
    worker.join();
    EXPECT_EQ(answer, 42);
}

TEST(MessageQueueThreaded, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    MessageWindow here;
    here.SetHandler([](const MessageWindow::Message&) { return LRESULT(7); });
    std::promise<HWND> thereHandle;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        MessageWindow there;
        // Answers by sending back to the main thread, which is itself waiting in SendMessage.
        there.SetHandler([&](const MessageWindow::Message&) {
            return SendMessage(here.GetSafeHwnd(), WM_NULL, 0, 0) + 1;
        });
        thereHandle.set_value(there.GetSafeHwnd());
        // Keeps handling sends to there until the main thread sets stop once its own send has
        // returned.
        platform::WaitHandlingSentMessages([&] { return stop.load(); }, 10'000);
    });
    // Blocks until the worker's window exists.
    const HWND there = thereHandle.get_future().get();
    // here answers 7 and there adds 1, so 8 shows the nested send back to the waiting main thread
    // was handled while it waited.
    EXPECT_EQ(SendMessage(there, UM_ROUTING_RECEIVED, 0, 0), 8);
    stop = true;
    worker.join();
}

TEST(MessageQueueThreaded, ASenderIsReleasedWhenTheTargetThreadEnds) {
    std::promise<HWND> handle;
    std::promise<void> release;
    std::thread owner([&] {
        MessageWindow window;
        handle.set_value(window.GetSafeHwnd());
        release.get_future().wait(); // never handles the call
    });
    const HWND hwnd = handle.get_future().get();
    // The send runs on its own thread because it blocks; no handler ever runs, so only the owner
    // thread ending can release it.
    auto answer =
        std::async(std::launch::async, [hwnd] { return SendMessage(hwnd, UM_ROUTING_RECEIVED, 0, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
    owner.join();
    // A send whose target thread ended without handling it returns 0.
    EXPECT_EQ(answer.get(), 0);
}

TEST(VirtualClockTimers, AdvanceFiresDueTicksInTimeOrder) {
    platform::VirtualClock clock;
    const auto start = clock.NowMs();
    std::vector<std::pair<char, std::int64_t>> fired;
    // a ticks every 50 ms and b every 120 ms; advancing 149 fires a at 50 and 100 and b at 120, in
    // time order.
    const auto a = clock.StartTimer(50, [&] { fired.push_back({'a', clock.NowMs() - start}); });
    clock.StartTimer(120, [&] { fired.push_back({'b', clock.NowMs() - start}); });
    clock.Advance(149);
    EXPECT_EQ(fired, (std::vector<std::pair<char, std::int64_t>>{{'a', 50}, {'a', 100}, {'b', 120}}));
    EXPECT_EQ(clock.NowMs() - start, 149);
    // With a stopped, the next 200 ms (149 to 349) hold only b's second tick, at 240.
    clock.StopTimer(a);
    fired.clear();
    clock.Advance(200);
    EXPECT_EQ(fired, (std::vector<std::pair<char, std::int64_t>>{{'b', 240}}));
}

TEST(VirtualClockTimers, WindowTimerTicksAsWmTimerUntilKilled) {
    platform::VirtualClock clock;
    MessageWindow window;
    const HWND hwnd = window.GetSafeHwnd();
    std::vector<std::int64_t> ticks;
    window.SetHandler([&](const MessageWindow::Message& m) {
        if (m.message == WM_TIMER && m.wParam == 5)
            ticks.push_back(clock.NowMs());
        return LRESULT(0);
    });
    // SetTimer returns the id it was given.
    EXPECT_EQ(SetTimer(hwnd, 5, 50), 5u);
    const auto start = clock.NowMs();
    clock.Advance(120); // delivered at once on the owner thread
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{start + 50, start + 100}));
    EXPECT_TRUE(KillTimer(hwnd, 5));
    // The second kill finds no timer and returns false.
    EXPECT_FALSE(KillTimer(hwnd, 5));
    clock.Advance(500);
    EXPECT_EQ(ticks.size(), 2u);
    SetTimer(hwnd, 6, 10);
    // Only timer 6 is counted, so the killed timer 5 has left the clock.
    EXPECT_EQ(clock.TimerCount(), 1u);
}

TEST(VirtualClockTimersThreaded, TicksFromAnotherThreadArePostedOnceAndDroppedWhenKilled) {
    platform::VirtualClock clock;
    MessageWindow window;
    const HWND hwnd = window.GetSafeHwnd();
    SetTimer(hwnd, 3, 10);
    std::thread([&] { clock.Advance(100); }).join(); // ten ticks while the owner is busy
    // The ten due ticks from the other thread collapse into one queued WM_TIMER.
    EXPECT_EQ(Numbers(window.TakeMessages()), std::vector<UINT>{WM_TIMER});
    std::thread([&] { clock.Advance(10); }).join();
    // Killing the timer also drops the WM_TIMER the second advance had queued.
    KillTimer(hwnd, 3);
    EXPECT_TRUE(window.TakeMessages().empty());
}

// Counted by the thread timer's captureless procedure, so it lives at file scope.
std::atomic<int> s_threadTicks{0};

TEST(MessageQueueThreaded, AWorkerLoopRunsThreadTimersAndEndsOnQuit) {
    platform::VirtualClock clock;
    std::promise<DWORD> id;
    std::atomic<int> exitCode{-1};
    std::thread worker([&] {
        // A null window makes a thread timer whose ticks the worker's loop runs; the second tick
        // ends the loop with exit code 3.
        const UINT_PTR timer = SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR, DWORD) {
            if (++s_threadTicks == 2)
                PostQuitMessage(3);
        });
        id.set_value(GetCurrentThreadId());
        exitCode = platform::RunMessageLoop();
        KillTimer(nullptr, timer);
    });
    const DWORD tid = id.get_future().get();
    EXPECT_TRUE(PostThreadMessage(tid, WM_NULL, 0, 0));
    // Each tick is posted to the worker, whose loop runs the procedure.
    clock.Advance(500);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits in real time for the first tick before advancing again, since the second tick quits
    // the loop.
    while (s_threadTicks.load() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(s_threadTicks.load(), 1) << "the worker's loop never ran the first tick";
    clock.Advance(500);
    worker.join();
    EXPECT_EQ(s_threadTicks.load(), 2);
    EXPECT_EQ(exitCode.load(), 3);
    // Once the worker thread has ended, its id no longer takes thread messages.
    EXPECT_FALSE(PostThreadMessage(tid, WM_NULL, 0, 0));
}

} // namespace
