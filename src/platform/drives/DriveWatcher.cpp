#include "platform/drives/DriveWatcher.h"

#include "dbt.h"
#include "kov/kovdrives.h"
#include "kov/kovwindows.h"
#include "platform/core/PlatformState.h"
#include "platform/drives/DriveClassifier.h"
#include "platform/drives/MountMonitor.h"
#include "platform/drives/VolumeInformation.h"
#include "winuser.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <optional>

namespace kov {

namespace {

constexpr UINT kPollInterval = 1000;

struct WatcherState {
    std::mutex mutex;
    bool running = false;
    std::optional<DriveMedia> known; // what the last look saw; none before the first
    UINT_PTR timer = 0;
    std::unique_ptr<MountMonitor> monitor;
    bool polling = false;   // a look is telling the windows
    bool lookAgain = false; // asked for meanwhile
};

WatcherState& State() {
    static WatcherState state;
    return state;
}

const ResetHookRegistration forgetMedia{&DriveWatcher::Forget};

// An optical drive that says it has no disc, or that it is still reading one it was given: then
// reading the disc would wait for the drive (seconds while it spins up), so it counts as empty
// until it is ready. The open does not wait, with or without a disc.
bool IsOpticalDriveWithoutDisc(const std::string& device) {
    struct stat st {};
    if (device.empty() || stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) {
        return false;
    }
    const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const int status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    close(fd);
    return status == CDS_NO_DISC || status == CDS_TRAY_OPEN || status == CDS_DRIVE_NOT_READY;
}

bool SameDisc(const DriveMedium& a, const DriveMedium& b) {
    return a.label == b.label && a.serialNumber == b.serialNumber;
}

const DriveMedium& MediumOf(const DriveMedia& media, char letter) {
    static const DriveMedium kEmpty;
    auto it = media.find(letter);
    return it != media.end() ? it->second : kEmpty;
}

BOOL CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CollectWindow(HWND hWnd, LPARAM windows) {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(hWnd);
    return TRUE;
}

int TopLevelWindowCount() {
    int count = 0;
    EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace

DriveMedium DriveWatcher::ReadMedium(const DriveMapping& drive) {
    if (IsOpticalDriveWithoutDisc(drive.device)) {
        return DriveMedium{};
    }
    const VolumeDetails details = VolumeInformation::Query(drive);
    if (details.error != ERROR_SUCCESS) {
        return DriveMedium{};
    }
    return DriveMedium{true, details.label, details.serialNumber};
}

DriveMedia DriveWatcher::ReadMedia() {
    DriveMedia media;
    const DriveClassifier classifier;
    for (const DriveMapping& drive : DriveTable::Mappings()) {
        if (classifier.IsCdrom(drive)) {
            media[drive.letter] = ReadMedium(drive);
        }
    }
    return media;
}

std::vector<DriveChange> DriveWatcher::Compare(const DriveMedia& before, const DriveMedia& after) {
    std::vector<DriveChange> removals;
    std::vector<DriveChange> arrivals;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveMedium& was = MediumOf(before, letter);
        const DriveMedium& is = MediumOf(after, letter);
        const bool changed = was.present != is.present || (is.present && !SameDisc(was, is));
        if (!changed) {
            continue;
        }
        if (was.present) {
            removals.push_back(DriveChange{DBT_DEVICEREMOVECOMPLETE, letter});
        }
        if (is.present) {
            arrivals.push_back(DriveChange{DBT_DEVICEARRIVAL, letter});
        }
    }
    removals.insert(removals.end(), arrivals.begin(), arrivals.end());
    return removals;
}

// Sent, not posted: the record lives on this stack only while each window handles it (dbt.h).
// Every window gets a fresh copy, so that one cannot change what the next one reads.
void DriveWatcher::Broadcast(const DriveChange& change) {
    std::vector<HWND> windows;
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND hWnd : windows) {
        DEV_BROADCAST_VOLUME volume{};
        volume.dbcv_size = sizeof(volume);
        volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
        volume.dbcv_unitmask = DWORD{1} << (change.letter - 'A');
        volume.dbcv_flags = DBTF_MEDIA;
        // A window the previous one destroyed is skipped.
        if (IsWindow(hWnd)) {
            SendMessageA(hWnd, WM_DEVICECHANGE, change.event, reinterpret_cast<LPARAM>(&volume));
        }
    }
}

// A window procedure may look again (or run a loop that does) while the windows are being
// told; that look waits until this one has told every window, so that none sees the news out
// of order.
bool DriveWatcher::PollNow() {
    WatcherState& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.running) {
            return false;
        }
        if (s.polling) {
            s.lookAgain = true;
            return true;
        }
        s.polling = true;
    }
    for (;;) {
        DriveMedia now = ReadMedia();
        std::vector<DriveChange> changes;
        {
            std::lock_guard lock(s.mutex);
            s.lookAgain = false;
            if (!s.running) {
                s.polling = false;
                return true;
            }
            if (s.known) {
                changes = Compare(*s.known, now);
            }
            s.known = std::move(now);
        }
        for (const DriveChange& change : changes) {
            Broadcast(change);
        }
        std::lock_guard lock(s.mutex);
        if (!s.lookAgain) {
            s.polling = false;
            return true;
        }
    }
}

void DriveWatcher::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    PollNow();
}

void DriveWatcher::OnMountsChanged() {
    PollNow();
}

void DriveWatcher::Start() {
    WatcherState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.running) {
        return;
    }
    s.running = true;
    // The headless backend does nothing by itself: it looks when asked to, and its first look
    // is the starting point. So windows of tests read no drives unless a test wants them to.
    if (CurrentWindowBackend() != WindowBackend::Gtk) {
        return;
    }
    s.known = ReadMedia();
    s.timer = SetTimer(nullptr, 0, kPollInterval, &DriveWatcher::OnTimer);
    s.monitor = std::make_unique<MountMonitor>(&DriveWatcher::OnMountsChanged);
}

void DriveWatcher::Stop() {
    WatcherState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.running) {
        return;
    }
    s.running = false;
    s.known.reset();
    if (s.timer != 0) {
        KillTimer(nullptr, s.timer);
        s.timer = 0;
    }
    s.monitor.reset();
}

void DriveWatcher::TopLevelWindowCreated() {
    Start();
}

void DriveWatcher::TopLevelWindowDestroyed() {
    if (TopLevelWindowCount() == 0) {
        Stop();
    }
}

void DriveWatcher::Forget() {
    WatcherState& s = State();
    std::lock_guard lock(s.mutex);
    s.known.reset();
}

bool PollDrivesNow() {
    return DriveWatcher::PollNow();
}

} // namespace kov
