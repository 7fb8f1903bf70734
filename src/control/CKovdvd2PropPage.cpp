/*
 * Builds the page from its dialog and caption ids, and supplies the function that makes new pages.
 */
#include "control/CKovdvd2PropPage.h"

#include "control/Kovdvd2Ids.h"

CKovdvd2PropPage::CKovdvd2PropPage()
    : COlePropertyPage(IDD_PROPPAGE_KOVDVD2, IDS_KOVDVD2_PPG_CAPTION) {}

CComUnknown* CKovdvd2PropPage::Create() {
    return new CKovdvd2PropPage;
}

void CKovdvd2PropPage::DoDataExchange(CDataExchange* pDX) {
    DDP_PostProcessing(pDX);
}
