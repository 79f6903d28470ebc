// Opening and closing the link: the USB device among the machine's HID
// interfaces, the in-use marks between running instances, the network link's
// connect and disconnect, link loss and HID arrival and removal.

#include "link/LinkForm.h"
#include "link/LinkGlobals.h"
#include "link/LinkModel.h"
#include "link/LinkProgress.h"
#include "link/NetLink.h"
#include "link/TALQ50View.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "platform/sys/MessageBox.h"
#include "platform/sys/Process.h"
#include "platform/sys/Registry.h"
#include "platform/sys/UserMessages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace {

// Each value under this key is named by a device path and holds, as text, the process id of the
// instance that has that device open (see MarkUsbInUse).
const CString kUsbKey = "Software\\KAVRO-TUNE-V2.03_2.exe\\USB";
// Size passed when a mark is read back; a process id written as decimal text is far shorter.
constexpr DWORD kMarkBufferSize = 64;
constexpr int kCodePrompt = 2000;
constexpr int kCodeWarning = 2001;

// The language is read at each call, so a switch of g_bChinese applies to the next text shown.
const char* Text(const char* zh, const char* en) {
    return g_bChinese ? zh : en;
}

// Compares lengths first, then byte by byte ignoring letter case, so "ABC" matches "abc" but not
// "abcd"; the cast to unsigned char keeps tolower defined for bytes above 127.
bool SamePath(const CString& a, const CString& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The box is shown first; the status label is only reached through WithUpdateStatusLabel, which is
// given the same text.
void ShowUpdateFailed() {
    const char* text = Text("固件更新失败", "The firmware update failed");
    AfxMessageBox(text, MB_OK, kCodeWarning);
    WithUpdateStatusLabel([text](ILinkStatusLabel& label) { label.SetText(text); });
}

} // namespace

// The handle returned by the registration is the m_hWnd that every PostMessage in this class
// targets.
CTALQ50View::CTALQ50View() : m_hWnd(platform::RegisterMessageTarget(this)) {}

// The communication thread is stopped first and the message target unregistered last, so m_hWnd
// stays valid while the thread or HID backend could still post to it.
CTALQ50View::~CTALQ50View() {
    if (m_pCommThread)
        StopCommThread(0);
    UnregisterHidNotification();
    platform::UnregisterMessageTarget(m_hWnd);
}

// UM_AUTO_CONNECT is posted rather than called, so the first connect runs from the message loop
// once initialisation has returned.
void CTALQ50View::InitLink() {
    g_pNotifyView = m_hWnd;
    m_KTVCommand.SetNotifyWnd(m_hWnd);
    RegisterHidNotification();
    CreateUsbRegistryKey();
    PostMessage(m_hWnd, UM_AUTO_CONNECT, 0, 0);
}

// These are the notices the link posts with a generation-tagged wParam; any other message's wParam
// is used as it comes.
bool CTALQ50View::IsLinkNotice(UINT message) {
    switch (message) {
    case UM_LIVE_DATA_RECEIVED:
    case UM_ALL_PRESETS_RECEIVED:
    case UM_ROUTING_RECEIVED:
    case UM_STATUS_RECEIVED:
    case UM_TRANSFER_DONE:
    case UM_FIRMWARE_DONE:
    case UM_LINK_LOST:
    case UM_EMPTY_DATA_REPLY:
    case UM_VERSION_INFO:
        return true;
    default:
        return false;
    }
}

LRESULT CTALQ50View::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsLinkNotice(message)) {
        // A notice of a link that has stopped, or of a status list cleared
        // since, changes nothing.
        if (!m_KTVCommand.Generation().IsCurrent(wParam))
            return 0;
        // Strips the generation tag, so the handlers below see the plain wParam.
        wParam = CLinkGeneration::Value(wParam);
    }
    switch (message) {
    case UM_AUTO_CONNECT:
        OnAutoConnect();
        return 0;
    case UM_LINK_LOST:
        OnLinkLost();
        return 0;
    case UM_FIRMWARE_DONE:
        OnFirmwareDone(wParam, lParam);
        return 0;
    case UM_UPDATE_RECONNECT_FAILED:
        OnUpdateReconnectFailed();
        return 0;
    // The device path travels in m_notices, not in the message: each WM_DEVICECHANGE takes the
    // oldest queued notice, in the order QueueDeviceNotice pushed them.
    case WM_DEVICECHANGE: {
        DeviceNotice notice;
        {
            std::lock_guard lock(m_noticeMutex);
            // A message whose notice was already taken does nothing.
            if (m_notices.empty())
                return TRUE;
            notice = std::move(m_notices.front());
            m_notices.pop_front();
        }
        return OnDeviceChange(UINT(wParam), &notice);
    }
    default:
        return HandleSyncMessage(message, wParam, lParam);
    }
}

// ---- HID notices ---------------------------------------------------------------

void CTALQ50View::RegisterHidNotification() {
    // The flag makes a second subscribe, or an unsubscribe without one, harmless.
    if (m_bHidSubscribed)
        return;
    platform::HidBackend::Current().Subscribe(this);
    m_bHidSubscribed = true;
}

void CTALQ50View::UnregisterHidNotification() {
    if (!m_bHidSubscribed)
        return;
    platform::HidBackend::Current().Unsubscribe(this);
    m_bHidSubscribed = false;
}

void CTALQ50View::OnHidArrival(const std::string& path) {
    QueueDeviceNotice(DBT_DEVICEARRIVAL, path);
}
void CTALQ50View::OnHidRemoval(const std::string& path) {
    QueueDeviceNotice(DBT_DEVICEREMOVECOMPLETE, path);
}

// The notice is pushed under the mutex before the post, so the handler finds it; the event kind
// rides in wParam.
void CTALQ50View::QueueDeviceNotice(UINT event, const std::string& path) {
    {
        std::lock_guard lock(m_noticeMutex);
        m_notices.push_back({DBT_DEVTYP_DEVICEINTERFACE, path});
    }
    PostMessage(m_hWnd, WM_DEVICECHANGE, event, 0);
}

// ---- In-use marks --------------------------------------------------------------
// A mark holds the process id of the instance that has the device open, so
// the mark of an instance that ended without deleting it does not count.

void CTALQ50View::CreateUsbRegistryKey() {
    HKEY key = nullptr;
    // The key is opened or created and closed at once; only its existence matters here.
    if (RegCreateKey(HKEY_CURRENT_USER, kUsbKey, &key) == ERROR_SUCCESS)
        RegCloseKey(key);
}

// Returns 0 only when a mark exists and its process is alive; a missing key (recreated here), a
// missing or unreadable mark, or a dead owner all count as free. The running instance's own mark
// also makes a path not free.
int CTALQ50View::IsUsbPathFree(const CString& path) {
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_CURRENT_USER, kUsbKey, &key) != ERROR_SUCCESS) {
        CreateUsbRegistryKey();
        return 1;
    }
    CString owner;
    const bool marked = RegQueryStringValue(key, path, &owner, kMarkBufferSize) == ERROR_SUCCESS;
    RegCloseKey(key);
    return marked && platform::IsProcessAlive(owner) ? 0 : 1;
}

// Writes the current process id under the value named by g_strUsbDevicePath; if the key cannot be
// opened no mark is left.
void CTALQ50View::MarkUsbInUse() {
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_CURRENT_USER, kUsbKey, &key) != ERROR_SUCCESS)
        return;
    RegSetStringValue(key, g_strUsbDevicePath, std::to_string(GetCurrentProcessId()));
    RegCloseKey(key);
}

// Deletes only the mark of g_strUsbDevicePath, so it must run before that path is cleared, as
// OnDeviceChange does.
void CTALQ50View::ClearUsbInUseMark() {
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_CURRENT_USER, kUsbKey, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValue(key, g_strUsbDevicePath);
    RegCloseKey(key);
}

// Drops every instance's marks at once, then leaves an empty key behind.
void CTALQ50View::ClearUsbKey() {
    RegDeleteKey(HKEY_CURRENT_USER, kUsbKey);
    CreateUsbRegistryKey();
}

// ---- USB -----------------------------------------------------------------------

int CTALQ50View::EnumerateHidDevices() {
    // The open link's handle is left alone: the communication thread may be
    // waiting on it.
    g_saHidPaths = platform::MatchingHidPaths(platform::HidBackend::Current().Enumerate(), g_nUsbVid,
                                              g_nUsbPid, g_nUsbVersion);
    // With no matching device left, any remaining marks are stale, so the whole key is reset and
    // the USB link flagged down.
    if (g_saHidPaths.empty()) {
        ClearUsbKey();
        g_bUsbLinkUp = 0;
        return 0;
    }
    return 1;
}

// Enumerates afresh instead of reading g_saHidPaths, leaving the cached list untouched.
bool CTALQ50View::IsMatchingHidPath(const CString& path) {
    const CStringArray matching = platform::MatchingHidPaths(platform::HidBackend::Current().Enumerate(),
                                                             g_nUsbVid, g_nUsbPid, g_nUsbVersion);
    return std::any_of(matching.begin(), matching.end(), [&](const CString& p) { return SamePath(p, path); });
}

// The last used path is kept when still free without enumerating; otherwise the first free
// enumerated path is taken, and the path is cleared when none is.
int CTALQ50View::ChooseFreeUsbDevice() {
    if (!g_strUsbDevicePath.empty() && IsUsbPathFree(g_strUsbDevicePath))
        return 1;
    if (!EnumerateHidDevices())
        return 0;
    for (const CString& path : g_saHidPaths) {
        if (IsUsbPathFree(path)) {
            g_strUsbDevicePath = path;
            return 1;
        }
    }
    g_strUsbDevicePath.clear();
    return 0;
}

// The receiver is reset before the link is flagged up, so no partial reply from an earlier device
// is joined to the next one.
int CTALQ50View::OpenUsbDevice() {
    auto device = platform::HidBackend::Current().Open(g_strUsbDevicePath);
    if (!device)
        return 0;
    g_hUsbRead.Set(std::move(device));
    // What was read from a device before is no part of its next reply.
    m_KTVCommand.ResetReceiver();
    g_bUsbLinkUp = 1;
    MarkUsbInUse();
    return 1;
}

// If the chosen path fails to open, every other free path in g_saHidPaths is tried; g_nLinkMode
// becomes 1 only on success, and a failure clears the path, which ReopenUsb relies on.
int CTALQ50View::ConnectUsb() {
    if (ChooseFreeUsbDevice() && OpenUsbDevice()) {
        g_nLinkMode = 1;
        return 1;
    }
    for (const CString& path : g_saHidPaths) {
        if (!IsUsbPathFree(path))
            continue;
        g_strUsbDevicePath = path;
        if (OpenUsbDevice()) {
            g_nLinkMode = 1;
            return 1;
        }
    }
    g_strUsbDevicePath.clear();
    return 0;
}

// Both report buffers are zeroed so the next link starts with no leftover bytes; the in-use mark
// and link mode are left for the caller.
void CTALQ50View::CloseUsbDevice() {
    if (const auto device = g_hUsbRead.Get())
        device->Close();
    g_hUsbRead.Set(nullptr);
    std::memset(g_UsbInReport, 0, sizeof g_UsbInReport);
    std::memset(g_UsbOutReport, 0, sizeof g_UsbOutReport);
    m_KTVCommand.ResetReceiver();
}

int CTALQ50View::ReopenUsb() {
    CloseUsbDevice();
    if (ConnectUsb())
        return 1;
    // A processor that restarted may come back at another path.  The failed
    // connect forgot the old one, so the next looks at what is there now.
    return ConnectUsb();
}

// Commands and pending writes are dropped before the info request is queued, and the thread is
// started last, so the handshake frames are the first it sends.
void CTALQ50View::BeginUsbLink() {
    m_KTVCommand.ClearCommands();
    DropPendingWrites();
    m_nFrameSeq = 0;
    m_bConnected = 1;
    {
        std::lock_guard lock(g_csSend);
        RequestDeviceInfo(0);
    }
    std::memset(g_UsbInReport, 0, sizeof g_UsbInReport);
    ShowLinkState(1);
    StartCommThread();
}

// Unlike ConnectUsb this tries only the given path and falls back to no other.
int CTALQ50View::ConnectUsbPath(const CString& path) {
    if (!IsUsbPathFree(path))
        return 0;
    g_strUsbDevicePath = path;
    if (!OpenUsbDevice())
        return 0;
    g_nLinkMode = 1;
    BeginUsbLink();
    return 1;
}

// Network discovery is started whether or not the USB connect succeeded.
void CTALQ50View::OnAutoConnect() {
    if (ConnectUsb())
        BeginUsbLink();
    if (m_pNet)
        m_pNet->StartPing();
}

// The mark is cleared last, after EndLinkSession, since g_strUsbDevicePath is still set then.
void CTALQ50View::DisconnectUsb() {
    CloseUsbDevice();
    EndLinkSession();
    ClearUsbInUseMark();
}

// ---- Network -------------------------------------------------------------------

int CTALQ50View::ConnectNetwork() {
    // Only starts from no link; setting mode 2 before the attempt lets ClearLinkMode record it, so
    // ShowConnectFailed later still knows it was a network link.
    if (g_nLinkMode != 0)
        return 0;
    g_nLinkMode = 2;
    if (m_pNet && m_pNet->IsDeviceOnLocalSubnet() && OpenSocket()) {
        m_KTVCommand.SetNotifyWnd(m_hWnd);
        m_KTVCommand.ClearCommands();
        DropPendingWrites();
        m_nFrameSeq = 0;
        m_bConnected = 1;
        {
            std::lock_guard lock(g_csSend);
            g_bNetLinkUp = 1;
            RequestDeviceInfo(0);
        }
        StartCommThread();
        ShowLinkState(1);
        return 1;
    }
    AfxMessageBox(Text(g_strWifiFailZh.c_str(), g_strWifiFailEn.c_str()), MB_OK, kCodePrompt);
    ClearLinkMode();
    return 0;
}

void CTALQ50View::DisconnectNetwork() {
    if (m_pNet)
        CloseSocket();
    EndLinkSession();
    g_bNetLinkUp = 0;
}

// ---- What every link's end and start share ------------------------------------

void CTALQ50View::EndLinkSession() {
    m_bConnected = 0;
    g_bOnline = 0;
    g_bHandshakeWait = 0;
    // A batch still running failed with its link: the popup goes and every
    // window takes input again, and what the batch changed on the screen
    // before its frames were answered is taken back.
    const bool batchCut = g_bTransferBusy != 0 || (m_nBatch != 0 && m_KTVCommand.HoldsBatch(m_nBatch));
    // Cleared only after batchCut has read it.
    g_bTransferBusy = 0;
    DropPendingWrites();
    if (m_pForm) {
        m_pForm->CloseTransferPopup();
        if (batchCut)
            m_pForm->OnBatchFailed(m_nBatch);
    }
    ShowLinkState(0);
    // Done last so ShowConnectFailed, called afterwards, can still fall back to m_nLastLinkMode.
    ClearLinkMode();
}

void CTALQ50View::DropPendingWrites() {
    // Edits and names waiting for the next idle step describe the link that
    // ended, or the program's own picture before a connect: a connect reads
    // the processor first, and nothing left from before is written over it.
    if (m_pModel)
        m_pModel->SetAllDirty(0);
    g_bSysBlock5Pending = 0;
    g_bSysBlock2Pending = 0;
    g_bPresetNamePending = 0;
    g_bNameCheckPending = 0;
}

// ---- State, loss and device changes -------------------------------------------

void CTALQ50View::ShowLinkState(int connected) {
    // The label's second argument is true when no link is up.
    if (!m_pForm)
        return;
    if (g_bChinese) {
        if (connected)
            m_pForm->SetConnectButtonBitmaps(8741, 8750, 8750);
        else
            m_pForm->SetConnectButtonBitmaps(8751, 8740, 8740);
        m_pForm->SetLinkLabel(connected ? g_strConnectedZh : g_strNotConnectedZh, !connected);
    } else {
        if (connected)
            m_pForm->SetConnectButtonBitmaps(8743, 8752, 8752);
        else
            m_pForm->SetConnectButtonBitmaps(8753, 8742, 8742);
        m_pForm->SetLinkLabel(connected ? g_strConnectedEn : g_strNotConnectedEn, !connected);
    }
}

// Resetting the last step keeps OnDeviceChange from treating a later removal as an expected
// restart.
void CTALQ50View::EndUpdateMode() {
    g_bUpgrading = 0;
    g_nLastFirmwareStep = 0;
}

// The early return makes repeated link-lost notices tear down only once; the thread is stopped
// before any link state is touched.
void CTALQ50View::OnLinkLost() {
    if (!m_bConnected)
        return;
    StopCommThread(1);
    if (g_bUpgrading) {
        g_bUpgrading = 0;
        ShowUpdateFailed();
    }
    EndUpdateMode();
    ShowConnectFailed();
    if (g_nLinkMode == 1)
        DisconnectUsb();
    else if (g_nLinkMode == 2)
        DisconnectNetwork();
    // The list is cleared under the send lock, as everywhere the command list is touched.
    std::lock_guard lock(g_csSend);
    m_KTVCommand.ClearCommands();
}

BOOL CTALQ50View::OnDeviceChange(UINT event, const DeviceNotice* data) {
    if (!data || data->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
        return TRUE;
    const CString& path = data->dbcc_name;
    if (event == DBT_DEVICEARRIVAL) {
        // Only the processor's own interface is taken; other HID devices come
        // and go unnoticed.
        if (g_nLinkMode == 0 && !m_bConnected && !g_bReconnectPending && IsMatchingHidPath(path))
            ConnectUsbPath(path);
        return TRUE;
    }
    if (event != DBT_DEVICEREMOVECOMPLETE)
        return TRUE;

    // A removal of some other device, or while the link is not USB, only refreshes the cached path
    // list.
    if (!SamePath(path, g_strUsbDevicePath) || g_nLinkMode != 1) {
        EnumerateHidDevices();
        return TRUE;
    }
    // Nothing more to do when the link is already down or no session is open.
    if (!g_bUsbLinkUp || !m_bConnected)
        return TRUE;
    // During an update the processor goes away by design: after the start
    // frame it restarts into its loader, and the handshake pattern may reset it.
    if (g_bUpgrading && g_nLastFirmwareStep == HEXApply) {
        // Only flagged down, so the firmware read step sees the loss and reopens the device after
        // the restart.
        g_bUsbLinkUp = 0;
        return TRUE;
    }
    if (g_bUpgrading && g_nLastFirmwareStep == FIRMWARE_HANDSHAKE)
        return TRUE;

    g_bUsbLinkUp = 0;
    StopCommThread(1);
    if (g_nLinkMode == 1)
        DisconnectUsb();
    else if (g_nLinkMode == 2)
        DisconnectNetwork();
    // The update failure is shown before ShowUsbLinkFailed, which stays silent while g_bUpgrading
    // is set, and EndUpdateMode clears it only afterwards.
    if (g_bUpgrading)
        ShowUpdateFailed();
    ShowUsbLinkFailed();
    ClearUsbInUseMark();
    EnumerateHidDevices();
    EndUpdateMode();
    g_strUsbDevicePath.clear();
    return TRUE;
}

// ---- Connect handshake and connection messages ----------------------------------

void CTALQ50View::RequestDeviceInfo(int full) {
    // The short form sets g_bHandshakeWait and queues two uncounted frames: the handshake and
    // entry 7 of the read order.
    if (!full) {
        g_bHandshakeWait = 1;
        m_KTVCommand.AddCommand(BuildRequestFrame9(INFO_HANDSHAKE, 0));
        m_KTVCommand.AddCommand(BuildRequestFrame9(g_DeviceInfoReadOrder[7], 0));
        return;
    }
    // Each counted frame takes the next progress position; a null frame is skipped without using a
    // number. With m_nFrameSeq at 0, the preset names get positions 0 to kPresetCount-1 and the
    // six reads the next six.
    auto counted = [this](std::unique_ptr<CSendData> frame) {
        if (!frame)
            return;
        frame->SetCountsProgress(1);
        frame->SetProgressPos(m_nFrameSeq++);
        m_KTVCommand.AddCommand(std::move(frame));
    };
    for (int preset = 1; preset <= kPresetCount; ++preset)
        counted(BuildRequestFrame9(INFO_PRESET_NAME, preset));
    for (int i = 0; i < 6; ++i)
        counted(BuildRequestFrame9(g_DeviceInfoReadOrder[i], 0));
}

// Only a non-zero mode is remembered, so clearing twice keeps the last real link kind.
void CTALQ50View::ClearLinkMode() {
    if (g_nLinkMode != 0)
        m_nLastLinkMode = g_nLinkMode;
    g_nLinkMode = 0;
}

// Falls back to the remembered mode because callers may run after ClearLinkMode; with neither set,
// no box appears.
void CTALQ50View::ShowConnectFailed() {
    const int mode = g_nLinkMode != 0 ? g_nLinkMode : m_nLastLinkMode;
    if (mode == 1)
        AfxMessageBox(Text(g_strUsbFailZh.c_str(), g_strUsbFailEn.c_str()), MB_OK, kCodePrompt);
    else if (mode == 2)
        AfxMessageBox(Text(g_strWifiFailZh.c_str(), g_strWifiFailEn.c_str()), MB_OK, kCodePrompt);
}

void CTALQ50View::ShowUsbLinkFailed() {
    // During an update the update failure message stands in for this one.
    if (g_bUpgrading)
        return;
    AfxMessageBox(Text(g_strUsbFailZh.c_str(), g_strUsbFailEn.c_str()), MB_OK, kCodePrompt);
}
