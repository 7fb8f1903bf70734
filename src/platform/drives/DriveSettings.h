// Drive settings kept in the prefix's registry, as Wine keeps them: under
// HKEY_LOCAL_MACHINE\Software\Kov\Drives the value "d:" names the type of drive D: ("cdrom",
// "hd", "network", "floppy" or "ramdisk").
#pragma once

#include "windef.h"

#include <optional>

namespace kov {

class DriveSettings {
public:
    // The DRIVE_ type configured for the drive; nothing when none or an unknown word is set.
    static std::optional<UINT> ConfiguredType(char letter);
    // Sets the drive's type to "cdrom", or removes the setting.
    static bool SetCdrom(char letter, bool cdrom);
};

} // namespace kov
