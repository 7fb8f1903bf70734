// Linux-side help for hosts on the GTK backend: a platform window that lives inside the host's
// own GTK widgets, so that a component given its handle (a channel opened in it, say) draws in
// the host's window instead of a top-level window of its own.
//
// With the headless backend a host needs none of this: a plain CreateWindowExA window without a
// parent does.
#pragma once

#include "windef.h"

using GtkContainer = struct _GtkContainer;

namespace kov {

// Makes a window of the registered class className, without a parent, whose drawing area is
// added to the host's container `into` (a GtkOverlay, a GtkBox...) instead of getting a GtkWindow
// around it. For the platform it is a top-level window: EnumWindows lists it, the drive watcher
// sends it WM_DEVICECHANGE, its children are placed in it. Its size follows the container: after
// each size allocation of its area it is moved to (0, 0) with the allocated size (SetWindowPos),
// so it gets WM_SIZE; width and height are its size until GTK allocates one. createParam reaches
// WM_CREATE as lpCreateParams. DestroyWindow takes the area out of the container again.
// Null when the GTK backend is not the one in use, when into is null, or when CreateWindowExA
// fails (an unknown class, WM_CREATE answered -1).
HWND CreateHostWindow(GtkContainer* into, LPCSTR className, int width, int height,
                      void* createParam = nullptr);

} // namespace kov
