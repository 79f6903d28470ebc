/*
 * Reflected colour handler: text in m_crText, with no background and a null brush, so nothing is
 * filled.
 */
#include "controls/ButtonRadio.h"

BEGIN_MESSAGE_MAP(CButtonRadio, CButton)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

HBRUSH CButtonRadio::CtlColor(CDC* dc, UINT) {
    dc->SetTextColor(m_crText);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}
