// Where the player hears of its own failures, queried from the video player when one of its
// calls threw a CINException. The channel calls it only when the query hands back an
// interface, and releases it right after the call.
#pragma once

#include "host/CINException.h"
#include "unknwn.h"

struct IHostErrorReport : IUnknown {
    // Slots 3 to 6 are the host's own; the channel never calls them. They hold the places so
    // that ReportError is slot 7 in every host built against this header.
    virtual HRESULT Unused3() = 0;
    virtual HRESULT Unused4() = 0;
    virtual HRESULT Unused5() = 0;
    virtual HRESULT Unused6() = 0;
    // Slot 7: the error record of the caught exception. It is valid only during the call: the
    // channel deletes the exception afterwards. The result is not looked at.
    virtual HRESULT ReportError(const INErrorRecord* pError) = 0;
};

// {EC377380-B5FF-11D1-950C-00A0C9925315}
inline constexpr IID IID_IHostErrorReport = {
    0xEC377380, 0xB5FF, 0x11D1, {0x95, 0x0C, 0x00, 0xA0, 0xC9, 0x92, 0x53, 0x15}};
