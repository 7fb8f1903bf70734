// The wrapper through which the pane calls the web control's members. Its window is the
// control. Every member raises a COleException (thrown as a pointer) when the control reports a
// failure or there is no control.
#pragma once

#include "framework/CWnd.h"

#include <string>

class CBrowser : public CWnd {
    DECLARE_DYNCREATE(CBrowser)

public:
    CBrowser() = default;

    void GoHome();
    void GoSearch();
    // Flags, TargetFrameName, PostData and Headers may be null: no value.
    void Navigate(LPCSTR URL, const LONG* Flags, LPCSTR TargetFrameName, const void* PostData,
                  LPCSTR Headers);
    void Refresh();
    void Stop();
    // The current document with a reference added, or null.
    IUnknown* GetDocument();
    void SetLeft(LONG value);
    void SetTop(LONG value);
    void SetWidth(LONG value);
    void SetHeight(LONG value);
    std::string GetLocationURL();
};
