// The host's video player, handed to the channel by VideoInterface: the channel queries it for
// this interface once and holds that reference until its window is destroyed. Every argument
// is 32 bits wide; the calls come on the window's thread, in the order the channel's playback
// makes them (StopPlayback, SelectSource, the four placement calls, SetVideoMode, OpenMedia,
// then PlayChapter or PlayTitle). Any of them may throw a CINException* (host/CINException.h),
// which the channel reports back through IHostErrorReport.
#pragma once

#include "oleauto.h"

struct IHostVideoPlayer : IUnknown {
    // Slots 3 to 7, 9, 11, 13, 15 and 21 to 26 are the host's own; the channel never calls
    // them. They hold the places so that every host built against this header has the channel's
    // calls in the slots noted beside them.
    virtual HRESULT Unused3() = 0;
    virtual HRESULT Unused4() = 0;
    virtual HRESULT Unused5() = 0;
    virtual HRESULT Unused6() = 0;
    virtual HRESULT Unused7() = 0;
    // Slot 8: the video's left edge on the screen, always 0; the result is not looked at.
    virtual HRESULT SetVideoLeft(LONG lLeft) = 0;
    virtual HRESULT Unused9() = 0;
    // Slot 10: the video's top edge, always 0; the result is not looked at.
    virtual HRESULT SetVideoTop(LONG lTop) = 0;
    virtual HRESULT Unused11() = 0;
    // Slot 12: the width of the desktop window's client area; the result is not looked at.
    virtual HRESULT SetVideoWidth(LONG lWidth) = 0;
    virtual HRESULT Unused13() = 0;
    // Slot 14: the height of that area (called before SetVideoWidth); the result is not looked
    // at.
    virtual HRESULT SetVideoHeight(LONG lHeight) = 0;
    virtual HRESULT Unused15() = 0;
    // Slot 16: 0x10000000 when a title or range is to play, 0x1100 when a chapter is; the result
    // is not looked at.
    virtual HRESULT SetVideoMode(LONG lMode) = 0;
    // Slot 17: the source, called with 0, 0 and the type (0 the DVD, 1 a media file, or a type
    // a page gave). 0 accepts it; any other result refuses it, and the channel stops playback.
    virtual HRESULT SelectSource(LONG lReserved1, LONG lReserved2, LONG lType) = 0;
    // Slot 18: open "DVDVideo" (the DVD in the drive) or the path of a media file, for video in
    // the channel's window hwndOwner. The string is a new automation string and the player
    // frees it with SysFreeString: the channel never does. A negative result means the media
    // was not opened, and the channel stops playback and tells the user.
    virtual HRESULT OpenMedia(BSTR bstrFile, HWND hwndOwner) = 0;
    // Slot 19: play the title, from and to (-1 each when not given); the result is not looked
    // at.
    virtual HRESULT PlayTitle(LONG lTitle, LONG lFrom, LONG lTo) = 0;
    // Slot 20: play the chapter of the title; from and to are always -1 here. The result is not
    // looked at.
    virtual HRESULT PlayChapter(LONG lTitle, LONG lChapter, LONG lFrom, LONG lTo) = 0;
    virtual HRESULT Unused21() = 0;
    virtual HRESULT Unused22() = 0;
    virtual HRESULT Unused23() = 0;
    virtual HRESULT Unused24() = 0;
    virtual HRESULT Unused25() = 0;
    virtual HRESULT Unused26() = 0;
    // Slot 27: stop whatever plays; called before every playback, after a refused or failed
    // one and when the channel is closed. The result is not looked at.
    virtual HRESULT StopPlayback() = 0;
};

// {065DAF11-2C96-11D1-A2BE-00A024C0EB3C}
inline constexpr IID IID_IHostVideoPlayer = {
    0x065DAF11, 0x2C96, 0x11D1, {0xA2, 0xBE, 0x00, 0xA0, 0x24, 0xC0, 0xEB, 0x3C}};
