// The monitor a GTK window is on, for the desktop window's rectangle.
#pragma once

#include "windef.h"

#include <optional>

using GtkWidget = struct _GtkWidget;

namespace kov::detail {

class GtkMonitor {
public:
    // The geometry of the monitor that holds the window (null, or not on screen yet: the
    // primary monitor, else the first one); nothing when the display has no monitor.
    static std::optional<RECT> ScreenOf(GtkWidget* window);
};

} // namespace kov::detail
