// Makes one web control on the GTK backend, as a program that shows a page does, and says by its
// exit status whether it got one: 0 made, 1 not made, 2 no display.
#include "exdisp.h"
#include "kov/kovwindows.h"

#include <cstdio>

int main() {
    if (!kov::SelectWindowBackend(kov::WindowBackend::Gtk)) {
        std::fprintf(stderr, "webcontrol_probe: no display\n");
        return 2;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "KovProbeHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "KovProbeHost", nullptr, 0, 0, 0, 320, 240, nullptr, nullptr,
                                nullptr, nullptr);
    IUnknown* control = nullptr;
    HWND window = CreateControlWindow(CLSID_WebBrowser_V1, nullptr, WS_CHILD | WS_VISIBLE,
                                      RECT{0, 0, 320, 240}, host, 1, nullptr, &control);
    if (control != nullptr) {
        control->Release();
    }
    DestroyWindow(host);
    return window != nullptr ? 0 : 1;
}
