// The connect button: what it offers or does for each combination of free
// USB processors and a processor seen on the network, the menu commands it
// leads to, and the reachability notice.

#include "model/FrameBuilders.h"
#include "tests/link/SyncFixture.h"

namespace {

using linktest::SyncView;

// Silent interfaces with the processor's ids: more free processors.
platform::HidDeviceInfo ExtraProcessor(int n) {
    // Each n gives a distinct path, which SetFreeProcessors uses to take the interface off the bus
    // again.
    return {"/dev/hidraw-extra" + std::to_string(n), 0x0483, 0x5750, 0x0200};
}

class ConnectButton : public SyncView {
protected:
    // Removes extras 0 and 1 first, so counts set one after another never add up. Zero unplugs the
    // simulated processor; otherwise it is plugged and count-1 extras are added, so 3 means the
    // processor plus extras 0 and 1. The removal loop covers no more than 3.
    void SetFreeProcessors(int count) {
        for (int n = 0; n < 2; ++n)
            Bus().RemoveForeignDevice(ExtraProcessor(n).path);
        if (count == 0) {
            Bus().Unplug();
            return;
        }
        Bus().Plug();
        for (int n = 0; n < count - 1; ++n)
            Bus().AddForeignDevice(ExtraProcessor(n));
    }
};

TEST_F(ConnectButton, DecisionTable) {
    using Menu = std::vector<ConnectMenuEntry>;
    enum Outcome { ShowsMenu, ConnectsUsb, ConnectsNetwork, SaysNothingToOpen };
    struct Case {
        const char* name;
        int free;
        int seen;
        Outcome outcome;
        Menu menu;
    };
    // One USB with the network seen offers 732 and 733. Several USB processors are numbered from
    // 6600 as USB1, USB2, and so on. A single processor of one kind connects at once; none at all
    // gives a notice.
    const Case cases[] = {
        {"one USB, network seen", 1, 1, ShowsMenu, {{732, "USB"}, {733, "WIFI"}}},
        {"three USB, network seen",
         3,
         1,
         ShowsMenu,
         {{6600, "USB1"}, {6601, "USB2"}, {6602, "USB3"}, {733, "127.0.0.1"}}},
        {"one USB only", 1, 0, ConnectsUsb, {}},
        {"two USB only", 2, 0, ShowsMenu, {{6600, "USB1"}, {6601, "USB2"}}},
        {"network only", 0, 1, ConnectsNetwork, {}},
        {"nothing", 0, 0, SaysNothingToOpen, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases, so the counters each case checks start again from
        // zero.
        syncForm.menu.clear();
        syncForm.menusShown = 0;
        net.connects = 0;
        net.seen = c.seen;
        SetFreeProcessors(c.free);
        // Only notices added by this press are counted.
        const std::size_t boxesBefore = boxes.Entries().size();

        view->OnConnectButton();

        EXPECT_EQ(syncForm.menusShown, c.outcome == ShowsMenu ? 1 : 0);
        EXPECT_EQ(syncForm.menu, c.menu);
        EXPECT_EQ(g_nLinkMode, c.outcome == ConnectsUsb ? 1 : 0);
        EXPECT_EQ(net.connects, c.outcome == ConnectsNetwork ? 1 : 0);
        const auto entries = boxes.Entries();
        if (c.outcome == SaysNothingToOpen) {
            ASSERT_EQ(entries.size(), boxesBefore + 1);
            EXPECT_EQ(entries.back().text, "No connection can be opened");
            EXPECT_EQ(entries.back().helpId, 2000);
        } else if (c.outcome != ConnectsNetwork) {
            EXPECT_EQ(entries.size(), boxesBefore);
        }
        // The press refills the list of free paths, one for each free processor.
        EXPECT_EQ(int(g_saFreeUsbPaths.size()), c.free);
        // Pressing again disconnects, so every case ends unconnected and the next one starts
        // clean.
        if (c.outcome == ConnectsUsb)
            view->OnConnectButton(); // connected now: the button disconnects
        EXPECT_EQ(view->m_bConnected, 0);
    }
}

TEST_F(ConnectButton, WhileConnectedItDisconnectsAndNeverOpensAMenu) {
    net.seen = 1;
    SetFreeProcessors(2);
    ConnectWithoutThread();
    view->StartCommThread();
    view->OnConnectButton();
    EXPECT_EQ(syncForm.menusShown, 0);
    EXPECT_EQ(view->m_bConnected, 0);
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(g_nLinkMode, 0);
    // The disconnect starts the reachability timer again, exactly once.
    EXPECT_EQ(net.pingStarts, 1) << "the reachability timer runs again";
}

TEST_F(ConnectButton, MenuCommandsConnectTheChosenLink) {
    SetFreeProcessors(3);
    net.seen = 1;
    view->OnConnectButton();
    ASSERT_EQ(syncForm.menusShown, 1);

    // Three entries use 6600 to 6602, so 6603 names no interface and opens no link.
    view->OnUsbDeviceMenu(6603); // past the list
    EXPECT_EQ(g_nLinkMode, 0);
    view->OnUsbDeviceMenu(6601); // a silent interface opens; the handshake would then fail
    EXPECT_EQ(g_nLinkMode, 1);
    // Entry 6601 maps to extra 0, so the plugged processor comes first in the list and the extras
    // follow it.
    EXPECT_EQ(g_strUsbDevicePath, ExtraProcessor(0).path);
    view->OnConnectButton();

    SetFreeProcessors(0);
    // With nothing plugged the USB connect fails: link mode goes back to 0 and the failure notice
    // carries help id 2000.
    view->OnMenuUsb();
    EXPECT_EQ(g_nLinkMode, 0) << "a failed USB connect leaves no link mode behind";
    ASSERT_FALSE(boxes.Entries().empty());
    EXPECT_EQ(boxes.Entries().back().text, "Connection failure!");
    EXPECT_EQ(boxes.Entries().back().helpId, 2000);

    net.connectResult = 1;
    // Command 733 sent as a plain WM_COMMAND reaches the network connect, and connectResult 1 lets
    // it succeed.
    view->HandleMessage(WM_COMMAND, 733, 0);
    EXPECT_EQ(g_nLinkMode, 2);
    EXPECT_EQ(view->m_bConnected, 1);
}

TEST_F(ConnectButton, AProcessorFoundOnTheNetworkConnectsOnlyWhileNoLinkIsOpen) {
    net.connectResult = 1;
    ConnectWithoutThread(); // USB
    view->OnNetDeviceFound();
    EXPECT_EQ(g_nLinkMode, 1);
    EXPECT_EQ(net.connects, 0);
    EXPECT_TRUE(view->TakeMessages().empty()) << "the ping timer keeps running";

    view->DisconnectUsb();
    // Once no link is open, the found device connects over the network and stops the ping timer
    // with exactly one UM_PING_STOP.
    view->OnNetDeviceFound();
    EXPECT_EQ(g_nLinkMode, 2);
    const auto messages = view->TakeMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), UM_PING_STOP), 1);
    EXPECT_EQ(net.pingStops, std::vector<int>{1}) << "the thread stays for the next time";
}

// Both disconnects hold one rule: what waited to be written (edits, the
// system blocks, the live preset's name) belonged to the link that ended and
// is dropped, so nothing of it is written at the next connect.
TEST_F(ConnectButton, EveryDisconnectDropsWhatWaitedToBeWritten) {
    const auto statusPoll = BuildBandFrame(DATA_STATUS_POLL, 0, 0);
    // The bytes of a plain status poll: what SendNextDirtyBlock must return when nothing waits to
    // be written.
    const std::vector<BYTE> poll(statusPoll->GetData(), statusPoll->GetData() + statusPoll->GetLength());
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "USB" : "network");
        ConnectWithoutThread();
        // The network case sets the link globals by hand on top of the USB connect.
        if (mode == 2) {
            g_nLinkMode = 2;
            g_bNetLinkUp = 1;
        }
        model.SetAllDirty(1);
        g_bSysBlock2Pending = 1;
        g_bPresetNamePending = 1;
        g_bNameCheckPending = 1;
        if (mode == 1)
            view->DisconnectUsb();
        else
            view->DisconnectNetwork();
        EXPECT_EQ(view->m_bConnected, 0);
        EXPECT_EQ(g_nLinkMode, 0);
        EXPECT_EQ(g_bSysBlock5Pending, 0);
        EXPECT_EQ(g_bSysBlock2Pending, 0);
        EXPECT_EQ(g_bPresetNamePending, 0);
        EXPECT_EQ(g_bNameCheckPending, 0);
        // With nothing pending the pick must still return a frame, and it must be exactly the
        // status poll.
        const auto next = model.SendNextDirtyBlock();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(std::vector<BYTE>(next->GetData(), next->GetData() + next->GetLength()), poll)
            << "the next pick finds nothing to write";
    }
}

} // namespace
