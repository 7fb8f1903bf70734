// The runtime library's drive and directory calls. The process has one current drive (C: at
// start) and a current directory on each drive (its root until changed).
#pragma once

// The current drive: 1 for A: to 26 for Z:.
int _getdrive();
// Makes a drive (1 to 26) current: 0, or -1 when the drive does not exist or is not ready
// (a CD-ROM drive without a medium); the current drive then stays as it was.
int _chdrive(int drive);
// The current directory of a drive (0 for the current drive) as "D:\" or "D:\sub". With a null
// buffer, one of at least size bytes is allocated with malloc (the caller frees it). Null on
// failure: errno EACCES for a drive that does not exist, ERANGE for a buffer that is too small.
char* _getdcwd(int drive, char* buffer, int size);
// Changes the current directory of the path's drive, and makes that drive current: 0, or -1
// (errno ENOENT) when the folder does not exist.
int _chdir(const char* dirName);
