// Channel selection in the host's player, queried from the video player when a page selects a
// channel. The channel calls it only when the query hands back an interface, and releases it
// right after the call.
#pragma once

#include "oleauto.h"

struct IHostChannelSelect : IUnknown {
    // Slots 3 to 6 are the host's own; the channel never calls them. They hold the places so
    // that SelectChannel is slot 7 in every host built against this header.
    virtual HRESULT Unused3() = 0;
    virtual HRESULT Unused4() = 0;
    virtual HRESULT Unused5() = 0;
    virtual HRESULT Unused6() = 0;
    // Slot 7: select the channel a page names, as the page wrote it. The string is a new
    // automation string and the player frees it with SysFreeString: the channel never does.
    // The result is not looked at.
    virtual HRESULT SelectChannel(BSTR bstrChannel) = 0;
};

// {8B80E0C0-BB2C-11D2-8FAC-00104B9B38AC}
inline constexpr IID IID_IHostChannelSelect = {
    0x8B80E0C0, 0xBB2C, 0x11D2, {0x8F, 0xAC, 0x00, 0x10, 0x4B, 0x9B, 0x38, 0xAC}};
