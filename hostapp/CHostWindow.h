// The host's window. On the GTK backend: a GtkWindow whose header bar shows the channel's banner,
// an info bar for the internet channels the channel hands over, and the channel area, a
// GtkOverlay holding the platform window the channel is opened in (video goes over it). On the
// headless backend only that platform window exists, as a plain window without a parent.
//
// The platform window's messages that concern the host come out as the handlers: its size (the
// channel follows it) and the drive watcher's WM_DEVICECHANGE.
#pragma once

#include "CBanner.h"
#include "CInetAddress.h"
#include "windef.h"

#include <functional>
#include <string>

using GtkWidget = struct _GtkWidget;

class CHostWindow {
public:
    struct Handlers {
        std::function<void(int width, int height)> resized;
        std::function<void(WPARAM event, LPARAM data)> deviceChanged;
        std::function<void()> closeRequested; // the user closed the window
    };

    explicit CHostWindow(Handlers handlers);
    ~CHostWindow();
    CHostWindow(const CHostWindow&) = delete;
    CHostWindow& operator=(const CHostWindow&) = delete;

    // Makes the window for the backend in use, with a channel area of that size. False (and a
    // reason) when the platform refuses the window.
    bool Create(bool gtk, int width, int height, std::string* error);
    void Show();

    // The platform window the channel is opened in, and its handle as OpenChannel takes it.
    HWND ChannelArea() const { return m_area; }
    DWORD ChannelAreaHandle() const;
    // The GtkOverlay over the channel area where video can go; null on the headless backend.
    GtkWidget* VideoParent() const { return m_overlay; }

    void ShowBanner(const CBanner& banner);
    void ClearBanner();
    void ShowInternetChannel(const CInetAddress& address);

    // Saves the window as a PNG file once the channel area looks painted (the shades of text),
    // waiting for that up to timeoutMs; false, with the reason, on the headless backend
    // or when the file cannot be written.
    bool SaveScreenshot(const std::string& file, int timeoutMs, std::string* problem);

private:
    static LRESULT AreaProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void BuildGtkWindow(int width, int height);

    Handlers m_handlers;
    HWND m_area = nullptr;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_bannerImage = nullptr;
    GtkWidget* m_bannerLabel = nullptr;
    GtkWidget* m_infoBar = nullptr;
    GtkWidget* m_infoLabel = nullptr;
    GtkWidget* m_overlay = nullptr;
};
