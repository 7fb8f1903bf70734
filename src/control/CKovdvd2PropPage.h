// The control's property page: it exchanges no property, only completes the exchange.
#pragma once

#include "framework/COlePropertyPage.h"

class CKovdvd2PropPage : public COlePropertyPage {
public:
    CKovdvd2PropPage();

    // What the page's class object makes.
    static CComUnknown* Create();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
