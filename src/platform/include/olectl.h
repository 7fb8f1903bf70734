// Controls embedded in a window: creation by class identifier, and the events a control raises
// to the window that created it.
#pragma once

#include "unknwn.h"
#include "winuser.h"

using DISPID = LONG;

// One argument of a control event. By-reference arguments point at the value the control reads
// back after the handler returns.
struct CONTROLEVENTARG {
    enum Kind { Text, Long, BoolRef, VariantRef };
    Kind kind;
    LPCSTR text;         // Text
    LONG value;          // Long
    BOOL* boolRef;       // BoolRef
    const void* variant; // VariantRef: no value is passed here
};

// Receives the events of the controls created with it; called on the control's thread.
struct IControlEventSink {
    virtual void OnControlEvent(UINT controlId, DISPID event, const CONTROLEVENTARG* args,
                                UINT count) = 0;
};

// Creates the control of that class as a child window of parent. On success returns the
// control's window and an added reference to the control object in *control; on failure
// returns null and sets *control to null. The control lives until its window is destroyed.
HWND CreateControlWindow(REFCLSID clsid, LPCSTR windowName, DWORD style, const RECT& rect,
                         HWND parent, UINT controlId, IControlEventSink* sink, IUnknown** control);

// A control's miscellaneous status bits, as registered under MiscStatus.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
