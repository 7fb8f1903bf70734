// One exchange between a dialog's controls and its data. Dialogs are not rendered here, so an
// exchange carries its direction and the page it serves only.
#pragma once

#include "windef.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate; // TRUE: from the controls to the data
};
