// The banner the host shows for the channel, asked of the host's site object. The channel
// queries the site for it before each use, calls it when the query's result is not negative,
// and releases it right after the call.
#pragma once

#include "unknwn.h"

struct IHostBanner : IUnknown {
    // Slots 3 to 7 are the host's own; the channel never calls them. They hold the places so
    // that SetBanner and ClearBanner are slots 8 and 9 in every host built against this header.
    virtual HRESULT Unused3() = 0;
    virtual HRESULT Unused4() = 0;
    virtual HRESULT Unused5() = 0;
    virtual HRESULT Unused6() = 0;
    virtual HRESULT Unused7() = 0;
    // Slot 8: show the banner of the disc's entry (its banner text from the set file, 8-bit,
    // zero-terminated, valid only during the call); the result is not looked at.
    virtual HRESULT SetBanner(LPCSTR lpszBanner) = 0;
    // Slot 9: show no banner (no disc, or a disc of no channel); the result is not looked at.
    virtual HRESULT ClearBanner() = 0;
};

// {1D410CA0-84E3-11D1-9509-00A0C9925315}
inline constexpr IID IID_IHostBanner = {
    0x1D410CA0, 0x84E3, 0x11D1, {0x95, 0x09, 0x00, 0xA0, 0xC9, 0x92, 0x53, 0x15}};
