#include "platform/win/FormView.h"

#include "platform/win/DialogManager.h"

BOOL CFormView::CreateView(CWnd* frame) {
    if (!frame || !Create(m_nIDTemplate, frame))
        return FALSE;
    FillFrame();
    ShowWindow(SW_SHOW);
    OnInitialUpdate();
    // The pages and strips the set-up makes take the keys as they are made;
    // the last one may be one the form keeps hidden.
    if (GetSafeHwnd())
        platform::win::DialogManager(m_hWnd).TakeKeysFromHiddenControl();
    return TRUE;
}

void CFormView::FillFrame() {
    CWnd* frame = GetParent();
    if (!frame || !GetSafeHwnd())
        return;
    RECT rc;
    frame->GetClientRect(&rc);
    MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}
