// The language library of the channel tests: a distinct text for every string the channel
// window loads, so that a test sees which string went where.
#include "kov/kovstringtable.h"

namespace {

constexpr kov::StringTableEntry kStrings[] = {
    {261, "Insert a DVD-Video disc of this channel into the drive."},
    {263, "No DVD-Video disc"},
    {1189, "CHANTEST.SET"},
    {1191, "Unsupported video"},
    {1192, "The video "},
    {1193, " lies in the installation folder, which is not known."},
    {1194, "Playback"},
    {1195, "The channel "},
    {1196, " cannot find the video "},
    {1197, " on its disc."},
    {1198, "The video cannot be opened."},
};

} // namespace

KOV_DEFINE_STRING_TABLE(kStrings)
