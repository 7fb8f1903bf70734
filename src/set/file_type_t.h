// The kinds of media file the channel names: images from 1, videos from 128 + 1.
#pragma once

enum file_type_t {
    FT_NONE = 0,
    FT_BMP = 1,
    FT_DIB = 2,
    FT_GIF = 3,
    FT_JPG = 4,
    FT_PCX = 5,
    FT_TIF = 6,
    FT_TGA = 7,
    FT_MPEG = 129,
    FT_DVD = 130,
    FT_AVI = 131,
    FT_QUICKTIME = 132,
    FT_KOV = 133,
};
