/*
 * Lets the user load, save under a new name, or clear the name of one stored preset chosen in a
 * grid. The button, a double-click, the context menu and a cleared cell all lead to one of the
 * three Start methods. These ignore any cell outside the preset rows and set m_nSelected. The
 * actions edit preset names in g_PresetImages and g_DeviceImage under g_csModel and ask the view
 * to send the change. They also keep the earlier names in m_running, tagged with the view's batch
 * number, so OnBatchFailed can put them back if that batch goes unanswered. While open, the dialog
 * is published in g_pProgramDlg.
 */
#include "app/ProgramDlg.h"

#include "app/DisplayDlg.h"
#include "app/SaveDlg.h"
#include "controls/SharedGdiObjects.h"
#include "link/TALQ50View.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "platform/sys/MessageBox.h"
#include "platform/sys/UserMessages.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace {

constexpr UINT kActionId = 2727;
constexpr UINT kGridId = 2724;
// One fixed header row sits above the preset rows.
constexpr int kRows = kPresetCount + 1;
constexpr int kNameColumnWidth = 262;
constexpr UINT kCellFormat = 0x8025; // centred on one line, an ellipsis at the end
constexpr int kNameCompareBytes = 13;

struct ModeTexts {
    const char* captionZh;
    const char* captionEn;
    const char* actionZh;
    const char* actionEn;
};
// Indexed by Mode, in the order kLoad, kSaveAs, kDelete.
constexpr ModeTexts kModeTexts[] = {
    {"加载 机器预置场景", "Load Machine Preset", "加载", "Load"},
    {"另存为 机器预置场景", "Save As Machine Preset", "保存", "Save"},
    {"删除 机器预置场景", "Delete Machine Preset", "删除", "Delete"},
};

// The code -2 or -3 makes CMessageBox use the fixed Chinese or English prompt caption, with no
// auto-close.
int LangBox(const CString& zh, const CString& en, UINT type = MB_OK) {
    return AfxMessageBox(g_bChinese ? zh : en, type, g_bChinese ? -2 : -3);
}

// Presets count from 1, so preset 1 reads g_PresetImages[0]; callers keep preset in
// 1..kPresetCount.
CString StoredName(int preset) {
    std::lock_guard lock(g_csModel);
    return BytesToString(g_PresetImages[preset - 1] + kPresetNameOffset, kPresetNameSize);
}

// Gives the live image the same name bytes that preset has stored.
void CopyStoredNameToLive(int preset) {
    std::lock_guard lock(g_csModel);
    std::memcpy(g_DeviceImage + kPresetNameOffset, g_PresetImages[preset - 1] + kPresetNameOffset,
                kPresetNameSize);
}

} // namespace

BEGIN_MESSAGE_MAP(CProgramDlg, CDialog)
ON_WM_CTLCOLOR()
ON_BN_CLICKED(2727, &CProgramDlg::OnAction)
ON_NOTIFY(NM_DBLCLK, 2724, &CProgramDlg::OnGridDblClk)
ON_NOTIFY(GRIDN_CELLCLEARED, 2724, &CProgramDlg::OnGridCellCleared)
ON_MESSAGE(UM_PRESET_LOAD, &CProgramDlg::OnPresetLoad)
ON_MESSAGE(UM_PRESET_SAVE_AS, &CProgramDlg::OnPresetSaveAs)
ON_MESSAGE(UM_PRESET_DELETE, &CProgramDlg::OnPresetDelete)
ON_COMMAND(ID_GRID_LOAD_PRESET, &CProgramDlg::OnMenuLoad)
ON_COMMAND(ID_GRID_SAVE_PRESET, &CProgramDlg::OnMenuSaveAs)
ON_COMMAND(ID_GRID_DELETE_PRESET, &CProgramDlg::OnMenuDelete)
END_MESSAGE_MAP()

CProgramDlg::~CProgramDlg() {
    // Cleared only while it still points here, so destroying another instance leaves the published
    // dialog in place.
    if (g_pProgramDlg == this)
        g_pProgramDlg = nullptr;
}

void CProgramDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDCANCEL, m_btnQuit);
    DDX_Control(dx, kActionId, m_btnAction);
    DDX_GridCtrl(dx, kGridId, m_grid);
}

BOOL CProgramDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nSelected = 1;
    SetUpGrid();
    FillPresetList();
    // Published only after the grid is filled. From here on, a transfer disables this dialog
    // rather than the view.
    g_pProgramDlg = this;
    return TRUE;
}

void CProgramDlg::SetUpGrid() {
    m_grid.SetRowCount(kRows);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetColumnWidth(1, kNameColumnWidth);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(FALSE);
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < 2; ++col) {
            GRID_ITEM item;
            item.row = row;
            item.col = col;
            item.mask = GIF_TEXT | GIF_FORMAT;
            item.nFormat = kCellFormat;
            m_grid.SetItemValidated(&item);
        }
    }
    m_grid.SetItemText(0, 0, "No.");
    m_grid.SetItemText(0, 1, "Name");
    // Row 1, the first preset, starts selected and in view, matching m_nSelected.
    m_grid.SetSelectedRange(1, 0, 1, m_grid.GetColumnCount() - 1, FALSE);
    m_grid.EnsureVisible(1, 0);
    m_grid.SetGridColor(RGB(51, 153, 255));
    m_grid.SetFont(&g_fontPresetList);
}

void CProgramDlg::FillPresetList() {
    for (int preset = 1; preset <= kPresetCount; ++preset) {
        // m_strName serves as scratch here and ends up holding the last preset's name.
        m_strName = StoredName(preset);
        m_grid.SetItemText(preset, 1, m_strName);
        m_grid.SetItemText(preset, 0, std::to_string(preset));
    }
    m_grid.SetFocusCell(1, 1);
    SetModeTexts();
    Invalidate();
}

void CProgramDlg::SetModeTexts() {
    m_grid.SetEditable(FALSE);
    // A mode outside kLoad..kDelete shows the Load texts, but OnAction and the double-click then
    // do nothing.
    const ModeTexts& t = kModeTexts[m_nMode >= kLoad && m_nMode <= kDelete ? m_nMode : kLoad];
    const bool zh = g_bChinese != 0;
    SetWindowText(zh ? t.captionZh : t.captionEn);
    m_btnAction.SetWindowText(zh ? t.actionZh : t.actionEn);
    m_grid.SetItemText(0, 0, zh ? "序号" : "No.");
    m_grid.SetItemText(0, 1, zh ? "场景名" : "Preset");
    m_btnQuit.SetWindowText(zh ? "退出" : "Quit");
}

// ---- Ways into an action -------------------------------------------------------

void CProgramDlg::StartLoad(const CGridCellID& cell) {
    // The cell is stored even when it is rejected.
    m_cellLoad = cell;
    // Header row 0 and rows past 6 are ignored, so the actions always see m_nSelected in 1..6.
    if (!IsPresetRow(cell))
        return;
    m_nSelected = cell.row;
    LoadPreset();
}

void CProgramDlg::StartSaveAs(const CGridCellID& cell) {
    m_cellSaveAs = cell;
    if (!IsPresetRow(cell))
        return;
    CSaveDlg prompt(this);
    prompt.m_nPreset = cell.row;
    // Cancel keeps the old name and sends nothing; only OK copies the typed name and saves it.
    if (prompt.DoModal() != IDOK)
        return;
    m_strName = prompt.m_strName;
    m_nSelected = cell.row;
    SaveAsPreset();
}

void CProgramDlg::StartDelete(const CGridCellID& cell) {
    m_cellDelete = cell;
    if (!IsPresetRow(cell))
        return;
    m_nSelected = cell.row;
    DeletePreset();
}

void CProgramDlg::OnAction() {
    // The button acts on the focus cell, which FillPresetList sets to row 1.
    const CGridCellID focus = m_grid.GetFocusCell();
    switch (m_nMode) {
    case kLoad:
        StartLoad(focus);
        break;
    case kSaveAs:
        StartSaveAs(focus);
        break;
    case kDelete:
        StartDelete(focus);
        break;
    default:
        break;
    }
}

void CProgramDlg::OnGridDblClk(NMHDR* hdr, LRESULT*) {
    const auto* notice = reinterpret_cast<const GridNotify*>(hdr);
    const CGridCellID cell(notice->iRow, notice->iColumn);
    switch (m_nMode) {
    case kLoad:
        m_cellLoad = cell;
        // Only the cell is kept here; the action runs from the posted message after this
        // notification handler has returned.
        PostMessage(UM_PRESET_LOAD);
        break;
    case kSaveAs:
        m_cellSaveAs = cell;
        PostMessage(UM_PRESET_SAVE_AS);
        break;
    case kDelete:
        m_cellDelete = cell;
        PostMessage(UM_PRESET_DELETE);
        break;
    default:
        break;
    }
}

void CProgramDlg::OnGridCellCleared(NMHDR* hdr, LRESULT*) {
    const auto* notice = reinterpret_cast<const GridNotify*>(hdr);
    // A cleared cell always means delete, whatever the mode.
    StartDelete(CGridCellID(notice->iRow, notice->iColumn));
}

LRESULT CProgramDlg::OnPresetLoad(WPARAM, LPARAM) {
    StartLoad(m_cellLoad);
    return 0;
}

LRESULT CProgramDlg::OnPresetSaveAs(WPARAM, LPARAM) {
    StartSaveAs(m_cellSaveAs);
    return 0;
}

LRESULT CProgramDlg::OnPresetDelete(WPARAM, LPARAM) {
    StartDelete(m_cellDelete);
    return 0;
}

void CProgramDlg::OnMenuLoad() {
    StartLoad(m_grid.GetRightClickCell());
}

void CProgramDlg::OnMenuSaveAs() {
    StartSaveAs(m_grid.GetRightClickCell());
}

void CProgramDlg::OnMenuDelete() {
    StartDelete(m_grid.GetRightClickCell());
}

// ---- The actions ---------------------------------------------------------------

bool CProgramDlg::IsLinkGone() const {
    // A missing view does not count as a lost link; the callers test m_pView themselves.
    if (!m_pView || m_pView->m_bConnected)
        return false;
    // The link went while the dialog was open: it says so as a transfer
    // started without a link does, and nothing changes.
    m_pView->ShowConnectFailed();
    return true;
}

CProgramDlg::SavedNames CProgramDlg::NamesNow(int stored) {
    SavedNames names;
    names.preset = stored;
    std::lock_guard lock(g_csModel);
    // With stored 0, as a load passes, the stored field stays zeroed.
    if (stored >= 1 && stored <= kPresetCount)
        std::memcpy(names.stored, g_PresetImages[stored - 1] + kPresetNameOffset, kPresetNameSize);
    std::memcpy(names.live, g_DeviceImage + kPresetNameOffset, kPresetNameSize);
    names.current = g_DeviceSettings.CurrentPreset[0];
    return names;
}

void CProgramDlg::Running(SavedNames before) {
    // Read after the send has queued its frames, so this is the batch just queued. Any earlier
    // m_running is overwritten, so only the latest action can be taken back.
    before.batch = m_pView->m_nBatch;
    m_running = before;
}

void CProgramDlg::LoadPreset() {
    if (!m_pView || IsLinkGone() || !g_bOnline)
        return;
    // A load changes only the live name and current preset, so no stored name is saved.
    // NamesNow(0) leaves preset at 0, and OnBatchFailed then skips the stored copy.
    const SavedNames before = NamesNow(0);
    CopyStoredNameToLive(m_nSelected);
    m_pView->ReadPreset(m_nSelected, 1);
    Running(before);
}

void CProgramDlg::SaveAsPreset() {
    if (m_strName.empty()) {
        LangBox("机器预置场景名不能为空!", "The machine preset name can not be empty!");
        return;
    }
    if (IsBlank(m_strName)) {
        LangBox("机器预置场景名不能全为空格!", "The machine preset name can not be all spaces!");
        return;
    }
    BYTE field[kPresetNameSize] = {};
    // A name the field cannot hold ends the save without a message.
    if (!StringToBytesZ(field, kPresetNameSize, m_strName))
        return;
    {
        std::lock_guard lock(g_csModel);
        // The test runs under the model lock, so the stored names cannot change while they are
        // compared.
        if (IsPresetNameDuplicate(m_nSelected - 1, field, 1, kNameCompareBytes)) {
            LangBox("已有相同的机器预置场景名!", "Have been the same machine preset name!");
            return;
        }
    }
    // Checked after validation, so a bad name is reported even without a link, and before anything
    // is written.
    if (IsLinkGone())
        return;
    // Taken before the new name is written, so it holds the name the processor last had for this
    // preset.
    const SavedNames before = NamesNow(m_nSelected);
    {
        std::lock_guard lock(g_csModel);
        std::memcpy(g_PresetImages[m_nSelected - 1] + kPresetNameOffset, field, kPresetNameSize);
    }
    m_grid.SetItemText(m_cellSaveAs.row, 1, m_strName);
    CopyStoredNameToLive(m_nSelected);
    // Without a view, the name changes only locally and nothing is recorded for taking back.
    if (m_pView) {
        m_pView->MarkPresetNameChanged(1);
        m_pView->SendPreset(m_nSelected, 1);
        Running(before);
    }
}

void CProgramDlg::OnBatchFailed(unsigned batch) {
    // Only the batch recorded by the latest action counts. Exchange clears the record, so a second
    // report of the same batch does nothing.
    if (!m_running || m_running->batch != batch)
        return;
    // The action's frames went unanswered: the names are those the
    // processor was last known to hold, and the list shows them.
    const SavedNames before = *std::exchange(m_running, std::nullopt);
    {
        std::lock_guard lock(g_csModel);
        if (before.preset >= 1 && before.preset <= kPresetCount)
            std::memcpy(g_PresetImages[before.preset - 1] + kPresetNameOffset, before.stored,
                        kPresetNameSize);
        std::memcpy(g_DeviceImage + kPresetNameOffset, before.live, kPresetNameSize);
        g_DeviceSettings.CurrentPreset[0] = before.current;
    }
    // The grid is refreshed from the restored bytes, not from m_strName.
    if (before.preset >= 1 && before.preset <= kPresetCount)
        m_grid.SetItemText(before.preset, 1, StoredName(before.preset));
    Invalidate();
}

void CProgramDlg::DeletePreset() {
    const CString n = std::to_string(m_nSelected);
    // Only YES answers IDYES; a dismissed box gives IDNO and nothing happens.
    if (LangBox("是否删除第" + n + "组场景?", "Are you delete No." + n + " preset?", MB_YESNO) != IDYES)
        return;
    if (IsLinkGone()) {
        // The Delete key may have emptied the cell already; the name stays.
        m_grid.SetItemText(m_cellDelete.row, 1, StoredName(m_nSelected));
        return;
    }
    // Offline, the delete stops without a message.
    if (!g_bOnline)
        return;
    const SavedNames before = NamesNow(m_nSelected);
    m_strName.clear();
    {
        std::lock_guard lock(g_csModel);
        std::memset(g_PresetImages[m_nSelected - 1] + kPresetNameOffset, 0, kPresetNameSize);
    }
    m_grid.SetItemText(m_cellDelete.row, 1, "");
    if (!m_pView)
        return;
    // Deleting the preset in use goes through the view's ResetCurrent call instead of the plain
    // name send.
    if (g_DeviceSettings.CurrentPreset[0] == m_nSelected)
        m_pView->SendPresetNameResetCurrent(m_nSelected);
    else
        m_pView->SendPresetName(m_nSelected);
    Running(before);
}

BOOL CProgramDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        // Neither key acts or closes the dialog; every key goes on to the
        // focused control untouched by the dialog's keyboard handling.
        if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)
            SetFocus();
        return FALSE;
    }
    return CDialog::PreTranslateMessage(msg);
}

HBRUSH CProgramDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    // Only the dialog background gets the shared brush; controls keep the base brush.
    return ctlColor == CTLCOLOR_DLG ? HBRUSH(g_brDlgBk) : brush;
}
