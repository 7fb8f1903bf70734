// Linux-side settings of windows and messages: which backend shows the windows, and what tests
// need to drive and inspect them.
//
// Backends:
// - Headless (the default): windows live in memory only; posted messages wait in the thread's
//   queue until the program pumps it (PumpMessages, PeekMessageA, GetMessageA).
// - Gtk: every window is a GTK widget; the first window without a parent becomes a top-level
//   GTK window. The queue is drained from the GLib main loop once the event that posted has
//   returned. GTK is initialised on the calling thread if the program has not done so; that
//   thread runs the GLib main loop.
// The backend is chosen once, before the first window is created.
#pragma once

#include "winpaint.h"
#include "winuser.h"

#include <functional>
#include <string>
#include <vector>

namespace kov {

enum class WindowBackend { Headless, Gtk };

// Selects the backend; false (and no change) while windows exist, or when GTK cannot open a
// display.
bool SelectWindowBackend(WindowBackend backend);
WindowBackend CurrentWindowBackend();

// Dispatches the posted messages of this thread's queue, including the ones that handlers post
// meanwhile, until the queue is empty; with the GTK backend it also runs pending GLib events.
// Returns the number of messages dispatched.
int PumpMessages();
// Number of messages waiting in this thread's queue.
int PendingMessageCount();

// One FillRect on a window's device context.
struct PaintedFill {
    RECT rect;
    COLORREF color;
};
// The fills made on a device context since GetDC or BeginPaint.
std::vector<PaintedFill> PaintedFills(HDC hdc);

// Number of live windows; for tests that check that destruction frees everything.
int WindowCount();

} // namespace kov

// ---- Bitmaps drawn on window device contexts ----
namespace kov {

// One StretchDIBits on a window's device context: where it went and the source rectangle's
// pixels, row by row from the top, as colours.
struct PaintedBitmap {
    RECT dest;
    LONG width;
    LONG height;
    std::vector<COLORREF> pixels;
};
// The bitmaps drawn on a device context since GetDC or BeginPaint.
std::vector<PaintedBitmap> PaintedBitmaps(HDC hdc);

} // namespace kov

// ---- Message boxes and the desktop window ----

namespace kov {

// A message box as MessageBoxA was asked to show it on the headless backend (the caption "Error"
// for a null one, "" for a null text).
struct RecordedMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
// The boxes shown on the headless backend since the last clear, oldest first; each was answered
// IDOK at once. The GTK backend shows real dialogs and records nothing.
std::vector<RecordedMessageBox> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

// For hosts that log message boxes or answer them from a script: called on the showing thread
// for every message box, on either backend, with what it shows (owner, text and caption as the
// record above has them): on the headless backend once it is recorded (and so answered), on the
// GTK backend once its dialog is made, just before it runs. Empty: no observer.
void ObserveMessageBoxes(std::function<void(const RecordedMessageBox& box)> observer);
// Answers the GTK message box shown last and still open with OK, as a click on its button does;
// MessageBoxA then returns once its loop has ended. False when no box is open (headless boxes
// never wait).
bool AnswerOpenMessageBox();

// The screen of the headless backend: the desktop window's rectangle, whose size GetClientRect
// gives at (0, 0). 1024 by 768 at (0, 0) until a test sets another; a negative width or height
// counts as 0. The GTK backend reads the monitor instead.
void SetDesktopRect(const RECT& rect);

} // namespace kov

namespace kov {

// Timers. With the headless backend time stands still for them: this moves it on by the given
// milliseconds and makes the WM_TIMER of every timer whose interval ran out pending (once per
// timer, however many intervals passed); pumping the queue dispatches them. Returns how many
// timers fell due. With the GTK backend timers run on the GLib main loop in real time and this
// does nothing (0). PendingMessageCount counts each due timer as one message.
int AdvanceTimers(unsigned milliseconds);

} // namespace kov

// ---- Ellipses drawn on window device contexts ----
namespace kov {

// One Ellipse on a window's device context: its bounding rectangle (turned round when given
// backwards), the colour of its outline and of its inside.
struct PaintedEllipse {
    RECT rect;
    COLORREF pen;
    COLORREF fill;
};
// The ellipses drawn on a device context since GetDC or BeginPaint.
std::vector<PaintedEllipse> PaintedEllipses(HDC hdc);

} // namespace kov

// ---- Cursor changes ----
namespace kov {

// The cursors SetCursor was asked to show on the headless backend since the last clear, oldest
// first (null for the default arrow). The GTK backend shows them on its top-level windows and
// records nothing.
std::vector<HCURSOR> RecordedCursorChanges();
void ClearRecordedCursorChanges();

} // namespace kov
