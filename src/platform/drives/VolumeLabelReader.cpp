/*
 * Opens a device or image with libblkid, lets it look for a file system superblock, and copies out
 * type, label and UUID. The probe owns the found values, so they are copied into strings before it
 * is freed on return.
 */
#include "platform/drives/VolumeLabelReader.h"

#include "platform/core/Cp1252.h"

#include <blkid/blkid.h>

#include <cstring>
#include <memory>

namespace kov {

namespace {

struct ProbeDeleter {
    void operator()(blkid_probe probe) const { blkid_free_probe(probe); }
};
using Probe = std::unique_ptr<std::remove_pointer_t<blkid_probe>, ProbeDeleter>;

std::string ProbeValue(blkid_probe probe, const char* name) {
    const char* data = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || data == nullptr) {
        return {};
    }
    // libblkid counts the terminating NUL in the length.
    return std::string(data, strnlen(data, length));
}

} // namespace

std::optional<VolumeLabel> VolumeLabelReader::Read(const std::string& deviceOrImage) {
    Probe probe(blkid_new_probe_from_filename(deviceOrImage.c_str()));
    if (!probe) {
        return std::nullopt;
    }
    // What to look for has to be set before the probe runs; the lookups below find only values
    // requested here.
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(),
                                      BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
    // Any result but 0 ends here: nothing found, an error, or several conflicting signatures,
    // where libblkid will not choose one.
    if (blkid_do_safeprobe(probe.get()) != 0) {
        return std::nullopt;
    }
    VolumeLabel volume;
    volume.fsType = ProbeValue(probe.get(), "TYPE");
    if (volume.fsType.empty()) {
        return std::nullopt;
    }
    volume.label = Cp1252::FromUtf8(ProbeValue(probe.get(), "LABEL"));
    volume.uuid = ProbeValue(probe.get(), "UUID");
    return volume;
}

} // namespace kov
