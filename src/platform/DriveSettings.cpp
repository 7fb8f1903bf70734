/*
 * Stores no drive settings: no letter has a configured type, and a change is refused.
 */
#include "platform/DriveSettings.h"

namespace kov {

std::optional<UINT> DriveSettings::ConfiguredType(char) {
    return std::nullopt;
}

bool DriveSettings::SetCdrom(char, bool) {
    return false;
}

} // namespace kov
