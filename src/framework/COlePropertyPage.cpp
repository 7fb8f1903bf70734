/*
 * Runs a page's data exchange and reports whether it reached its end. UpdateData clears the flag
 * and calls DoDataExchange, whose override is to finish with DDP_PostProcessing to set it again.
 */
#include "framework/COlePropertyPage.h"

#include "framework/AfxLoadString.h"

IMPLEMENT_DYNAMIC(COlePropertyPage, CWnd)

COlePropertyPage::COlePropertyPage(UINT idDlg, UINT idCaption)
    : m_idDlg(idDlg), m_idCaption(idCaption) {}

std::string COlePropertyPage::LoadCaption() const {
    return AfxLoadString(m_idCaption);
}

BOOL COlePropertyPage::UpdateData(BOOL saveAndValidate) {
    m_bExchangeCompleted = FALSE;
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return m_bExchangeCompleted;
}

// With this base version UpdateData returns FALSE, since nothing sets the flag.
void COlePropertyPage::DoDataExchange(CDataExchange* /*pDX*/) {}

void DDP_PostProcessing(CDataExchange* pDX) {
    if (pDX == nullptr) {
        return;
    }
    if (auto* page = dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd)) {
        page->PostProcessingDone();
    }
}
