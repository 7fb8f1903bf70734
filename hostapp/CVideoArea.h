// The area of the host window that mpv draws the video in: a GtkDrawingArea laid over the
// window's content in its GtkOverlay, with an X11 window of its own for mpv's "wid".
#pragma once

#include <cstdint>
#include <optional>

typedef struct _GtkWidget GtkWidget;

class CVideoArea {
public:
    // Where the video goes, in pixels of the screen.
    struct Placement {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    explicit CVideoArea(GtkWidget* overlay);
    ~CVideoArea();
    CVideoArea(const CVideoArea&) = delete;
    CVideoArea& operator=(const CVideoArea&) = delete;

    // The area's own X11 window, made without showing the area; nothing when the display is
    // not an X11 one.
    std::optional<int64_t> NativeWindow();
    // Shows the area at the placement. A placement that covers the whole screen (the channel
    // asks for the desktop's size) fills the host window and makes it full screen.
    void Show(const Placement& placement);
    // Hides the area and ends the full screen that Show began.
    void Hide();
    bool IsShown() const;
    bool IsFullScreen() const { return m_fullScreen; }

private:
    bool CoversScreen(const Placement& placement) const;

    GtkWidget* m_overlay;
    GtkWidget* m_area;
    bool m_fullScreen = false;
};
