// The view's side of the network link and the connect button: the popup of
// free USB devices and the Wi-Fi entry, the menu commands, and the
// reachability ping's notice.

#include "link/LinkGlobals.h"
#include "link/NetLink.h"
#include "link/SyncForm.h"
#include "link/SyncModel.h"
#include "link/TALQ50View.h"
#include "link/ViewTexts.h"
#include "model/Globals.h"
#include "platform/sys/Clock.h"
#include "platform/sys/MessageBox.h"
#include "platform/sys/UserMessages.h"

namespace {

// Command ids that HandleSyncMessage routes and IsLinkCommand reports; keep both in step when
// changing them. The device range is inclusive, so 6600..6700 gives 101 ids, and OnConnectButton
// numbers free USB paths upward from 6600.
constexpr UINT kConnectButtonId = 1413;
constexpr UINT kMenuUsb = 732;
constexpr UINT kMenuNetwork = 733;
constexpr UINT kUsbDeviceMenuFirst = 6600;
constexpr UINT kUsbDeviceMenuLast = 6700;
// Wait between stopping the communication thread and closing the device on a manual disconnect.
constexpr int kDisconnectPauseMs = 500;

void ShowUsbConnectFailed() {
    AfxMessageBox(LangText(g_strUsbFailZh.c_str(), g_strUsbFailEn.c_str()), MB_OK, kBoxPrompt);
}

} // namespace

// Both members take the same pointer; the shown code checks m_pSyncForm for null before each use.
void CTALQ50View::SetSyncForm(ISyncForm* form) {
    m_pSyncForm = form;
    m_pForm = form;
}

void CTALQ50View::SetSyncModel(ISyncModel* model) {
    m_pSyncModel = model;
    m_pModel = model;
}

// Every case, and any message not listed, returns 0. Live data and routing read their argument
// from wParam, status reads its length from lParam, and transfer done reads the batch number from
// wParam.
LRESULT CTALQ50View::HandleSyncMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case UM_VERSION_INFO:
        OnVersionInfo();
        return 0;
    case UM_LIVE_DATA_RECEIVED:
        OnLiveDataReceived(int(wParam));
        return 0;
    case UM_ALL_PRESETS_RECEIVED:
        OnAllPresetsReceived();
        return 0;
    case UM_ROUTING_RECEIVED:
        OnRoutingReceived(int(wParam));
        return 0;
    case UM_STATUS_RECEIVED:
        OnStatusReceived(int(lParam));
        return 0;
    case UM_EMPTY_DATA_REPLY:
        OnEmptyDataReply();
        return 0;
    case UM_TRANSFER_DONE:
        OnTransferDone(unsigned(wParam));
        return 0;
    case UM_NET_DEVICE_FOUND:
        OnNetDeviceFound();
        return 0;
    case UM_PING_STOP:
        OnPingStop();
        return 0;
    case UM_PRESET_NAME_CHANGED:
        // The change tracking renamed the live preset: send the name once more.
        MarkPresetNameChanged(1);
        return 0;
    case WM_COMMAND: {
        // The low word of wParam is the command id and the high word is the notification code;
        // only the connect button also requires code 0.
        const UINT id = UINT(wParam & 0xFFFF);
        const UINT code = UINT((wParam >> 16) & 0xFFFF);
        if (id == kConnectButtonId && code == 0)
            OnConnectButton();
        else if (id == kMenuUsb)
            OnMenuUsb();
        else if (id == kMenuNetwork)
            OnMenuNetwork();
        else if (id >= kUsbDeviceMenuFirst && id <= kUsbDeviceMenuLast)
            OnUsbDeviceMenu(id);
        return 0;
    }
    default:
        return 0;
    }
}

bool CTALQ50View::IsLinkCommand(UINT id) {
    return id == kConnectButtonId || id == kMenuUsb || id == kMenuNetwork ||
           (id >= kUsbDeviceMenuFirst && id <= kUsbDeviceMenuLast);
}

// Acts as a toggle: when connected it disconnects, otherwise it finds the free USB paths and picks
// a link or offers a popup.
void CTALQ50View::OnConnectButton() {
    g_bHandshakeWait = 0;
    if (m_bConnected) {
        // The thread is stopped first and the pause follows, then the device is closed according
        // to g_nLinkMode (1 for USB, 2 for network).
        StopCommThread(1);
        Sleep(kDisconnectPauseMs);
        if (g_nLinkMode == 1)
            DisconnectUsb();
        else if (g_nLinkMode == 2)
            DisconnectNetwork();
        return;
    }

    // The list is rebuilt on every press, and OnUsbDeviceMenu indexes into it, so a popup entry is
    // valid only until the next press.
    g_saFreeUsbPaths.clear();
    EnumerateHidDevices();
    for (const CString& path : g_saHidPaths) {
        if (IsUsbPathFree(path))
            g_saFreeUsbPaths.push_back(path);
    }
    const std::size_t free = g_saFreeUsbPaths.size();
    const bool seen = m_pNet && m_pNet->IsDeviceSeen();

    std::vector<ConnectMenuEntry> menu;
    // With one free path and a device seen, the popup offers USB and Wi-Fi. With one path and no
    // device seen, it connects directly. With three paths it offers USB1..USB3 (ids 6600..6602),
    // plus the device IP if seen. With no path it uses the network if a device is seen, and shows
    // a message otherwise.
    if (free > 0 && (seen || free > 1)) {
        if (free == 1) {
            menu = {{kMenuUsb, "USB"}, {kMenuNetwork, g_strWifiLabel}};
        } else {
            for (std::size_t i = 0; i < free; ++i)
                menu.push_back({kUsbDeviceMenuFirst + UINT(i), "USB" + std::to_string(i + 1)});
            if (seen)
                menu.push_back({kMenuNetwork, g_strDeviceIp});
        }
        if (m_pSyncForm)
            m_pSyncForm->TrackConnectMenu(menu);
    } else if (free == 1) {
        if (!ConnectUsbPath(g_saFreeUsbPaths.front()))
            ShowUsbConnectFailed();
    } else if (seen) {
        ConnectNetwork();
    } else {
        AfxMessageBox(LangText("没有连接可以打开", "No connection can be opened"), MB_OK, kBoxPrompt);
    }
}

// The index is computed as unsigned, so an id below the range wraps to a huge value; either test
// then rejects it.
void CTALQ50View::OnUsbDeviceMenu(UINT id) {
    const std::size_t index = id - kUsbDeviceMenuFirst;
    if (id < kUsbDeviceMenuFirst || index >= g_saFreeUsbPaths.size())
        return;
    if (!ConnectUsbPath(g_saFreeUsbPaths[index]))
        ShowUsbConnectFailed();
}

void CTALQ50View::OnMenuUsb() {
    // The mode is set before ConnectUsb, and ClearLinkMode undoes it on failure.
    g_nLinkMode = 1;
    if (ConnectUsb()) {
        BeginUsbLink();
        return;
    }
    ShowUsbConnectFailed();
    ClearLinkMode();
}

void CTALQ50View::OnMenuNetwork() {
    ConnectNetwork();
}

// The ping is stopped by a posted message rather than a direct call, so OnPingStop runs later from
// the message loop.
void CTALQ50View::OnNetDeviceFound() {
    if (ConnectNetwork())
        PostMessage(m_hWnd, UM_PING_STOP, 0, 0);
}

void CTALQ50View::OnPingStop() {
    if (m_pNet)
        m_pNet->StopPing(1);
}
