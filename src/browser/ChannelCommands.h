// The command message that the browser pane posts to the channel window.
#pragma once

#include "winuser.h"

// wParam: the command code; lParam: the pane, or for CMD_PRINT a new zero-terminated copy of the
// file path (allocated with operator new; the receiver frees it with operator delete).
constexpr UINT WM_CHANNELCMD = 101;

constexpr WPARAM CMD_INET_CHANNEL = 0;
constexpr WPARAM CMD_NAVIGATE = 1;
constexpr WPARAM CMD_PLAY_VIDEO = 3;
constexpr WPARAM CMD_PRINT = 4;
constexpr WPARAM CMD_SELECT_CHANNEL = 5;
