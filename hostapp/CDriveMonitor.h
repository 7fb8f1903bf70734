// Turns the platform's disc-change broadcasts into the channel's InsertMedia and EjectMedia.
//
// The platform's drive watcher sends WM_DEVICECHANGE to every top-level window when a disc comes
// or goes; the channel itself stays passive, so the host tells it, for the channel's CD drive
// only. The drive is found as the channel finds it: the registry's "CD Path", else the first
// CD-ROM drive, else D:.
#pragma once

#include "CHostLog.h"
#include "windef.h"

#include <functional>
#include <optional>
#include <string>

class CDriveMonitor {
public:
    enum class Change { Inserted, Ejected };

    CDriveMonitor(CHostLog& log, std::function<void(Change change)> tell);

    // The upper-case letter of the channel's CD drive now.
    static char ChannelDrive();
    // The Unix path of the disc in that drive, for the player: the device or image behind the
    // drive when the prefix names one, else the drive's folder. Nothing when the drive is empty.
    static std::optional<std::string> DiscPath();

    // The host window's WM_DEVICECHANGE.
    void OnDeviceChange(WPARAM event, LPARAM data);
    // Makes the watcher look at the drives now rather than at its next round.
    void LookNow();

private:
    CHostLog& m_log;
    std::function<void(Change)> m_tell;
};
