// Linux-side settings of the platform layer: things Windows has and Linux must be told.
#pragma once

#include "platform/windef.h"

#include <string>

namespace kov {

// The prefix folder that holds this machine's Windows view: $KOV_PREFIX, else ~/.kov.
// Created with its default layout on first use.
std::string PrefixPath();

// Makes the platform forget what it has read about the prefix (the prefix path itself, the
// registry, drive mappings). Tests call it after changing KOV_PREFIX.
void ResetPlatformState();

// Replaces what GetVersionExA reports; for tests of version-dependent behaviour.
void OverrideReportedVersion(DWORD platformId, DWORD major, DWORD minor);
void ClearReportedVersionOverride();

} // namespace kov
