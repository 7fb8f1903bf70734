// A language library for the tests: the strings the channel loads, with sample texts, and two
// of the tests' own (an 8-bit text, a text longer than 255 characters).
#include "kov/kovstringtable.h"

namespace {

constexpr kov::StringTableEntry kStrings[] = {
    {261, "Please insert a DVD-Video disc of this channel into the drive."},
    {263, "No DVD"},
    {1189, "KOVDVD2.SET"},
    {1191, "Unsupported File"},
    {1192, "The file "},
    {1193, " cannot be found: the installation folder is not known."},
    {1194, "Playback"},
    {1195, "The channel "},
    {1196, " cannot find the file "},
    {1197, ". Please check the disc."},
    {1198, "The video cannot be opened."},
    {2000, "A long text: 0123456789 0123456789 0123456789 0123456789 0123456789 "
           "0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 "
           "0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 "
           "0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 end."},
    {2001, "\x93"
           "Caf\xE9"
           "\x94 \x80"},
};

} // namespace

KOV_DEFINE_STRING_TABLE(kStrings)
