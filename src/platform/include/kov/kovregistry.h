// Linux-side operations on the prefix's registry: what regedit does with .reg files, and the
// reset that tests need when they change prefix.
#pragma once

#include "windef.h"

#include <string>

namespace kov {

// Forgets the registry file read so far (and the prefix it lies in) and closes every opened key:
// their handles become invalid. Part of ResetPlatformState().
void ResetRegistryState();

// Applies a .reg file (version 5 or REGEDIT4; 8-bit, UTF-16 or UTF-8 with a byte-order mark) to
// the registry, deletions included, as one change. ERROR_FILE_NOT_FOUND when it cannot be read,
// ERROR_INVALID_DATA when it is not a .reg file (nothing is applied then; *error says where).
LONG ImportRegFile(const std::string& path, std::string* error = nullptr);

// Writes the key `rootKeyPath` ("HKEY_LOCAL_MACHINE\Software\...") with everything below it
// as an 8-bit version 5 .reg file (written aside and renamed over the file, so a failed export
// leaves an existing file as it was); "" writes the whole registry. ERROR_FILE_NOT_FOUND for a
// key that does not exist, ERROR_REGISTRY_IO_FAILED when the file cannot be written.
LONG ExportRegFile(const std::string& path, const std::string& rootKeyPath);

// Makes the key `keyPath` ("HKEY_CLASSES_ROOT\CLSID\{...}") and every key below it read-only
// for this process, as a key whose security grants it only reading: creating such a key,
// opening one with a right to change it, setting or deleting its values, deleting it, and
// (while it exists) deleting a key above it give ERROR_ACCESS_DENIED and change nothing. The key
// need not exist. Reading is not affected, nor is ImportRegFile. For tests of what a refused write
// leaves behind; ResetRegistryState() lifts every denial. False for a path that names no key.
bool DenyRegistryWrites(const std::string& keyPath);

} // namespace kov
