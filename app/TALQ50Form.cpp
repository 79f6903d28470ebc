// The main view's start-up, painting, dragging, closing, language and menus.

#include "app/TALQ50Form.h"

#include "app/INIT.h"
#include "app/MessageBox.h"
#include "controls/PaintBitmap.h"
#include "controls/SharedGdiObjects.h"
#include "link/Net_Socket.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/TALQ50Doc.h"
#include "pages/output/LinkGroups.h"
#include "platform/gdi/Dc.h"
#include "platform/res/Resources.h"
#include "platform/sys/Shell.h"
#include "platform/sys/ShellFolders.h"
#include "platform/sys/UserMessages.h"
#include "platform/win/PaintDC.h"
#include "platform/win/ShellOpen.h"
#include "platform/win/TopLevel.h"

#include <algorithm>
#include <iterator>

// Set only in OnInitialUpdate, not by the constructor. The destructor clears it only while it
// still points at this instance, so it never wipes the pointer of a view built later.
CTALQ50Form* g_pView = nullptr;

namespace {

// These control ids tie the message map and DoDataExchange to the controls of template
// kTemplateId, so a renumbered control must be changed in both places here.
constexpr UINT kTabId = 1368;
constexpr UINT kConnectId = 1413;
constexpr UINT kOutputMapId = 1415;
constexpr UINT kMinimizeId = 2772;
constexpr UINT kCloseId = 2773;
constexpr UINT kSourceId = 2820;
constexpr UINT kMixerId = 2823;
constexpr UINT kPresetMenuId = 8801;
constexpr UINT kSystemMenuId = 8802;
// Menu command ids. kHelpItem is also a row of kMenuTexts, while kLanguageItem and kRestoreItem
// get their texts separately at the end of SetMenuTexts.
constexpr UINT kLanguageItem = 729;
constexpr UINT kHelpItem = 730;
constexpr UINT kFirmwareItem = 727;
constexpr UINT kVersionItem = 731;
constexpr UINT kRestoreItem = 32779;
constexpr UINT kSaveAllItem = 726;
// The pause between the factory restore's confirmation and the restore.
constexpr UINT_PTR kRestoreTimer = 10000;
// OnRestoreFactory starts the timer with this period, and OnTimer kills it on its first tick, so
// the restore runs once, about a second after the confirmation.
constexpr UINT kRestoreDelayMs = 1000;

// OnPaint picks one of these two by g_bChinese each time it paints.
constexpr UINT kBackgroundZh = 285;
constexpr UINT kBackgroundEn = 284;

// Both lists must keep the same count and order: FillSourceList fills from either one but walks
// the entries by the size of kSourcesEn.
const char* const kSourcesZh[] = {"高电平", "AUX", "蓝牙", "光纤", "同轴"};
const char* const kSourcesEn[] = {"Hi.Level", "RCA In", "Bluetooth", "Optical", "Coaxial"};

// A string id that the provider cannot resolve yields an empty CString instead of failing, so a
// missing entry shows as a blank menu text.
CString ResString(UINT id) {
    return platform::res::Provider().String(id).value_or(CString());
}

// Menu items and the string entries of their two texts.
struct MenuText {
    UINT item;
    UINT zh;
    UINT en;
};
// Each row gives a menu item's command id, then its Chinese and its English string id.
// SetMenuTexts writes each row into both the preset and the system menu and ignores whether the
// item is present there.
constexpr MenuText kMenuTexts[] = {
    {720, 6100, 6120}, {721, 6101, 6121}, {722, 6102, 6122}, {723, 6103, 6123},       {724, 6104, 6124},
    {725, 6105, 6125}, {726, 6106, 6126}, {727, 6110, 6130}, {kHelpItem, 6113, 6133}, {731, 6114, 6134},
};

} // namespace

// Commands 720 to 725 are bound by their bare numbers; the other menu items go through the named
// constants above.
BEGIN_MESSAGE_MAP(CTALQ50Form, CFormView)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_DESTROY()
ON_NOTIFY(TCN_SELCHANGE, kTabId, &CTALQ50Form::OnTabSelChange)
ON_MESSAGE(WM_SETTINGCHANGE, &CTALQ50Form::OnSettingChange)
ON_BN_CLICKED(kMinimizeId, &CTALQ50Form::OnMinimizeButton)
ON_BN_CLICKED(kCloseId, &CTALQ50Form::OnCloseButton)
ON_BN_CLICKED(kMixerId, &CTALQ50Form::OnMixerButton)
ON_BN_CLICKED(kOutputMapId, &CTALQ50Form::OnOutputMapButton)
ON_BN_CLICKED(kPresetMenuId, &CTALQ50Form::OnPresetMenuButton)
ON_BN_CLICKED(kSystemMenuId, &CTALQ50Form::OnSystemMenuButton)
ON_COMMAND(kLanguageItem, &CTALQ50Form::OnLanguage)
ON_COMMAND(kHelpItem, &CTALQ50Form::OnHelp)
ON_COMMAND(kFirmwareItem, &CTALQ50Form::OnFirmwareUpdate)
ON_COMMAND(kVersionItem, &CTALQ50Form::OnVersion)
ON_COMMAND(kRestoreItem, &CTALQ50Form::OnRestoreFactory)
ON_COMMAND(kSaveAllItem, &CTALQ50Form::OnSaveAllPresets)
ON_COMMAND(720, &CTALQ50Form::OnLoadMachinePreset)
ON_COMMAND(721, &CTALQ50Form::OnSaveAsMachinePreset)
ON_COMMAND(722, &CTALQ50Form::OnDeleteMachinePreset)
ON_COMMAND(723, &CTALQ50Form::OnLoadPresetFile)
ON_COMMAND(724, &CTALQ50Form::OnLoadAllPresetsFile)
ON_COMMAND(725, &CTALQ50Form::OnSavePresetFile)
ON_WM_TIMER()
ON_MESSAGE(UM_SELECT_OUTPUT, &CTALQ50Form::OnSelectOutputMsg)
ON_MESSAGE(UM_SPEAKER_TYPE_SELECTED, &CTALQ50Form::OnSpeakerTypeMsg)
ON_MESSAGE(UM_STRIP_GAIN_CHANGED, &CTALQ50Form::OnStripGainMsg)
ON_MESSAGE(UM_STRIP_DELAY_CHANGED, &CTALQ50Form::OnStripDelayMsg)
ON_MESSAGE(UM_STRIP_ENABLE_TOGGLED, &CTALQ50Form::OnStripEnableMsg)
ON_MESSAGE(UM_MASTER_GAIN_CHANGED, &CTALQ50Form::OnMasterGainMsg)
ON_MESSAGE(UM_DROPLIST_SELECTED, &CTALQ50Form::OnDropListMsg)
ON_MESSAGE(UM_PRESET_NAME_CHANGED, &CTALQ50Form::OnPresetNameChanged)
ON_MESSAGE(UM_SHELL_OPEN_FAILED, &CTALQ50Form::OnShellOpenFailed)
END_MESSAGE_MAP()

CTALQ50Form::CTALQ50Form(CTALQ50Doc* doc)
    : CFormView(kTemplateId), m_pDoc(doc), m_modelLink(doc->m_KTVData),
      m_pNet(std::make_unique<CNet_Socket>()) {}

// The link is stopped first, so nothing from the link moves the popup's bar while it is destroyed.
// Then the global pointer is cleared and the window is destroyed last.
CTALQ50Form::~CTALQ50Form() {
    StopLink();
    // The stopped link no longer moves the popup's bar.
    CDisplayDlg::DestroyForView();
    if (g_pView == this)
        g_pView = nullptr;
    DestroyWindow();
}

void CTALQ50Form::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, kMixerId, m_btnMixer);
    DDX_Control(dx, kOutputMapId, m_btnOutputMap);
    DDX_Control(dx, kMinimizeId, m_btnMinimize);
    DDX_Control(dx, kCloseId, m_btnClose);
    DDX_Control(dx, kPresetMenuId, m_btnPresetMenu);
    DDX_Control(dx, kSystemMenuId, m_btnSystemMenu);
    DDX_Control(dx, kConnectId, m_btnConnect);
    DDX_Control(dx, kTabId, m_tab);
    DDX_Control(dx, kSourceId, m_cbSource);
}

// ---- Start-up --------------------------------------------------------------------

void CTALQ50Form::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    g_pView = this;
    // The link is wired up before anything that goes through it: SaveDspMcuSettings and
    // SelectInputSource further down both call into m_link.
    m_link.SetFormWindow(m_hWnd);
    m_link.SetSyncForm(this);
    m_link.SetSyncModel(&m_modelLink);
    m_link.SetDocument(m_pDoc);
    m_link.SetNetLink(m_pNet.get());

    m_bmpBackgroundZh.LoadBitmap(kBackgroundZh);
    m_bmpBackgroundEn.LoadBitmap(kBackgroundEn);
    // This must be set before SetUpForm, which hands m_pData to the output page, the gain panel
    // and every strip.
    m_pData = &m_pDoc->m_KTVData;
    m_strStartFolder = GetCurrentDirectory();
    // Clears the link table entries 1 through kOutputCount; entry 0 is left as it is.
    std::fill(g_OutLinkTable + 1, g_OutLinkTable + 1 + kOutputCount, 0);
    // The help paths hang on the folder captured just above, at start-up; GetHelpPath later picks
    // one of them by language.
    m_strHelpZh = m_strStartFolder + "/CH_Help.chm";
    m_strHelpEn = m_strStartFolder + "/EN_Help.chm";
    m_link.m_strFirmwareFolder = platform::DocumentsFolder();
    m_link.m_bConnected = 0;

    ReadDspMcuSettings();
    // If no language is stored, the current g_bChinese decides it and is written back. Otherwise
    // the stored text wins, and any text other than exactly "Chinese" means English.
    if (g_strLanguage.empty()) {
        g_strLanguage = g_bChinese ? "Chinese" : "English";
        SaveDspMcuSettings();
    } else {
        g_bChinese = g_strLanguage == "Chinese";
    }

    // SetUpForm creates the controls and menus that SwitchLanguage(0) then fills in the current
    // language, without toggling it. Only after that are the page shown and the input source
    // chosen, the latter with store 0.
    SetUpForm();
    SwitchLanguage(0);
    SelectPage(g_nCurPage, 0);
    SelectInputSource(g_DeviceSettings.InputSettings[0], 0);
    UpdateTitle();
    SaveFolderSettings(0);
    ReadLineSetting();
    // The drag area is the whole client rectangle as it is at this moment; nothing here updates it
    // later.
    GetClientRect(&m_rcDrag);
    m_bDragging = FALSE;
    // Registers for HID notices, ensures the USB key and posts the automatic connect.
    m_link.InitLink();
}

void CTALQ50Form::SetUpForm() {
    m_cbSource.SetBitmap(763, 764);
    m_cbSource.CreateDropList(this, kSourceId);
    m_cbSource.ResetContent();
    // The list is filled in Chinese whatever the language is; the SwitchLanguage(0) that follows
    // SetUpForm refills it through FillSourceList.
    for (const char* text : kSourcesZh)
        m_cbSource.AddString(text);
    m_cbSource.SetUserFlag(1);
    if (g_bChinese)
        m_btnOutputMap.SetBitmaps(1125, 1126, 1126);
    else
        m_btnOutputMap.SetBitmaps(1129, 1130, 1130);
    m_btnMinimize.SetBitmaps(4946, 4947, 4947);
    m_btnClose.SetBitmaps(4948, 4949, 4949);

    m_tab.SetBkgndColor(RGB(227, 228, 238));
    m_tab.EnableDraw(2);
    CEnTabCtrl::EnableDraw(0x1F, 0x1F);
    m_tab.RedrawWindow();
    // The page fills the frame: the tab headers take no room.
    m_tab.SetItemSize(CSize(-1, -20));

    // The output page is a child of the tab control, sized to the tab's display area, and stays
    // hidden until SelectPage shows it.
    m_dlgOutput.Create(COutputDlg::kTemplate, &m_tab);
    m_dlgOutput.SetChannelArray(m_pData);
    CRect page;
    m_tab.GetClientRect(&page);
    m_tab.AdjustRect(FALSE, &page);
    m_dlgOutput.ShowPage(SW_HIDE);
    m_dlgOutput.MoveWindow(&page);
    m_dlgOutput.view = &m_link;
    m_dlgOutput.SetForm(this);
    m_dlgOutput.ShowPage(SW_HIDE);
    m_dlgOutput.RefreshPage();

    // A mask colour with 0xFF in its top byte takes the picture's corner pixel.
    constexpr COLORREF kCornerPixel = 0xFF000000;
    m_dlgGain.Create(CGainDlg::IDD, this);
    m_dlgGain.m_pView = &m_link;
    m_dlgGain.m_pData = m_pData;
    m_dlgGain.SetFaderBitmaps(357, 357, TRUE, kCornerPixel, 0, 0);
    m_dlgGain.SetFaderThumb(358, 282, TRUE, kCornerPixel, 0, 0);
    m_dlgGain.SetFaderRange(0, CGainDlg::kMaxValue, TRUE);
    m_dlgGain.MoveWindow(25, kStripTop, 84, 220);
    m_dlgGain.ShowWindow(SW_SHOW);
    CDisplayDlg::CreateForView(this);

    // Each strip is bound to its output number and to that output's data, and it takes the speaker
    // type stored for it in g_SpkTypeState, offset by kSpkTypeOutputBase.
    for (int i = 0; i < kOutputCount; ++i) {
        COutRoute_Dlg& strip = m_strips[std::size_t(i)];
        strip.m_pParent = this;
        strip.Create(COutRoute_Dlg::IDD, this);
        strip.SetBackgroundBitmap(1151);
        // Each strip uses its own run of three picture ids. For i = 2 these are 824 normal, 823
        // and 825, that is, 817 + 3i through 819 + 3i.
        strip.SetSelectButtonBitmaps(818 + 3 * i, 817 + 3 * i, 819 + 3 * i);
        strip.SetGainSliderChannel(281, 281, TRUE, kCornerPixel, 0, 0);
        strip.SetGainSliderThumb(358, 280, TRUE, kCornerPixel, 0, 0);
        // StripX(i) is int(142.5 * i + 144). So strip 0 sits at x 144, strip 1 at 286 (286.5 cut
        // down), and strip 2 at 429.
        strip.MoveWindow(StripX(i), kStripTop, 140, 221);
        // Outputs 9-12 appear once a processor's live data arrived.
        strip.ShowWindow(i < 8 ? SW_SHOW : SW_HIDE);
        strip.m_nOutput = i;
        strip.m_pOutData = m_pData->GetOutput(i);
        strip.SetSelectLatched(FALSE);
        strip.UpdateTypeCaption();
        ApplySpeakerTypeMix(i, g_SpkTypeState[kSpkTypeOutputBase + i]);
    }
    // g_nCurOutChannel indexes m_strips directly, so it must already lie between 0 and
    // kOutputCount - 1.
    m_strips[std::size_t(g_nCurOutChannel)].SetSelectLatched(TRUE);
    m_dlgOutput.SetPositionSelected(g_SpkTypeState[kSpkTypeOutputBase + g_nCurOutChannel], 1);
    m_dlgGain.SetFaderPos(g_nMasterVolume);
    // The values are shown only once every strip exists and has its speaker type mix applied.
    for (COutRoute_Dlg& strip : m_strips)
        ShowStripValues(strip);
    // The menus must be loaded here, because SetMenuTexts, run from ApplyLanguage right after
    // SetUpForm, rewrites their items.
    m_menuPreset.LoadMenu(112);
    m_menuSystem.LoadMenu(113);
    m_menuInterface.LoadMenu(114);
    // The system menu offers no way into the noise gate.
    if (CMenu* popup = m_menuSystem.GetSubMenu(0))
        popup->RemoveMenu(1, MF_BYPOSITION);
}

// The output page is the only page there is.
void CTALQ50Form::SelectPage(int, int) {
    m_dlgOutput.ShowPage(SW_SHOW);
    m_dlgOutput.ShowChannel();
}

// This also shows the strips of outputs 9 to 12, which SetUpForm left hidden.
void CTALQ50Form::ShowUnlockedForm() {
    for (COutRoute_Dlg& strip : m_strips)
        strip.ShowWindow(SW_SHOW);
}

// The values are read afresh from the model on each call, so they reflect whatever the link last
// stored there.
void CTALQ50Form::ShowStripValues(COutRoute_Dlg& strip) {
    const CKTV_OutData* out = m_pData->GetOutput(strip.m_nOutput);
    strip.SetGain(out->GetGain());
    strip.SetDelay(out->GetDelay());
    strip.SetEnable(out->GetEnable());
}

void CTALQ50Form::InvalidateStrips() {
    // This invalidates without erasing; the background comes from OnPaint alone in any case.
    InvalidateRect(&m_rcStrips, FALSE);
}

// ---- Painting and dragging -------------------------------------------------------

void CTALQ50Form::OnPaint() {
    CPaintDC dc(this);
    CBitmap& bitmap = g_bChinese ? m_bmpBackgroundZh : m_bmpBackgroundEn;
    // The whole skinned background is drawn here, since OnEraseBkgnd erases nothing.
    PaintBitmap(dc, bitmap);
}

BOOL CTALQ50Form::OnEraseBkgnd(CDC*) {
    // Returning TRUE reports the background as erased, so nothing is painted over before OnPaint
    // draws the bitmap.
    return TRUE;
}

HBRUSH CTALQ50Form::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // The form's dialog background takes the shared brush g_brDlgBk; every other control type gets
    // the base class's colours.
    if (ctlColor == CTLCOLOR_DLG)
        return g_brDlgBk;
    return CFormView::OnCtlColor(dc, wnd, ctlColor);
}

void CTALQ50Form::OnLButtonDown(UINT flags, CPoint point) {
    // A press inside the drag area first asks the platform to move the top-level window itself.
    // The manual drag with mouse capture starts only when there is no top-level parent or that
    // request fails.
    if (m_rcDrag.PtInRect(point)) {
        CWnd* top = GetTopLevelParent();
        if (!top || !platform::win::StartSystemMove(top->GetSafeHwnd())) {
            SetCapture();
            m_ptDragStart = point;
            m_bDragging = TRUE;
        }
    }
    CFormView::OnLButtonDown(flags, point);
}

void CTALQ50Form::OnMouseMove(UINT flags, CPoint point) {
    if (m_bDragging) {
        POINT cursor = point;
        ClientToScreen(&cursor);
        // The window is placed so the grabbed point stays under the cursor. With the cursor at
        // screen (500, 300) and the drag started at (40, 10), the window goes to (460, 290).
        if (CWnd* top = GetTopLevelParent())
            top->SetWindowPos(nullptr, cursor.x - m_ptDragStart.x, cursor.y - m_ptDragStart.y, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER);
    }
    CFormView::OnMouseMove(flags, point);
}

void CTALQ50Form::OnLButtonUp(UINT flags, CPoint point) {
    if (m_bDragging) {
        m_bDragging = FALSE;
        ReleaseCapture();
    }
    CFormView::OnLButtonUp(flags, point);
}

// The mouse taken from a drag (the view or the main window disabled under
// it) brings no release: the window stays where the drag left it, and the
// pointer coming back with its button up moves it no further.
void CTALQ50Form::OnCaptureChanged(CWnd*) {
    m_bDragging = FALSE;
}

BOOL CTALQ50Form::PreTranslateMessage(MSG* msg) {
    // Returning FALSE lets these keys go on to normal dispatch after the focus change.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // Moving the focus makes an edit commit what was typed; the key
        // closes and resets nothing.
        SetFocus();
        return FALSE;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        m_dlgOutput.FocusBandEdit();
        return FALSE;
    }
    return CFormView::PreTranslateMessage(msg);
}

// ---- Shut-down -------------------------------------------------------------------

void CTALQ50Form::StopLink() {
    // The guard makes repeat calls do nothing; the close button, OnDestroy and the destructor can
    // each reach this method.
    if (m_bLinkStopped)
        return;
    m_bLinkStopped = true;
    m_link.UnregisterHidNotification();
    m_link.StopCommThread(0);
    m_link.ClearUsbInUseMark();
    // m_pNet is checked for null before the ping is stopped.
    if (m_pNet)
        m_pNet->StopPing(0);
}

void CTALQ50Form::OnMinimizeButton() {
    // Posted, so the minimize happens after this handler returns.
    if (CWnd* top = GetTopLevelParent())
        top->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void CTALQ50Form::OnCloseButton() {
    StopLink();
    // This flag tells OnDestroy that StopLink has already run on the close path.
    m_bClosing = 1;
    // Posted: the frames go once this handler has returned.
    if (CWnd* top = GetTopLevelParent())
        top->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CTALQ50Form::OnDestroy() {
    if (!m_bClosing)
        StopLink();
    CFormView::OnDestroy();
}

// ---- Language and title ------------------------------------------------------------

void CTALQ50Form::SwitchLanguage(int toggle) {
    // A nonzero toggle flips the language; 0 reapplies the current one, as at start-up.
    if (toggle)
        g_bChinese = !g_bChinese;
    ApplyLanguage();
    Invalidate(FALSE);
}

void CTALQ50Form::ApplyLanguage() {
    // Each application stores the language through SaveDspMcuSettings. The page and the gain panel
    // are refreshed only if their windows exist.
    g_strLanguage = g_bChinese ? "Chinese" : "English";
    SetLanguageBitmaps();
    FillSourceList();
    SetMenuTexts();
    for (COutRoute_Dlg& strip : m_strips)
        ApplyStripLanguage(strip);
    g_menuSpkType.DestroyMenu();
    // The speaker type menu is rebuilt from the resource for the language now in force.
    g_menuSpkType.LoadMenu(g_bChinese ? 106 : 107);
    SaveDspMcuSettings();
    if (m_dlgOutput.GetSafeHwnd())
        m_dlgOutput.SetLanguage();
    if (m_dlgGain.GetSafeHwnd())
        m_dlgGain.m_edit.RefreshLanguage();
}

void CTALQ50Form::ApplyStripLanguage(COutRoute_Dlg& strip) {
    // Strips whose window does not exist yet are skipped.
    if (!strip.GetSafeHwnd())
        return;
    const UINT link = g_bChinese ? 1018 : 1019;
    strip.SetBackgroundBitmap(g_bChinese ? 1151 : 1152);
    // The group button shows the same picture in all six of its states.
    strip.m_btnGroup.SetBitmaps(link, link, link, link, link, link);
    strip.SetGroupImage(CLinkGroups::NumberOf(strip.m_nOutput));
    strip.SetPhaseButtonBitmaps(g_bChinese);
    // A strip at gain 0 shows the off text of the language.
    strip.m_editGain.RefreshLanguage();
    strip.UpdateTypeCaption();
}

void CTALQ50Form::SetLanguageBitmaps() {
    if (g_bChinese) {
        m_btnMixer.SetBitmaps(1011, 1010, 1010, 1012, 1016, 1011);
        m_btnOutputMap.SetBitmaps(1125, 1126, 1126);
        m_btnPresetMenu.SetBitmaps(8701, 8710, 8710, 8710, 8710, 8710);
        m_btnSystemMenu.SetBitmaps(8702, 8711, 8711, 8711, 8711, 8711);
        // The connect pictures depend on both the language and g_bOnline. For example, Chinese
        // while offline gives 8751 for normal and 8740 for hover and pressed.
        if (g_bOnline)
            SetConnectButtonBitmaps(8741, 8750, 8750);
        else
            SetConnectButtonBitmaps(8751, 8740, 8740);
    } else {
        m_btnMixer.SetBitmaps(1013, 1014, 1014, 1015, 1017, 1013);
        m_btnOutputMap.SetBitmaps(1129, 1130, 1130);
        m_btnPresetMenu.SetBitmaps(8720, 8730, 8730, 8730, 8730, 8730);
        m_btnSystemMenu.SetBitmaps(8721, 8731, 8731, 8731, 8731, 8731);
        if (g_bOnline)
            SetConnectButtonBitmaps(8743, 8752, 8752);
        else
            SetConnectButtonBitmaps(8753, 8742, 8742);
    }
}

void CTALQ50Form::SetMenuTexts() {
    for (const MenuText& t : kMenuTexts) {
        const CString text = ResString(g_bChinese ? t.zh : t.en);
        m_menuPreset.ModifyMenu(t.item, MF_BYCOMMAND | MF_STRING, t.item, text);
        m_menuSystem.ModifyMenu(t.item, MF_BYCOMMAND | MF_STRING, t.item, text);
    }
    CString language;
    if (g_bChinese)
        language = ResString(6112);
    else
        language = GetSystemDefaultLCID() == kLcidChineseSimplified ? CString("中文") : ResString(6132);
    m_menuSystem.ModifyMenu(kLanguageItem, MF_BYCOMMAND | MF_STRING, kLanguageItem, language);
    m_menuSystem.ModifyMenu(kRestoreItem, MF_BYCOMMAND | MF_STRING, kRestoreItem,
                            g_bChinese ? ResString(61454) : CString("Restore factory settings"));
}

void CTALQ50Form::FillSourceList() {
    m_cbSource.ResetContent();
    for (const char* text : g_bChinese ? kSourcesZh : kSourcesEn)
        m_cbSource.AddString(text);
    const int source = g_DeviceSettings.InputSettings[0];
    // The entry whose source code equals the stored input setting is selected. If several match,
    // the last one wins. If none matches, the list stays as ResetContent left it.
    for (int entry = 0; entry < int(std::size(kSourcesEn)); ++entry) {
        if (SourceOfEntry(entry) == source)
            SetInputSourceEntry(entry);
    }
}

void CTALQ50Form::SetInputSourceEntry(int entry) {
    m_cbSource.SetCurSel(entry);
}

void CTALQ50Form::UpdateTitle() {
    if (CWnd* top = GetTopLevelParent())
        top->SetWindowText(g_strTitle);
}

LRESULT CTALQ50Form::OnSettingChange(WPARAM flags, LPARAM) {
    Default();
    // Default runs first for the normal handling; the title is refreshed only for a work-area
    // change or a change that names no setting.
    if (flags == SPI_SETWORKAREA || flags == 0) {
        UpdateTitle();
        if (CWnd* top = GetTopLevelParent())
            top->UpdateWindow();
    }
    return 0;
}

// ---- Menus -----------------------------------------------------------------------

void CTALQ50Form::TrackMenu(CMenu& menu, CWnd& button) {
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    RECT rc;
    button.GetWindowRect(&rc);
    // The popup opens 2 pixels below the button, accepts the right button too, and sends its
    // commands to this form, where OnCommand receives them.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, rc.left, rc.bottom + 2, this);
}

void CTALQ50Form::OnPresetMenuButton() {
    CMenu* popup = m_menuPreset.GetSubMenu(0);
    if (!popup)
        return;
    // Without a link the device items look as usual but choose nothing.
    const UINT state = m_link.m_bConnected ? MF_ENABLED : MF_DISABLED;
    for (UINT pos : {0u, 1u, 2u, 7u, 8u})
        popup->EnableMenuItem(pos, MF_BYPOSITION | state);
    for (UINT pos : {4u, 5u})
        popup->EnableMenuItem(pos, MF_BYPOSITION | MF_ENABLED);
    TrackMenu(m_menuPreset, m_btnPresetMenu);
}

void CTALQ50Form::OnSystemMenuButton() {
    TrackMenu(m_menuSystem, m_btnSystemMenu);
}

void CTALQ50Form::OnHelp() {
    const CString& path = GetHelpPath(g_bChinese != 0);
    // ShellExecute results above 32 mean success. A result of 32 or less shows the failure box at
    // once.
    if (ShellExecute(GetSafeHwnd(), "open", path, nullptr, nullptr, SW_SHOW) > 32)
        return;
    OnShellOpenFailed(0, 0);
}

LRESULT CTALQ50Form::OnShellOpenFailed(WPARAM, LPARAM) {
    CMessageBox box(g_bChinese ? "没有发现帮助文件!" : "Not find help file!", MB_QUIT,
                    g_bChinese ? "帮助" : "Help", 0, GetTopLevelParent());
    box.DoModal();
    return 0;
}

void CTALQ50Form::OnRestoreFactory() {
    CINIT confirm;
    if (confirm.DoModal() != IDOK)
        return;
    // The timer starts whether or not a link exists; the notice box below closes by itself after
    // 2000 ms.
    SetTimer(kRestoreTimer, kRestoreDelayMs);
    // Without a link the data in memory and on the form are restored all the same.
    if (!m_link.m_bConnected)
        TimedMessageBox(this, g_bChinese ? "没有连接可以打开" : "No connection can be opened", "", MB_OK,
                        g_bChinese, 2000);
}

void CTALQ50Form::OnTimer(UINT_PTR id) {
    if (id == kRestoreTimer) {
        // Killing the timer first makes the restore run once per confirmation.
        KillTimer(kRestoreTimer);
        m_link.RestoreFactoryData();
    }
    CFormView::OnTimer(id);
}

void CTALQ50Form::TrackConnectMenu(const std::vector<ConnectMenuEntry>& entries) {
    platform::win::MenuData items;
    for (const ConnectMenuEntry& e : entries) {
        platform::win::MenuItem item;
        item.id = e.id;
        item.text = e.label;
        items.items.push_back(std::move(item));
    }
    CMenu menu;
    // The CMenu borrows the local item data only for the popup. Its handle is cleared afterwards,
    // so it keeps no pointer to data that ends with this function.
    menu.m_hMenu = &items;
    RECT rc;
    m_btnConnect.GetWindowRect(&rc);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, rc.left, rc.bottom + 2, this);
    menu.m_hMenu = nullptr;
}

// The link's pictures are the checked set; the unchecked set stays empty.
void CTALQ50Form::SetConnectButtonBitmaps(UINT normal, UINT hover, UINT pressed) {
    // The three unchecked pictures are passed as 0.
    m_btnConnect.SetBitmaps(int(normal), int(hover), int(pressed), 0, 0, 0);
}

BOOL CTALQ50Form::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The link gets the first chance at every command. Only commands it does not take reach the
    // message map.
    if (m_link.TakeCommand(wParam))
        return TRUE;
    return CFormView::OnCommand(wParam, lParam);
}

LRESULT CTALQ50Form::OnPresetNameChanged(WPARAM, LPARAM) {
    // ShowPresetName is empty in this form, so this message changes nothing on screen.
    ShowPresetName();
    return 0;
}
