// The link pipeline against the simulated processor.
//
//  - NetExchange / UsbExchange: one data exchange (build or take the head
//    frame, write it, read and parse the reply, handle the view's notices)
//    run on the benchmark thread, so the CPU column is the program's own CPU
//    time per exchange; the simulator runs on its own threads.  No sleep of
//    the exchange loop is in there: the 5 ms pause between exchanges belongs
//    to the communication thread's loop, not to the step.  Items per second
//    is the end-to-end exchange rate over loopback TCP or the in-process
//    USB device.
//  - AllPresetsOverTcp: the 122-frame batch of every preset, queued and
//    exchanged to its end, per iteration.
//  - CommThreadOverTcp: the real communication thread with its 5 ms pause,
//    polling the status for 500 ms; items per second is the rate the
//    program reaches when nothing else limits it.
//  - SaveAllPresetsOverTcp/stray:0 and /stray:1: Save All Presets as the
//    program runs it, the 96 record reads exchanged by the real
//    communication thread to the notice that all six presets arrived; with
//    stray:1 the processor sends, in one piece with every record, the record
//    of the neighbouring preset in front of it, a reply the read passes over.
//    ms_per_read is the time from one record read to the next.

#include "link/LinkGlobals.h"
#include "link/Net_Socket.h"
#include "link/TALQ50View.h"
#include "model/DeviceDefaults.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "platform/hid/HidBackend.h"
#include "platform/sys/VirtualClock.h"
#include "sim/lib/SimHidBackend.h"
#include "sim/lib/SimTcpServer.h"
#include "tests/link/DistinctPresets.h"
#include "tests/link/FakePing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A view linked to the simulated processor over TCP on loopback.
struct TcpRig {
    explicit TcpRig(bool virtualClock) {
        if (virtualClock)
            clock = std::make_unique<platform::VirtualClock>();
        InitDefaultDeviceData();
        ping.Answer(true);
        g_strDeviceIp = "127.0.0.1";
        server.Start(0);
        g_nDevicePort = server.Port();
        std::atomic<bool> running = true;
        socket->OnPingTick(&running);
        view->SetNetLink(socket.get());
        view->GetKTVCommand().SetNotifyWnd(view->GetSafeHwnd());
        g_nLinkMode = 0;
        ok = view->ConnectNetwork() == 1;
    }
    ~TcpRig() {
        view->StopCommThread(1);
        view->DisconnectNetwork();
        socket->StopPing(0);
        view.reset();
        socket.reset();
        server.Stop();
        g_nDevicePort = 8899;
    }

    std::unique_ptr<platform::VirtualClock> clock;
    linktest::FakePingRunner ping;
    sim::SimProcessor processor;
    sim::SimTcpServer server{processor};
    std::unique_ptr<CNet_Socket> socket = std::make_unique<CNet_Socket>();
    std::unique_ptr<CTALQ50View> view = std::make_unique<CTALQ50View>();
    bool ok = false;
};

void QueueStatusPoll(CTALQ50View& view) {
    std::lock_guard lock(g_csSend);
    view.GetKTVCommand().AddCommand(BuildBandFrame(DATA_STATUS_POLL, 0, 0));
}

// Exchanges one step at a time: the link stays open but its thread is
// stopped.  The stop may catch the thread inside a send or a receive, which it
// ends by shutting the connection down, and an answer may still be on its
// way: the steps go on over a fresh connection, as the link's own reopen
// would make one.  False when none could be made.
bool StopThreadKeepLink(TcpRig& rig) {
    CTALQ50View& view = *rig.view;
    view.StopCommThread(1);
    view.m_bConnected = 1;
    g_nLinkMode = 2;
    g_bNetLinkUp = 1;
    g_bHandshakeWait = 0; // the connect's handshake may not have been answered yet
    {
        std::lock_guard lock(g_csSend);
        view.GetKTVCommand().ClearCommands();
        view.GetKTVCommand().ResetReceiver();
    }
    rig.socket->Close();
    if (rig.socket->Connect() != 1)
        return false;
    // The connect's version answer may have come in before the thread
    // stopped: its notice, still posted, queues the device-info and
    // live-preset reads.  They are exchanged here, with whatever their own
    // notices queue, so the timed loop starts on an idle link.  Nothing else
    // posts to this thread once the thread is stopped, so a pump that leaves
    // the queue empty leaves nothing behind.
    for (int step = 0; step < 10'000; ++step) {
        platform::PumpMessages();
        {
            std::lock_guard lock(g_csSend);
            if (view.GetKTVCommand().GetCommandCount() == 0)
                return view.m_bConnected != 0;
        }
        view.NetDataStep();
    }
    return false;
}

// Every poll was answered and the link still stands: the figures are of
// exchanges, not of failures.
void CheckAllAnswered(benchmark::State& state, CTALQ50View& view) {
    std::lock_guard lock(g_csSend);
    if (view.GetKTVCommand().GetCommandCount() != 0 || !view.m_bConnected)
        state.SkipWithError("exchanges failed");
}

void NetExchange(benchmark::State& state) {
    TcpRig rig(true);
    if (!rig.ok) {
        state.SkipWithError("no connection to the simulated processor");
        return;
    }
    if (!StopThreadKeepLink(rig)) {
        state.SkipWithError("no fresh, idle connection to the simulated processor");
        return;
    }
    for (auto _ : state) {
        QueueStatusPoll(*rig.view);
        rig.view->NetDataStep();
        platform::PumpMessages();
    }
    state.SetItemsProcessed(state.iterations());
    CheckAllAnswered(state, *rig.view);
}
BENCHMARK(NetExchange)->UseRealTime();

void UsbExchange(benchmark::State& state) {
    platform::VirtualClock clock;
    InitDefaultDeviceData();
    sim::SimProcessor processor;
    sim::SimHidBackend backend(processor);
    platform::HidBackend* previous = platform::HidBackend::Install(&backend);
    {
        CTALQ50View view;
        view.GetKTVCommand().SetNotifyWnd(view.GetSafeHwnd());
        g_strUsbDevicePath = backend.Bus().ProcessorPath();
        if (view.OpenUsbDevice() == 1) {
            g_nLinkMode = 1;
            view.m_bConnected = 1;
            for (auto _ : state) {
                QueueStatusPoll(view);
                view.UsbDataStep();
                platform::PumpMessages();
            }
            state.SetItemsProcessed(state.iterations());
            CheckAllAnswered(state, view);
            view.DisconnectUsb();
        } else {
            state.SkipWithError("the simulated device did not open");
        }
    }
    platform::HidBackend::Install(previous);
}
BENCHMARK(UsbExchange)->UseRealTime();

void AllPresetsOverTcp(benchmark::State& state) {
    TcpRig rig(true);
    if (!rig.ok) {
        state.SkipWithError("no connection to the simulated processor");
        return;
    }
    if (!StopThreadKeepLink(rig)) {
        state.SkipWithError("no fresh, idle connection to the simulated processor");
        return;
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        rig.view->SendAllPresets();
        for (;;) {
            {
                std::lock_guard lock(g_csSend);
                if (rig.view->GetKTVCommand().GetCommandCount() == 0)
                    break;
            }
            rig.view->NetDataStep();
            ++frames;
        }
        platform::PumpMessages();
    }
    state.SetItemsProcessed(frames);
    state.counters["frames_per_batch"] = double(frames) / double(state.iterations());
}
BENCHMARK(AllPresetsOverTcp)->UseRealTime()->Unit(benchmark::kMillisecond);

void CommThreadOverTcp(benchmark::State& state) {
    TcpRig rig(false);
    if (!rig.ok) {
        state.SkipWithError("no connection to the simulated processor");
        return;
    }
    std::int64_t exchanges = 0;
    for (auto _ : state) {
        const std::size_t before = rig.processor.Requests().size();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            platform::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        exchanges += std::int64_t(rig.processor.Requests().size() - before);
    }
    state.SetItemsProcessed(exchanges);
}
BENCHMARK(CommThreadOverTcp)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Whether the processor has seen `done` and, after it, a status poll: the
// link went idle after it.
bool IdleAfter(const sim::SimProcessor& processor, const std::function<bool(const sim::SimFrame&)>& done) {
    const auto requests = processor.Requests();
    const auto at = std::find_if(requests.begin(), requests.end(), done);
    return at != requests.end() && std::find_if(at, requests.end(), sim::IsStatusPoll) != requests.end();
}

// Handles the view's messages until `done` holds, at most `ms` of real time.
bool PumpUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        platform::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SaveAllPresetsOverTcp(benchmark::State& state) {
    TcpRig rig(false);
    rig.processor.UpdateMemory([](sim::SimMemory& m) { linktest::FillDistinctPresets(m, 0); });
    const auto liveOutput11 = [](const sim::SimFrame& f) {
        return f.command == frame::kCmdRead && f.type == DATA_OUTPUT && f.channel == kOutputCount - 1 &&
               f.preset == 0;
    };
    if (!rig.ok || !PumpUntil([&] { return IdleAfter(rig.processor, liveOutput11); }, 20'000)) {
        state.SkipWithError("the program did not come online");
        return;
    }
    if (state.range(0) != 0) {
        for (BYTE type : {BYTE(DATA_MUSIC_INPUT), BYTE(DATA_OUTPUT)}) {
            sim::SimFault stray{sim::SimFaultKind::Neighbour};
            stray.type = type;
            stray.count = -1;
            rig.processor.InjectFault(stray);
        }
    }
    const auto isRecordRead = [](const sim::SimFrame& f) {
        return f.command == frame::kCmdRead && (f.type == DATA_MUSIC_INPUT || f.type == DATA_OUTPUT);
    };
    std::int64_t reads = 0;
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rig.processor.ClearRequests();
        {
            std::lock_guard lock(g_csSend);
            for (int p = 1; p <= kPresetCount; ++p) {
                for (int i = 0; i < kMusicInputCount; ++i)
                    rig.view->GetKTVCommand().AddCommand(BuildRequestFrame(p, DATA_MUSIC_INPUT, i, 0, 1));
                for (int i = 0; i < kOutputCount; ++i)
                    rig.view->GetKTVCommand().AddCommand(BuildRequestFrame(p, DATA_OUTPUT, i, 0, 1));
            }
            g_bTransferBusy = 1;
        }
        if (!PumpUntil([] { return g_bTransferBusy == 0; }, 120'000)) {
            state.SkipWithError("the presets did not all arrive");
            return;
        }
        spent += std::chrono::steady_clock::now() - start;
        const auto requests = rig.processor.Requests();
        reads += std::count_if(requests.begin(), requests.end(), isRecordRead);
    }
    const sim::SimMemory memory = rig.processor.Memory();
    for (int p = 1; p <= kPresetCount; ++p) {
        const BYTE* stored = memory.Image(p);
        if (std::memcmp(g_PresetImages[p - 1] + kMusicRecordOffset, stored + kMusicRecordOffset,
                        kDeviceImageSize - kMusicRecordOffset) != 0)
            state.SkipWithError("a stored preset differs from the processor's");
    }
    state.SetItemsProcessed(reads);
    state.counters["ms_per_read"] =
        std::chrono::duration<double, std::milli>(spent).count() / double(std::max<std::int64_t>(reads, 1));
}
BENCHMARK(SaveAllPresetsOverTcp)
    ->ArgName("stray")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
