#include "print/CPrintJob.h"
#include "print/CPrinterSelection.h"
#include "wingdi.h"

namespace {

UINT ClampPage(UINT page, UINT minPage, UINT maxPage) {
    // In this order, so that a maximum below the minimum wins.
    if (page < minPage) {
        page = minPage;
    }
    if (page > maxPage) {
        page = maxPage;
    }
    return page;
}

// Holds the module's printer selection for one job, if no other job holds it.
class JobReservation {
public:
    JobReservation() : m_held(!CPrinterSelection::Instance().m_bJobRunning) {
        if (m_held) {
            CPrinterSelection::Instance().m_bJobRunning = true;
        }
    }
    ~JobReservation() {
        if (m_held) {
            CPrinterSelection::Instance().m_bJobRunning = false;
        }
    }
    JobReservation(const JobReservation&) = delete;
    JobReservation& operator=(const JobReservation&) = delete;

    bool Held() const { return m_held; }

private:
    bool m_held;
};

} // namespace

CPrintJob::CPrintJob(CPrintSource* source) : m_pSource(source) {}

CPrintJob::~CPrintJob() = default;

BOOL CPrintJob::Prepare(CPrintPageInfo* info) {
    if (m_pSource == nullptr || !CPrinterSelection::Instance().m_bPrinterReady) {
        return FALSE;
    }
    m_pSource->OnPrepare(info);
    m_pSource->BeginPrinting(info);
    return TRUE;
}

void CPrintJob::Finish(CPrintPageInfo* info) {
    if (m_pSource != nullptr) {
        m_pSource->EndPrinting(info);
    }
}

void CPrintJob::GetPageRange(CPrintPageInfo* info, UINT& from, UINT& to) {
    to = ClampPage(info->GetToPage(), info->GetMinPage(), info->GetMaxPage());
    from = ClampPage(info->GetFromPage(), info->GetMinPage(), info->GetMaxPage());
}

BOOL CPrintJob::Print(LPCSTR docName) {
    if (m_pSource == nullptr) {
        return FALSE;
    }
    // One job at a time: a print asked for while another runs (from a nested main loop) does
    // nothing.
    JobReservation reservation;
    if (!reservation.Held()) {
        return FALSE;
    }
    CPrintPageInfo info; // shows the print dialog; its end deletes the printer's context
    if (!Prepare(&info)) {
        return FALSE;
    }
    DOCINFOA doc{};
    doc.cbSize = sizeof(DOCINFOA);
    doc.lpszDocName = docName;

    UINT from = 0;
    UINT to = 0;
    GetPageRange(&info, from, to);
    const UINT step = to < from ? static_cast<UINT>(-1) : 1u;
    // 0xFFFF: the pages were never counted; print up to the highest page number.
    const UINT end = to == 0xFFFF ? 0xFFFFu : to + step;

    HDC hdc = CPrinterSelection::Instance().m_pd.hDC;
    if (StartDocA(hdc, &doc) != 0) {
        info.m_nCurPage = from;
        while (info.m_nCurPage != end) {
            if (StartPage(hdc) < 0) {
                return FALSE; // no EndDoc, no Finish
            }
            m_pSource->CalcDrawRect(&info);
            if (m_pSource->PrintPage(&info) == -1) {
                break; // the started page gets no EndPage
            }
            if (EndPage(hdc) < 0) {
                return FALSE;
            }
            info.m_nCurPage += step;
        }
        EndDoc(hdc);
    }
    Finish(&info);
    return TRUE;
}
