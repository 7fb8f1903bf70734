// Windows of the platform placed in a host's own GTK widgets.
#include "kov/kovhostwindow.h"
#include "platform/windows/GtkSurface.h"
#include "winuser.h"

namespace kov {

HWND CreateHostWindow(GtkContainer* into, LPCSTR className, int width, int height,
                      void* createParam) {
    detail::GtkSurface* gtk = detail::CurrentGtkSurface();
    if (gtk == nullptr || into == nullptr) {
        return nullptr;
    }
    gtk->EmbedNextWindowIn(into);
    HWND hWnd = CreateWindowExA(0, className, nullptr, WS_CLIPCHILDREN, 0, 0, width, height,
                                nullptr, nullptr, nullptr, createParam);
    gtk->EmbedNextWindowIn(nullptr); // not taken when the class is unknown
    return hWnd;
}

} // namespace kov
