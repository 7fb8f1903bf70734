// Watches the CD-ROM drives for discs that come and go and tells the top-level windows
// (kovdrives.h has the rules a host sees).
#pragma once

#include "platform/drives/DriveTable.h"
#include "windef.h"

#include <map>
#include <string>
#include <vector>

namespace kov {

// What a CD-ROM drive holds, as GetVolumeInformationA reports it.
struct DriveMedium {
    bool present = false;
    std::string label;
    DWORD serialNumber = 0;
};
// The CD-ROM drives by upper-case letter.
using DriveMedia = std::map<char, DriveMedium>;

// One WM_DEVICECHANGE to send: DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE for a drive.
struct DriveChange {
    WPARAM event;
    char letter;
    bool operator==(const DriveChange&) const = default;
};

class DriveWatcher {
public:
    // From the window table: watching runs while top-level windows exist.
    static void TopLevelWindowCreated();
    static void TopLevelWindowDestroyed();

    // One look at the drives, telling the windows what changed; false when not watching.
    static bool PollNow();

    // What every CD-ROM drive of the drive table holds now.
    static DriveMedia ReadMedia();
    // The messages that tell how `before` became `after`: the removals, then the arrivals, each
    // in letter order; another disc in a drive is both.
    static std::vector<DriveChange> Compare(const DriveMedia& before, const DriveMedia& after);

    // Forgets what the drives held (a platform reset): the next look starts afresh.
    static void Forget();

private:
    static void Start();
    static void Stop();
    static void OnTimer(HWND hWnd, UINT message, UINT_PTR id, DWORD time);
    static void OnMountsChanged();
    static DriveMedium ReadMedium(const DriveMapping& drive);
    static void Broadcast(const DriveChange& change);
};

} // namespace kov
