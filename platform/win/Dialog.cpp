#include "platform/win/Dialog.h"

#include "platform/gdi/Dc.h"
#include "platform/sys/MessageBox.h"
#include "platform/win/DialogManager.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/HostWidget.h"
#include "platform/win/NonClient.h"
#include "platform/win/WinApp.h"
#include "platform/win/Window.h"
#include "platform/win/WorkArea.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cmath>

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_COMMAND(IDOK, &CDialog::OnOkCommand)
ON_COMMAND(IDCANCEL, &CDialog::OnCancelCommand)
END_MESSAGE_MAP()

namespace {

// The original platform's bitmap faces come in fixed sizes with fixed base
// units, whatever outline face stands in for them here.
struct BitmapFaceUnits {
    const char* face;
    int emHeight; // 0: every size
    int cx, cy;
};
constexpr BitmapFaceUnits kBitmapFaces[] = {{"System", 0, 8, 16}, {"MS Sans Serif", 11, 6, 13}};

} // namespace

CSize DialogBaseUnits(const CFont& font) {
    const auto* data = font.GetHandle();
    if (data)
        for (const auto& b : kBitmapFaces)
            if (QString::fromStdString(data->face).compare(b.face, Qt::CaseInsensitive) == 0 &&
                (b.emHeight == 0 || -data->height == b.emHeight))
                return CSize(b.cx, b.cy);
    const QFont f = data ? data->font : QFont();
    const QFontMetricsF fm(f);
    const int width =
        int(std::lround(fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")));
    // The text height counts the ascent and the descent each rounded up to
    // whole pixels. The original outline faces carry vertical device metrics
    // that put one more row under them at dialog sizes than their
    // metric-compatible stand-ins do; the templates were laid out on those.
    const int height = int(std::ceil(fm.ascent())) + int(std::ceil(fm.descent())) + 1;
    return CSize((width / 26 + 1) / 2, height);
}

CDialog::~CDialog() {
    DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    return CreateFromTemplate(templateId, parent, false);
}

BOOL CDialog::CreateFromTemplate(UINT templateId, CWnd* parent, bool modal) {
    auto t = platform::win::LoadDialogTemplate(templateId);
    if (!t)
        return FALSE;
    m_nIDHelp = templateId;
    m_pParentWnd = parent;
    m_font = std::make_unique<CFont>();
    m_font->CreateFont(-int(std::lround(t->pointSize * 96.0 / 72.0)), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                       DEFAULT_CHARSET, 0, 0, 0, 0, t->face.c_str());
    const CSize base = DialogBaseUnits(*m_font);
    auto px = [&](int x, int y, int cx, int cy) {
        const int l = x * base.cx / 4, tp = y * base.cy / 8;
        return QRect(l, tp, (x + cx) * base.cx / 4 - l, (y + cy) * base.cy / 8 - tp);
    };
    DWORD style = t->style;
    const bool visible = (style & WS_VISIBLE) != 0;
    style &= ~WS_VISIBLE; // shown after the initialisation
    QRect rect = px(t->x, t->y, t->cx, t->cy);
    // The template gives the client area's size and the window's position:
    // the frame goes around the client area.
    const QMargins frame = style & WS_CHILD ? QMargins() : platform::win::TopLevelFrameMargins(style, true);
    rect.translate(frame.left(), frame.top());
    if (style & WS_CHILD) {
        // A child dialog (a page) sits in its parent's client area.
    } else if (style & DS_CENTER) {
        // In the middle of the screen that shows the most of its owner.
        RECT area{};
        if (parent) {
            RECT pr;
            parent->GetWindowRect(&pr);
            const QRect work = platform::win::WorkAreaShowing(
                QRect(QPoint(pr.left, pr.top), QPoint(pr.right - 1, pr.bottom - 1)));
            area = RECT{work.left(), work.top(), work.right() + 1, work.bottom() + 1};
        } else {
            SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        }
        const QRect work(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1));
        rect.moveTopLeft(platform::win::CentredWithin(work, rect.marginsAdded(frame).size(), work) +
                         QPoint(frame.left(), frame.top()));
    } else if (parent) {
        RECT pr;
        parent->GetWindowRect(&pr);
        rect.translate(pr.left, pr.top);
    }
    const HWND hwnd = platform::win::CreateWindowRecord(0, "#32770", t->caption, style, rect,
                                                        parent ? parent->GetSafeHwnd() : nullptr, 0, this);
    if (!hwnd)
        return FALSE;
    // While a dialog of Qt's own runs modal (a file chooser), Qt keeps the
    // keys and clicks from every window it does not own, a dialog opened
    // over it included: modal to Qt as well, this one is in front with the
    // input until it ends.  Set before it is first shown, as Qt asks.
    if (modal && !(style & WS_CHILD) && QGuiApplication::modalWindow())
        if (QWidget* widget = platform::win::Window::From(hwnd)->widget; widget && widget->isWindow())
            widget->setWindowModality(Qt::ApplicationModal);
    SetFont(m_font.get(), FALSE);
    for (const auto& item : t->items) {
        const HWND child =
            platform::win::CreateWindowRecord(item.exStyle, item.className, item.text, item.style,
                                              px(item.x, item.y, item.cx, item.cy), hwnd, item.id, nullptr);
        if (child)
            ::SendMessage(child, WM_SETFONT, WPARAM(m_font->GetHandle()), FALSE);
    }
    // The template's default push button is the dialog's default button.
    for (const auto& item : t->items)
        if (item.className == "Button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            SendMessage(DM_SETDEFID, item.id, 0);
            break;
        }
    m_modal = modal;
    m_ended = false;
    const QRect created = platform::win::Window::From(hwnd)->rect;
    if (SendMessage(WM_INITDIALOG, 0, 0) && GetSafeHwnd()) {
        // The focus goes to the first control that takes it.
        const platform::win::DialogManager keys(m_hWnd);
        if (const HWND first = keys.NextTabItem(nullptr, false))
            keys.Focus(first);
    }
    // A modal dialog that did not place itself opens over the window it
    // keeps from the user; a modeless one stays where its template puts it.
    if (modal && parent && !(style & (WS_CHILD | DS_CENTER)) && GetSafeHwnd() &&
        platform::win::Window::From(m_hWnd)->rect.topLeft() == created.topLeft())
        CenterWindow();
    // A page made hidden during the set-up takes the keys as it is made.
    if (!(style & WS_CHILD) && GetSafeHwnd())
        platform::win::DialogManager(m_hWnd).TakeKeysFromHiddenControl();
    if (visible && GetSafeHwnd())
        ShowWindow(SW_SHOW);
    return GetSafeHwnd() != nullptr;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

namespace {

// Modal loops run on the GUI thread only, nested innermost last.
CDialog* s_activeModal = nullptr;

} // namespace

CDialog* CDialog::ActiveModal() {
    return s_activeModal;
}

namespace {

// The window a modal dialog belongs to: the top-level window of the parent
// it was given; without one, the innermost running modal dialog, else the
// main window.
CWnd* ModalOwner(CWnd* parent) {
    if (!parent) {
        CDialog* active = CDialog::ActiveModal();
        if (active && active->GetSafeHwnd())
            parent = active;
        else if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
            parent = app->m_pMainWnd;
    }
    return parent && parent->GetSafeHwnd() ? parent->GetTopLevelParent() : nullptr;
}

// The dialog of Qt's own (a file chooser) that runs modal now, if any: not
// one of the layer's windows made modal to Qt over one.
QWidget* QtsModalDialog() {
    QWindow* modal = QGuiApplication::modalWindow();
    if (!modal)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == modal)
            return dynamic_cast<platform::win::HostWidget*>(top) ? nullptr : top;
    return nullptr;
}

// The control of `dialog` with Qt's keyboard focus, or the one that gets it
// back when the dialog is active again.
QWidget* FocusIn(QWidget* dialog) {
    if (!dialog)
        return nullptr;
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == dialog)
        return focus;
    return dialog->focusWidget();
}

} // namespace

INT_PTR CDialog::DoModal() {
    const HWND focus = ::GetFocus();
    // A dialog of Qt's own running modal when this one opens, and its
    // control with the keys: disabling the owner disables that dialog too,
    // which drops its keyboard focus, and enabling it does not give it back.
    const QPointer<QWidget> qtModal = QtsModalDialog();
    const QPointer<QWidget> qtFocus = FocusIn(qtModal);
    CWnd* owner = ModalOwner(m_pParentWnd);
    const HWND ownerHwnd = owner ? owner->GetSafeHwnd() : nullptr;
    CWnd* const given = m_pParentWnd;
    const BOOL created = CreateFromTemplate(m_nIDHelp, owner, true);
    m_pParentWnd = given; // the caller's, for the next run
    if (!created)
        return -1;
    // An owner that an outer modal loop disabled stays disabled when this
    // loop ends: the outer dialog is still running over it.
    const bool disabledOwner = owner && owner->IsWindowEnabled();
    // The dialog takes the keys when a window of the program has them.  The
    // desktop's move of them to it when its owner becomes active comes only
    // if the owner was not active yet; without a window manager nobody else
    // gives them to a new window.  One opened while the user works in
    // another application leaves the keys there.
    const bool programActive = QApplication::activeWindow() != nullptr;
    if (disabledOwner)
        owner->EnableWindow(FALSE);
    ShowWindow(SW_SHOW);
    if (programActive)
        platform::win::ActivateTopLevel(m_hWnd);
    m_pOuterModal = s_activeModal;
    s_activeModal = this;
    QEventLoop loop;
    while (!m_ended && GetSafeHwnd())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    s_activeModal = m_pOuterModal;
    // The owner may have gone while the dialog ran (closed under it).
    if (disabledOwner && platform::win::Window::From(ownerHwnd))
        CWnd::FromHandle(ownerHwnd)->EnableWindow(TRUE);
    const auto* record = platform::win::Window::From(m_hWnd);
    const bool wasActive = record && record->widget && record->widget->isActiveWindow();
    DestroyWindow();
    // The owner becomes the desktop's active window again when the dialog
    // was it: a dialog that ends while the user works in another application
    // leaves that application in front.  The owner's keys go back to the
    // control that had them before the dialog took them.
    // Over a dialog of Qt's own, which still runs, the keys go back to that
    // dialog, to the control that had them: Qt keeps them from the owner.
    if (qtModal && qtModal->isVisible()) {
        if (wasActive)
            qtModal->activateWindow();
        if (qtFocus && qtFocus->isEnabled() && qtFocus->window() == qtModal)
            qtFocus->setFocus(Qt::OtherFocusReason);
    } else if (wasActive && platform::win::Window::From(ownerHwnd)) {
        platform::win::ActivateTopLevel(ownerHwnd);
    }
    if (!::GetFocus() && focus && platform::win::Window::From(focus))
        ::SetFocus(focus);
    return m_result;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (platform::win::DialogManager(m_hWnd).TranslateKey(*msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (!m_modal)
        ShowWindow(SW_HIDE);
}

void CDialog::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}
