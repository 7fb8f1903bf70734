// The device context of one WM_PAINT: BeginPaint when it is made, EndPaint when it goes.
#pragma once

#include "framework/CDC.h"
#include "winpaint.h"

class CWnd;

class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)

public:
    // For a window that is gone (or null) the context stays null and draws nothing.
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};
