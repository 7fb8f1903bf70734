/*
 * Ties a plain callback to GLib's "mounts-changed" signal for one object's lifetime; the object's
 * address travels as the signal's user data.
 */
#include "platform/drives/MountMonitor.h"

#include <gio/gunixmounts.h>

namespace kov {

MountMonitor::MountMonitor(Handler onChange)
    : onChange_(onChange), monitor_(g_unix_mount_monitor_get()),
      handlerId_(g_signal_connect(monitor_, "mounts-changed",
                                  G_CALLBACK(&MountMonitor::OnMountsChanged), this)) {}

MountMonitor::~MountMonitor() {
    // Disconnecting comes first: GLib shares the monitor, which may outlive this object and would
    // then call into freed memory.
    g_signal_handler_disconnect(monitor_, handlerId_);
    g_object_unref(monitor_);
}

void MountMonitor::OnMountsChanged(GUnixMountMonitor*, void* self) {
    static_cast<MountMonitor*>(self)->onChange_();
}

} // namespace kov
