// Linux-side settings of the drive watcher: how disc changes reach the windows.
//
// While at least one top-level window exists, the platform watches every CD-ROM drive of the
// drive table (kovplatform.h): whether a medium is in it, and its label and serial number as
// GetVolumeInformationA reports them. On a change it sends WM_DEVICECHANGE to every top-level
// window (dbt.h): DBT_DEVICEREMOVECOMPLETE for a medium gone, DBT_DEVICEARRIVAL for one come,
// both in turn for another disc in the same drive (another label or serial number). Each message
// names one drive; the removals of a look go before its arrivals, each in letter order. A drive
// that leaves the table, or stops being a CD-ROM drive, counts as emptied. What the drives hold
// is forgotten when the last top-level window is destroyed, and on ResetPlatformState().
//
// With the GTK backend watching starts with the first top-level window, taking what the drives
// hold then as its starting point (a change before that is no change). It looks again about once
// a second, through a thread timer of the thread that created that window (SetTimer, winuser.h),
// and at once when the mount table changes, while that thread runs the GLib main loop.
// With the headless backend nothing happens by itself: the watcher looks only when
// PollDrivesNow() is called, and its first look is the starting point.
#pragma once

namespace kov {

// Looks at the drives now, on the calling thread. False, and nothing done, while no top-level
// window exists. Called from a window procedure during a look, it makes that look go round once
// more when it has told every window, instead of telling anything out of turn.
bool PollDrivesNow();

} // namespace kov
