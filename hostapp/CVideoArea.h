// The area of the host window that shows the video: a GtkDrawingArea laid over the window's
// content in its GtkOverlay. mpv renders each picture in software into a buffer of the area's
// size, which the area paints with cairo; so video needs neither an X11 window nor OpenGL, and
// nothing in it depends on the kind of display.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
struct mpv_handle;
struct mpv_render_context;
class CMpvLibrary;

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

    // Makes mpv render its video for this area (mpv's "libmpv" output); call it before mpv
    // opens anything. False when mpv refuses the software renderer.
    bool AttachPlayer(const CMpvLibrary& library, mpv_handle* mpv);
    // Ends the rendering: mpv stops its video output. Must come before mpv is destroyed.
    void DetachPlayer();

    // Shows the area at the placement. A placement that covers the whole screen (the channel
    // asks for the desktop's size) fills the host window and makes it full screen.
    void Show(const Placement& placement);
    // Hides the area and ends the full screen that Show began.
    void Hide();
    bool IsShown() const;
    bool IsFullScreen() const { return m_fullScreen; }

private:
    bool CoversScreen(const Placement& placement) const;
    static void OnRenderUpdate(void* self);
    static int OnRenderUpdateInMainLoop(void* self);
    static int OnDraw(GtkWidget* widget, cairo_t* cr, void* self);
    void Draw(cairo_t* cr);
    bool MakeFrame(int width, int height);
    void FreeFrame();

    GtkWidget* m_overlay;
    GtkWidget* m_area;
    bool m_fullScreen = false;
    const CMpvLibrary* m_library = nullptr; // while a player is attached
    mpv_render_context* m_render = nullptr;
    std::atomic<bool> m_updatePending{false};
    // The buffer mpv renders into, and the cairo surface over it.
    std::unique_ptr<unsigned char, void (*)(void*)> m_pixels;
    std::size_t m_stride = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    cairo_surface_t* m_frame = nullptr;
};
