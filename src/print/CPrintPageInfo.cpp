/*
 * Keeps a print job's page limits and range in the dialog record that CPrinterSelection shares, so
 * the setters, the getters and the page loop see the same numbers. The constructor fills that
 * record and the destructor drops its context, so two objects alive together would share one
 * context, and the first destroyed would take it from the other.
 */
#include "print/CPrintPageInfo.h"
#include "print/CPrinterSelection.h"
#include "wingdi.h"

CPrintPageInfo::CPrintPageInfo() {
    CPrinterSelection& selection = CPrinterSelection::Instance();
    if (!selection.m_bPrinterReady) {
        // No owner window, no device mode or names: the dialog starts from the default printer.
        selection.m_pd = PRINTDLGA{};
        selection.m_pd.lStructSize = sizeof(PRINTDLGA);
        selection.m_pd.Flags = CPrinterSelection::kDialogFlags;
        // A cancelled or failed dialog leaves the flag false, which is how CPrintJob::Prepare
        // learns to refuse the job.
        if (PrintDlgA(&selection.m_pd)) {
            selection.m_bPrinterReady = true;
        }
    }
    // Not counted yet.
    selection.m_pd.nMinPage = 1;
    selection.m_pd.nMaxPage = 0xFFFF;
    m_nCurPage = 1;
    m_dwReserved = 0;
    m_bContinuePrinting = TRUE;
}

CPrintPageInfo::~CPrintPageInfo() {
    CPrinterSelection& selection = CPrinterSelection::Instance();
    if (selection.m_pd.hDC != nullptr) {
        DeleteDC(selection.m_pd.hDC);
    }
    selection.m_pd.hDC = nullptr;
    selection.m_bPrinterReady = false;
}

void CPrintPageInfo::SetMinPage(UINT page) {
    // The record holds 16 bits, so 65537 would be stored as 1.
    CPrinterSelection::Instance().m_pd.nMinPage = static_cast<WORD>(page);
}

void CPrintPageInfo::SetMaxPage(UINT page) {
    CPrinterSelection::Instance().m_pd.nMaxPage = static_cast<WORD>(page);
}

UINT CPrintPageInfo::GetMinPage() const {
    return CPrinterSelection::Instance().m_pd.nMinPage;
}

UINT CPrintPageInfo::GetMaxPage() const {
    return CPrinterSelection::Instance().m_pd.nMaxPage;
}

UINT CPrintPageInfo::GetFromPage() const {
    return CPrinterSelection::Instance().m_pd.nFromPage;
}

UINT CPrintPageInfo::GetToPage() const {
    return CPrinterSelection::Instance().m_pd.nToPage;
}
