// Base of a control's property page: made by a class object like a control, it knows its dialog
// and caption resources and exchanges its data through DoDataExchange. The page's dialog is not
// rendered here: there is no dialog manager, so a page is never shown.
#pragma once

#include "framework/CComUnknown.h"
#include "framework/CDataExchange.h"
#include "framework/CWnd.h"

#include <string>

class COlePropertyPage : public CWnd, public CComUnknown {
    DECLARE_DYNAMIC(COlePropertyPage)

public:
    COlePropertyPage(UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override = default;

    UINT GetDialogId() const { return m_idDlg; }
    UINT GetCaptionId() const { return m_idCaption; }
    // The caption string from the current resource module; empty when it has none.
    std::string LoadCaption() const;

    // Runs DoDataExchange in that direction; FALSE when the exchange was not completed.
    BOOL UpdateData(BOOL saveAndValidate);
    // Whether the last exchange ended with DDP_PostProcessing.
    BOOL IsExchangeCompleted() const { return m_bExchangeCompleted; }

    // Completes a page's property exchange: what was exchanged with the dialog's controls is
    // now final (here: the exchange is marked complete).
    void PostProcessingDone() { m_bExchangeCompleted = TRUE; }

protected:
    // The base exchanges nothing.
    virtual void DoDataExchange(CDataExchange* pDX);

private:
    UINT m_idDlg;
    UINT m_idCaption;
    BOOL m_bExchangeCompleted = FALSE;
};

// Ends a page's DoDataExchange.
void DDP_PostProcessing(CDataExchange* pDX);
