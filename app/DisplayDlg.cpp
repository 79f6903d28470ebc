/*
 * Runs one modeless transfer popup for the view. CreateForView builds it hidden, then publishes it
 * in g_pDisplayDlg and its bar in g_pTransferProgress; the static wrappers pass the link's
 * requests on to it and do nothing while no popup exists. Show disables one window, raises the
 * popup above all others and starts a 200 ms timer. Each tick blinks the label while
 * g_bTransferBusy is set, and calls Close once it is clear. Close is the only place that enables
 * again the windows Disable recorded.
 */
#include "app/DisplayDlg.h"

#include "link/LinkProgress.h"
#include "model/Globals.h"

#include <algorithm>

CDisplayDlg* g_pDisplayDlg = nullptr;
CDialog* g_pProgramDlg = nullptr;

namespace {

constexpr UINT kLabelId = 1433;
constexpr UINT kProgressId = 2777;
constexpr COLORREF kBlue = RGB(0, 0, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);

} // namespace

BEGIN_MESSAGE_MAP(CDisplayDlg, CDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_CLOSE()
END_MESSAGE_MAP()

void CDisplayDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kLabelId, m_label);
    DDX_Control(dx, kProgressId, m_progress);
}

BOOL CDisplayDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_brBack.CreateSolidBrush(RGB(229, 229, 229));
    m_label.SetFontStyle("", 18, kBlue, 0x21);
    m_label.SetBackColor(RGB(230, 230, 230));
    m_strTextZh = "数据正在传输中";
    m_strTextEn = "Data transmission";
    m_bOtherWindow = 0;
    return TRUE;
}

// A window is recorded only when this call is what disabled it. A null, destroyed or already
// disabled window is left alone, so Close never enables a window something else disabled, and a
// repeated Show for the same window records it once.
void CDisplayDlg::Disable(CWnd* wnd) {
    if (!wnd || !wnd->GetSafeHwnd() || !wnd->IsWindowEnabled())
        return;
    wnd->EnableWindow(FALSE);
    m_disabled.push_back(wnd->GetSafeHwnd());
}

void CDisplayDlg::Show(int otherWindow) {
    m_bOtherWindow = otherWindow;
    if (g_bChinese) {
        m_label.SetText(m_strTextZh);
        SetWindowText("数据传输");
    } else {
        m_label.SetText(m_strTextEn);
        SetWindowText(m_strTextEn);
    }
    // A batch started from the main window (flag 1 with no preset dialog
    // open) must not be interrupted from it either: a click or key there
    // would go offline or change what is being written.
    Disable(otherWindow && g_pProgramDlg ? g_pProgramDlg : m_pOwner);
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Starts at 1, so the first tick flips it to 0 and turns the text red; later ticks alternate
    // red and blue.
    m_bBlink = 1;
    CenterWindow(m_pOwner);
    ShowWindow(SW_SHOW);
    // Setting a timer with the same id replaces one already running, so a repeated Show still
    // gives a single 200 ms tick.
    SetTimer(kBlinkTimer, kBlinkMs);
}

void CDisplayDlg::Close() {
    KillTimer(kBlinkTimer);
    // A handle with no window object behind it any more yields null and is skipped.
    for (HWND hwnd : m_disabled)
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
            wnd->EnableWindow(TRUE);
    // Emptied so that a later Close, including the one CreateForView makes, enables nothing twice.
    m_disabled.clear();
    m_bOtherWindow = 0;
    m_bBlink = 0;
    ShowWindow(SW_HIDE);
}

void CDisplayDlg::OnTimer(UINT_PTR id) {
    if (id != kBlinkTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // While a transfer is reported, a tick only swaps the colour. The first tick after it clears
    // sets the end text and calls Close, which also kills this timer.
    if (g_bTransferBusy) {
        m_bBlink = !m_bBlink;
        m_label.SetTextColor(m_bBlink ? kBlue : kRed);
        return;
    }
    m_label.SetText(g_bChinese ? "数据传输结束" : "End of data transmission");
    Close();
}

HBRUSH CDisplayDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    // Only the dialog's own background gets the grey brush; every control keeps the brush the base
    // class chose.
    return ctlColor == CTLCOLOR_DLG ? HBRUSH(m_brBack) : brush;
}

BOOL CDisplayDlg::PreTranslateMessage(MSG* msg) {
    // Neither key may close the popup: the focus goes to it and the key is
    // dispatched without the dialog's keyboard handling.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        SetFocus();
        return FALSE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- The view's share ----------------------------------------------------------

CDisplayDlg* CDisplayDlg::CreateForView(CWnd* view) {
    auto* popup = new CDisplayDlg(view);
    // On failure the object is deleted and neither global is set, so the wrappers stay no-ops.
    if (!popup->Create(IDD, view)) {
        delete popup;
        return nullptr;
    }
    // Hides the newly created window and starts it with an empty disabled list.
    popup->Close();
    g_pDisplayDlg = popup;
    // This points into the popup, so it must be cleared before the popup is deleted, as
    // DestroyForView does.
    g_pTransferProgress = &popup->m_progress;
    return popup;
}

void CDisplayDlg::DestroyForView() {
    g_pTransferProgress = nullptr;
    // The global is nulled before the delete, so a second call deletes nothing.
    delete std::exchange(g_pDisplayDlg, nullptr);
}

void CDisplayDlg::ShowTransferPopup(int mode) {
    if (g_pDisplayDlg)
        g_pDisplayDlg->Show(mode);
}

void CDisplayDlg::SetProgressRanges(int upper) {
    SetPopupProgressRange(upper);
    // The firmware bar gets the same upper bound, with its range also starting at 0.
    WithFirmwareProgress([upper](ILinkProgressBar& bar) { bar.SetRange(0, upper); });
}

void CDisplayDlg::SetPopupProgressRange(int upper) {
    if (g_pDisplayDlg)
        g_pDisplayDlg->m_progress.SetRange(0, upper);
}

void CDisplayDlg::CloseTransferPopup() {
    if (g_pDisplayDlg)
        g_pDisplayDlg->Close();
}
