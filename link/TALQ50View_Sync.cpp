// The connect handshake's version check, the handlers of the reply parser's
// notices (live data, all presets, routing and speaker types, status, empty
// data reply) and the small senders that pages and dialogs call.

#include "link/KTVCommand.h"
#include "link/LinkGlobals.h"
#include "link/SyncForm.h"
#include "link/SyncModel.h"
#include "link/TALQ50View.h"
#include "link/ViewTexts.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "model/SpkType.h"
#include "platform/sys/MessageBox.h"

#include <cstring>
#include <mutex>

namespace {

// The label this software is built for: family "KWEX-DV", major digit at 7.
constexpr char kExpectedVersion[] = "KWEX-DV1.00";
// Only the first 7 bytes and the byte at index 7 are compared; a label differing after index 7
// still passes.
constexpr std::size_t kFamilyLength = 7;
constexpr std::size_t kMajorDigit = 7;

// A status reply must be 15 bytes long, and its last byte (index 14) is the input mode.
constexpr int kStatusLength = 15;
constexpr int kStatusInputMode = 14;
// Speaker-type byte of an output record (block 31, byte 7).
constexpr int kRecordSpeakerType = CKTV_OutData::kBasicBlock * kBlockSize + 7;

// Any non-digit counts as 0, so two non-digit majors compare equal and ShowVersionMismatch shows
// nothing.
int DigitValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Drop-down entry of input modes 0..4; -1 for a mode it does not offer.
int InputSourceEntry(int mode) {
    // Mode 0 maps to entry 3, mode 2 to entry 2, and mode 5 or a negative mode to -1.
    static constexpr int kEntries[] = {3, 0, 2, 1, 4};
    return mode >= 0 && mode < int(std::size(kEntries)) ? kEntries[mode] : -1;
}

} // namespace

// ---- Version check -----------------------------------------------------------

void CTALQ50View::OnVersionInfo() {
    // A label that arrives after its link was closed belongs to no link:
    // checking it would run the connect button's action on a closed link.
    if (!m_bConnected)
        return;
    BYTE* label = g_DeviceSettings.VersionLabel;
    bool family;
    bool major;
    {
        std::lock_guard lock(g_csModel);
        family = std::memcmp(label, kExpectedVersion, kFamilyLength) == 0;
        major = label[kMajorDigit] == BYTE(kExpectedVersion[kMajorDigit]);
    }
    // While still connected, OnConnectButton disconnects. Queued commands are then dropped, and
    // the mismatch text is shown only when the family matched. Finally the label is overwritten
    // with spaces.
    if (!family || !major) {
        // Not under the send lock: the disconnect waits for the communication thread.
        OnConnectButton();
        {
            std::lock_guard lock(g_csSend);
            m_KTVCommand.ClearCommands();
        }
        if (family)
            ShowVersionMismatch();
        std::lock_guard lock(g_csModel);
        std::memset(label, ' ', sizeof g_DeviceSettings.VersionLabel);
        return;
    }
    {
        // ReadPreset clears g_bOnline, so it is set to 1 only after the call returns.
        std::lock_guard lock(g_csSend);
        RequestDeviceInfo(1);
        ReadPreset(0, 1);
    }
    g_bOnline = 1;
}

void CTALQ50View::ShowVersionMismatch() {
    const CString s(1, kExpectedVersion[kMajorDigit]);
    CString d;
    {
        std::lock_guard lock(g_csModel);
        d.assign(1, char(g_DeviceSettings.VersionLabel[kMajorDigit]));
    }
    const int software = DigitValue(s[0]);
    const int device = DigitValue(d[0]);
    // Equal majors need no message.
    if (software == device)
        return;
    CString text;
    if (g_bChinese) {
        if (software > device)
            text = "设备版本比PC软件版本号低，只有版本号为“ZEFB-MV" + s + ".01到ZEFB-MV" + s +
                   ".99”之间的设备才能和该版本的PC软件连接。";
        else
            text = "PC软件版本比设备版本号低，只有版本号为“ZEFA-MV" + d + ".01到ZEFA-MV" + d +
                   ".99”之间的PC软件才能和该版本的设备连接。";
        AfxMessageBox(text, MB_OK, kBoxWarningZh);
        return;
    }
    if (software > device)
        text = " If device version is lower than the software version, only the device at version, ZEFB-MV" +
               s + ".01 to ZEFB-MV" + s + ".99, can be connected with this software.";
    else
        text =
            " If software version is lower than the device version, only the software at version, ZEFA-MV" +
            d + ".01 to ZEFA-MV" + d + ".99, can be connected with this device.";
    AfxMessageBox(text, MB_OK, kBoxWarningEn);
}

// ---- Notices -----------------------------------------------------------------

void CTALQ50View::ClearLockFlags(int) {
    // The parameter is ignored; both lock flags are cleared.
    g_bPresetLocked = 0;
    g_bDeviceLocked = 0;
}

void CTALQ50View::OnLiveDataReceived(int preset) {
    {
        // The model is loaded from g_DeviceImage and the controls refreshed under the lock. The
        // view is invalidated only after the lock is released.
        CModelLock lock(true);
        ClearLockFlags(preset);
        if (m_pSyncForm)
            m_pSyncForm->ShowUnlockedForm();
        if (m_pSyncModel)
            m_pSyncModel->LoadFromImage(g_DeviceImage, preset);
        g_bNameCheckPending = 0;
        if (m_pSyncForm) {
            m_pSyncForm->UpdateAllControls();
            m_pSyncForm->UpdateOutputControls();
            m_pSyncForm->ShowPresetName();
        }
        g_bOnline = 1;
        g_bTransferBusy = 0;
        COutputGroups::Reset();
    }
    if (m_pSyncForm)
        m_pSyncForm->InvalidateView();
}

void CTALQ50View::OnAllPresetsReceived() {
    if (m_pSyncForm)
        m_pSyncForm->SaveAllPresetsFile();
    g_bTransferBusy = 0;
}

void CTALQ50View::OnRoutingReceived(int) {
    // The parser does not hold the locks while it waits for this notice.
    CModelLock lock(true);
    DeviceSettingsArea& area = g_DeviceSettings;
    area.SystemData[4] = 0;

    g_ModeTable.Lookup(area.InputSettings[0], area.InputSettings[1]);
    // A stored selection of 255 means no selection.
    g_ModeTable.m_nSelection =
        area.InputSettings[4] == 255 ? CModeTable::kSelectionNone : area.InputSettings[4];

    constexpr int kReportedTypes = 8;
    SpkType_ResetStates();
    // The reset leaves 3 (FL-Woofer) in the output types too. Outputs the
    // processor reports no type for hold none: left at 3 they would take
    // FL-Woofer from the others, and the duplicates rule would write the
    // types back at every connection.
    for (int i = 0; i < kOutputCount; ++i)
        g_SpkTypeState[kSpkTypeOutputBase + i] = i < kReportedTypes ? area.SpeakerTypes[i] : 0;
    // When duplicates were removed, the first 8 cleaned types are written back and sent to the
    // processor.
    if (SpkType_RemoveDuplicates()) {
        for (int i = 0; i < kReportedTypes; ++i)
            area.SpeakerTypes[i] = g_SpkTypeState[kSpkTypeOutputBase + i];
        SendCommand(INFO_SPEAKER_TYPES, 0);
    }
    if (m_pSyncForm)
        m_pSyncForm->UpdateStripTypeCaptions();

    ApplySpeakerTypes();
    SpkType_RebuildStates();
    // Each routing notice unlocks the output map and re-enables the strips.
    if (g_bOutputMapLocked) {
        g_bOutputMapLocked = 0;
        if (m_pSyncForm)
            m_pSyncForm->UpdateStripsEnable();
    }

    g_nInputMode = area.InputSettings[0];
    // store is 0, so only the drop-down changes and nothing is sent.
    SelectInputSource(g_nInputMode, 0);

    m_KTVCommand.AddCommand(BuildSystemFrame(INFO_PRESET_NAME, 0));
}

void CTALQ50View::ApplySpeakerTypes() {
    if (!m_pSyncModel)
        return;
    for (int i = 0; i < kOutputCount; ++i) {
        if (CKTV_OutData* output = m_pSyncModel->GetOutput(i))
            output->SetSpeakerType(g_SpkTypeState[kSpkTypeOutputBase + i]);
    }
}

// Types come from each output record in g_DeviceImage. A nonzero keepLock leaves
// g_bOutputMapLocked set.
void CTALQ50View::LoadSpeakerTypes(int keepLock) {
    CModelLock lock(true);
    SpkType_ResetStates();
    for (int i = 0; i < kOutputCount; ++i)
        g_SpkTypeState[kSpkTypeOutputBase + i] = g_DeviceImage[OutputRecordOffset(i) + kRecordSpeakerType];
    if (SpkType_RemoveDuplicates()) {
        for (int i = 0; i < kOutputCount; ++i)
            g_DeviceImage[OutputRecordOffset(i) + kRecordSpeakerType] =
                g_SpkTypeState[kSpkTypeOutputBase + i];
        SendCommand(INFO_SPEAKER_TYPES, 0);
    }
    SpkType_RebuildStates();
    if (!keepLock && g_bOutputMapLocked) {
        g_bOutputMapLocked = 0;
        if (m_pSyncForm)
            m_pSyncForm->UpdateStripsEnable();
    }
}

void CTALQ50View::SelectInputSource(int mode, int store) {
    CModelLock lock(true);
    const int entry = InputSourceEntry(mode);
    if (entry >= 0 && m_pSyncForm)
        m_pSyncForm->SetInputSourceEntry(entry);
    if (!store)
        return;
    // Makes OnStatusReceived skip the next change of mode once, without rewriting the settings or
    // the drop-down. g_nInputMode is not updated here.
    m_bIgnoreStatusMode = 1;
    g_DeviceSettings.InputSettings[0] = BYTE(mode);
    // SystemData[4] is sent only when it had to be cleared.
    if (g_DeviceSettings.SystemData[4] != 0) {
        g_DeviceSettings.SystemData[4] = 0;
        SendCommand(INFO_SYSTEM_DATA, 0);
    }
    SendCommand(INFO_INPUT_SETTINGS, 0);
}

void CTALQ50View::OnStatusReceived(int length) {
    if (!m_bConnected || length != kStatusLength)
        return;
    std::lock_guard lock(g_csModel);
    const int mode = g_DeviceStatus[kStatusInputMode];
    // A status with an unchanged mode does nothing, and does not use up the ignore flag.
    if (mode == g_nInputMode)
        return;
    g_nInputMode = mode;
    if (m_bIgnoreStatusMode) {
        m_bIgnoreStatusMode = 0;
        return;
    }
    g_DeviceSettings.InputSettings[0] = BYTE(mode);
    const int entry = InputSourceEntry(mode);
    if (entry >= 0 && m_pSyncForm)
        m_pSyncForm->SetInputSourceEntry(entry);
}

void CTALQ50View::OnEmptyDataReply() {
    // This disconnect skips the pause used by the connect button. The message is shown even when
    // not connected.
    if (m_bConnected) {
        StopCommThread(1);
        if (g_nLinkMode == 1)
            DisconnectUsb();
        else if (g_nLinkMode == 2)
            DisconnectNetwork();
    }
    AfxMessageBox(LangText("设备异常 请更新固件!", "Please Update the Firmware!"), MB_OK, kBoxWarning);
}

// ---- Senders -----------------------------------------------------------------

void CTALQ50View::SendCommand(int code, int param) {
    // Takes only the send lock, not the model lock.
    if (!m_bConnected)
        return;
    std::lock_guard lock(g_csSend);
    m_KTVCommand.AddCommand(BuildSystemFrame(code, param));
}

void CTALQ50View::SendChannelData(int output, int mode) {
    CModelLock lock(true);
    // Mode 0 handles one output and mode 1 handles all of them; any other mode does nothing. Mode
    // 0 applies the speaker-type defaults even when unlinked.
    if (mode == 0) {
        CKTV_OutData* out = m_pSyncModel ? m_pSyncModel->GetOutput(output) : nullptr;
        if (!out)
            return;
        out->SetSpeakerTypeDefaults(g_SpkTypeState[kSpkTypeOutputBase + output]);
        if (!m_bConnected)
            return;
        SetTransferMute(0);
        m_KTVCommand.AddCommand(BuildSystemFrame(INFO_SPEAKER_TYPES, 0));
        m_KTVCommand.AddCommand(out->SendCrossover());
        QueueMixBlocks(*out);
        SetTransferMute(1);
    } else if (mode == 1) {
        if (!m_bConnected || !m_pSyncModel)
            return;
        SetTransferMute(0);
        m_KTVCommand.AddCommand(BuildSystemFrame(INFO_SPEAKER_TYPES, 0));
        // All crossovers are queued before any mix block, inside one mute.
        for (int i = 0; i < kOutputCount; ++i) {
            if (CKTV_OutData* out = m_pSyncModel->GetOutput(i))
                m_KTVCommand.AddCommand(out->SendCrossover());
        }
        for (int i = 0; i < kOutputCount; ++i) {
            if (CKTV_OutData* out = m_pSyncModel->GetOutput(i))
                QueueMixBlocks(*out);
        }
        SetTransferMute(1);
    }
}

// A new speaker type brings a new mix with its crossover: both go out while
// the master is muted, so the old mix never plays through the new filters.
void CTALQ50View::QueueMixBlocks(CKTV_OutData& out) {
    out.SetMixADirty(0);
    out.SetMixBDirty(0);
    m_KTVCommand.AddCommand(out.PackMixA(1));
    m_KTVCommand.AddCommand(out.PackMixB(1));
}

void CTALQ50View::SendPresetNameResetCurrent(int preset) {
    if (!m_bConnected)
        return;
    CModelLock lock(true);
    BeginUncountedBatch();
    QueueInBatch(BuildSystemFrame(INFO_PRESET_NAME, preset));
    // Zeroed after the name frame is built and before the current-preset frame, so only the latter
    // carries 0.
    g_DeviceSettings.CurrentPreset[0] = 0;
    QueueInBatch(BuildSystemFrame(INFO_CURRENT_PRESET, 0));
}

void CTALQ50View::SendPresetName(int preset) {
    if (!m_bConnected)
        return;
    CModelLock lock(true);
    BeginUncountedBatch();
    QueueInBatch(BuildSystemFrame(INFO_PRESET_NAME, preset));
}

void CTALQ50View::BeginUncountedBatch() {
    // A counted batch still running is not ended early by a new number: the
    // frames join it.
    if (!g_bTransferBusy)
        ++m_nBatch;
}

void CTALQ50View::QueueInBatch(std::unique_ptr<CSendData> frame) {
    if (!frame)
        return;
    frame->SetBatch(m_nBatch);
    m_KTVCommand.AddCommand(std::move(frame));
}

// Mute (0) saves the master byte and zeroes it; restore (1) writes the saved byte back; both queue
// a system frame. Calls must alternate: two mutes in a row would save the already-zeroed value.
void CTALQ50View::SetTransferMute(int restore) {
    CModelLock lock(true);
    if (!restore) {
        m_nSavedMasterOn = g_bMasterOn;
        g_bMasterOn = 0;
    } else {
        g_bMasterOn = BYTE(m_nSavedMasterOn);
    }
    m_KTVCommand.AddCommand(BuildSystemFrame(INFO_SYSTEM_DATA, 0));
}

void CTALQ50View::RequestSystemBlock5(int flag) {
    // Set only when flag is nonzero and a link is open; otherwise cleared.
    g_bSysBlock5Pending = flag != 0 && m_bConnected;
}

void CTALQ50View::RequestSystemBlock2(int flag) {
    g_bSysBlock2Pending = flag != 0 && m_bConnected;
}
