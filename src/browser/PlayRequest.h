// One playback request: what the pane's last play command asked for, or the channel's default.
// A number of -1 means not given; a type of -1 means that the file decides ("DVDVideo" is 0,
// anything else 1).
#pragma once

#include <cstdint>
#include <string>

struct PlayRequest {
    std::int32_t type = -1;
    std::int32_t title = -1;
    std::int32_t chapter = -1;
    std::int32_t from = -1;
    std::int32_t to = -1;
    std::string file; // "DVDVideo" for the DVD in the drive, else the path of a media file
};
