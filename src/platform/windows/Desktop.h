// The desktop window: a pseudo-window whose rectangle is the screen's. GTK: the monitor of the
// first top-level window (the primary monitor before one is on screen); headless, or GTK
// without any monitor: the rectangle set with kov::SetDesktopRect.
#pragma once

#include "windef.h"

namespace kov::detail {

class Desktop {
public:
    static HWND Handle();
    static bool Is(HWND hWnd);
    // The screen in screen coordinates.
    static RECT ScreenRect();
    static void SetHeadlessRect(const RECT& rect);
};

} // namespace kov::detail
