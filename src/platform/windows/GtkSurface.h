// The GTK 3 window backend. Every window is a GtkLayout: children are placed in their parent's
// layout at their rectangle and clipped by it; a window without a parent gets a top-level
// GtkWindow around its layout, unless a host embeds it in a container of its own
// (kov/kovhostwindow.h), whose size it then follows. Posted messages are drained from a GLib
// idle source, so they are handled after the event that posted them has returned.
#pragma once

#include "platform/windows/GlibTimerSources.h"
#include "platform/windows/WindowSurface.h"

#include <atomic>
#include <map>
#include <memory>

using GtkWidget = struct _GtkWidget;
using GtkContainer = struct _GtkContainer;

namespace kov::detail {

class GtkSurface : public WindowSurface {
public:
    // Null when GTK cannot open a display.
    static std::unique_ptr<GtkSurface> Open();
    ~GtkSurface() override;

    void Create(HWND hWnd, HWND parent, const RECT& rect) override;
    void Destroy(HWND hWnd) override;
    void Move(HWND hWnd, const RECT& rect) override;
    void Show(HWND hWnd, bool visible) override;
    void Focus(HWND hWnd) override;
    void Invalidate(HWND hWnd) override;
    void Fill(void* target, const RECT& rect, COLORREF color) override;
    void DrawEllipse(void* target, const RECT& rect, COLORREF pen, COLORREF fill) override;
    void DrawBitmap(void* target, const PaintedBitmap& bitmap) override;
    void MessagePosted() override;
    bool RunPendingEvents() override;
    bool WaitForEvent() override;
    void StartTimer(std::uint64_t serial, UINT interval) override;
    void StopTimer(std::uint64_t serial) override;

    // The next window created without a parent goes into this container instead of a GtkWindow
    // of its own (null: no more). Taken by that window's Create.
    void EmbedNextWindowIn(GtkContainer* container) { m_embedInto = container; }

    // The layout widget of a window, for native children such as a web view; null if none.
    GtkWidget* WidgetOf(HWND hWnd) const;
    // The GTK window of the oldest window without a parent (for an embedded one, the host's window
    // around it); null if there is none.
    GtkWidget* FirstToplevel() const;

private:
    GtkSurface() = default;
    static int DrainIdle(void* self);

    struct NativeWindow {
        GtkWidget* layout;
        GtkWidget* toplevel; // null for a child window and an embedded one
        bool embedded;       // in a host's container: its size is the container's to give
    };
    void Embed(HWND hWnd, GtkWidget* layout);

    std::map<HWND, NativeWindow> m_windows;
    GtkContainer* m_embedInto = nullptr;
    std::atomic<bool> m_drainScheduled = false; // posting may come from another thread
    GlibTimerSources m_timers;
};

// The GTK surface in use, or null with the headless backend.
GtkSurface* CurrentGtkSurface();

} // namespace kov::detail
