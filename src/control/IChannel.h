// The interface the host drives a channel through: a dual interface whose methods stand in
// DISPID order after the dispatch slots. Results are HRESULT-sized values with a fixed meaning
// per method.
#pragma once

#include "oaidl.h"

// A handle that carries the address of a byte block: pointer-sized here.
using OLE_HANDLE = UINT_PTR;

struct IChannel : IDispatch {
    // DISPID 1: 0, or 0xFFFFFFFF when no language library loads or the window is not made.
    virtual HRESULT OpenChannel(DWORD dwHwnd, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                IUnknown* pUnknown) = 0;
    // DISPID 2: always 0.
    virtual HRESULT ShowChannel(int nCmd) = 0;
    // DISPID 3: the ProgID lookup's result; the buffer must hold the ProgID and its zero.
    virtual HRESULT GetStringID(char* pClsID) = 0;
    // DISPID 4: 0, or 1 when the block cannot be read.
    virtual HRESULT SetState(OLE_HANDLE pStream, DWORD dwSize) = 0;
    // DISPID 5: 0, or 1 with the outputs untouched.
    virtual HRESULT GetState(OLE_HANDLE* pStream, DWORD* pdwSize) = 0;
    // DISPID 6: always 1.
    virtual HRESULT CloseChannel() = 0;
    // DISPID 7: the player query's result, or 1 without a channel window.
    virtual HRESULT VideoInterface(IUnknown* pVideoUnk) = 0;
    // DISPID 8 and 9: always 0.
    virtual HRESULT InsertMedia() = 0;
    virtual HRESULT EjectMedia() = 0;
};
