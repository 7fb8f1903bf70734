// Device-change broadcasts: what WM_DEVICECHANGE (winuser.h) carries when a disc comes or goes.
//
// The platform sends WM_DEVICECHANGE with SendMessageA, one top-level window after the other, as
// Windows does for its broadcasts; it is never posted. The DEV_BROADCAST_VOLUME that lParam
// points at belongs to the sender and lives only until the window procedure returns: a window
// that wants it later copies it.
#pragma once

#include "windef.h"

// wParam of WM_DEVICECHANGE.
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

// dbch_devicetype / dbcv_devicetype.
constexpr DWORD DBT_DEVTYP_VOLUME = 0x00000002;

// dbcv_flags: the medium in the drive changed (not the drive itself).
constexpr WORD DBTF_MEDIA = 0x0001;

// The header every broadcast record starts with; dbch_devicetype says which record it is.
struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};

// A volume: dbcv_unitmask has one bit per drive letter, bit 0 for A:.
struct DEV_BROADCAST_VOLUME {
    DWORD dbcv_size;
    DWORD dbcv_devicetype;
    DWORD dbcv_reserved;
    DWORD dbcv_unitmask;
    WORD dbcv_flags;
};
static_assert(sizeof(DEV_BROADCAST_VOLUME) == 20);
