// Tells when the mount table changes (a disc mounted or unmounted), through GLib's mount
// monitor. Its signal comes on the main context of the thread that made the first monitor, so
// only while that thread runs the GLib loop.
#pragma once

using GUnixMountMonitor = struct _GUnixMountMonitor;

namespace kov {

class MountMonitor {
public:
    using Handler = void (*)();
    explicit MountMonitor(Handler onChange);
    ~MountMonitor();
    MountMonitor(const MountMonitor&) = delete;
    MountMonitor& operator=(const MountMonitor&) = delete;

private:
    static void OnMountsChanged(GUnixMountMonitor* monitor, void* self);

    Handler onChange_;
    GUnixMountMonitor* monitor_;
    unsigned long handlerId_;
};

} // namespace kov
