// The system menu's two dialogs: the firmware update and the about box.

#include "app/TALQ50Form.h"
#include "app/UpgradeDlg.h"
#include "app/VersionDlg.h"
#include "link/LinkGlobals.h"
#include "link/LinkProgress.h"

#include <mutex>

// Both dialogs are owned by the main window, which stays disabled while
// they are open.
void CTALQ50Form::OnFirmwareUpdate() {
    CUpgradeDlg dialog(m_link, GetTopLevelParent());
    g_bReconnectPending = 0;
    dialog.DoModal();
    // The dialog withdrew its bar and label when it closed; whatever the
    // update left half done is over now.
    g_bReconnectPending = 0;
    {
        std::lock_guard lock(g_csFirmwareUi);
        g_pFirmwareProgress = nullptr;
        g_pUpdateStatusLabel = nullptr;
    }
    CTALQ50View::EndUpdateMode();
    g_bFirmwareRebooting = 0;
    // An update whose link never opened (or never reopened after the
    // restart) leaves its link mode set: the processor's arrival and the
    // network's connect would take the program for connected.
    if (!m_link.m_bConnected)
        m_link.ClearLinkMode();
}

void CTALQ50Form::OnVersion() {
    CVersionDlg dialog(GetTopLevelParent());
    dialog.DoModal();
}
