// Linux-side settings of the platform layer: things Windows has and Linux must be told.
#pragma once

#include "windef.h"

#include <cstdio>
#include <optional>
#include <string>

namespace kov {

// The prefix folder that holds this machine's Windows view: $KOV_PREFIX, else ~/.kov.
// Created with its default layout on first use.
std::string PrefixPath();

// Makes the platform forget what it has read about the prefix (the prefix path itself, the
// registry, drive mappings). Tests call it after changing KOV_PREFIX.
void ResetPlatformState();

// Drive letters are <prefix>/dosdevices/<letter>: symlinks to Unix folders; <letter>:: names the
// device or image file behind a drive. Letters are case-insensitive.
// A drive is a CD-ROM drive when it is marked as one, when its <letter>:: is an optical drive or
// an image file, or when its folder is the mount point of an optical drive or of an ISO 9660 or
// UDF file system. With no such drive mapped, the machine's optical drives appear by themselves
// on the first free letters from D:. A disc's label comes from its device (libblkid); a plain
// folder used as a disc may carry it as the first line of a file ".kov-label" at its root.
bool MapDrive(char letter, const std::string& unixFolder);
bool MapDriveDevice(char letter, const std::string& deviceOrImage);
bool UnmapDrive(char letter);
// Marks (or unmarks) a drive as a CD-ROM drive, for plain folders or images used as discs: the
// value "<letter>:" = "cdrom" under HKEY_LOCAL_MACHINE\Software\Kov\Drives of the prefix's
// registry, where "hd", "network", "floppy" and "ramdisk" name the other types.
bool MarkDriveAsCdrom(char letter, bool cdrom = true);

// "C:\Dir\File.txt" (or with slashes) to the Unix path, looking up each component without
// regard to case. Components that do not exist yet keep their spelling. Fails for a path that
// is not absolute or names an unmapped drive, and for a path on a CD-ROM drive that a symbolic
// link would lead off the drive's folder (a link on a disc may point anywhere on the machine).
std::optional<std::string> DosToUnixPath(const std::string& dosPath);
// The DOS form of an absolute Unix path, through the drive whose folder holds it most closely.
std::optional<std::string> UnixToDosPath(const std::string& unixPath);

// The Unix path of a file name as the Windows runtime library's fopen finds it: "C:\a.txt" as it
// is, "a.txt" and "docs\a.txt" from the current directory, "\a.txt" from the current drive's
// root, "C:a.txt" from C:'s current directory. Nothing for a name on no mapped drive, or one that
// would lead off a CD-ROM drive's disc.
std::optional<std::string> ResolveDosFileName(const std::string& fileName);
// A descriptor for reading the regular file at a Unix path, or -1 with errno: EISDIR for a
// folder, EACCES for a FIFO, a device or a socket (which never hold the caller up), else what
// open(2) reports. Every open of a file for reading in the platform takes this way.
int OpenRegularFile(const std::string& unixPath);

// Replaces the whole content of the file at a Unix path so that a crash or a full disk leaves
// the old content or the new one (a synced temporary file "<file>.tmp-XXXXXX" beside it, renamed
// over it). A symbolic link is written through to its final target; an existing file keeps its
// mode and, where allowed, its owner; a new one gets newFileMode. False with errno set.
bool ReplaceFileContents(const std::string& unixPath, const std::string& bytes,
                         unsigned newFileMode);
// The file a Unix path finally names, its symbolic links followed; a missing end is allowed.
// Nothing (errno set) for a link loop or a link that cannot be read.
std::optional<std::string> FinalFileTarget(const std::string& unixPath);

// fopen for a file name found as ResolveDosFileName finds it. Mode "rt" (or "r") is text mode: a
// carriage return before a line feed is dropped while reading, as the Windows runtime library
// does; "rb" reads bytes as they are. The reading modes open only regular files (null with
// errno as OpenRegularFile sets it); null with ENOENT for a name on no drive.
FILE* OpenDosFile(const char* dosPath, const char* mode);

// The module (shared object or executable) that contains the address; GetModuleFileNameA of it
// gives that module's file. Null for an address in no module.
HMODULE ModuleFromAddress(const void* address);

// Makes the drive services read the kernel's CD-ROM list, the mount table and the device folder
// (normally /proc/sys/dev/cdrom/info, /proc/self/mounts, /dev) from files of a test's own;
// ResetPlatformState() goes back to the system's.
void OverrideSystemTables(const std::string& cdromInfoFile, const std::string& mountsFile,
                          const std::string& deviceFolder);

// Replaces what GetVersionExA reports; for tests of version-dependent behaviour.
void OverrideReportedVersion(DWORD platformId, DWORD major, DWORD minor);
void ClearReportedVersionOverride();

} // namespace kov
