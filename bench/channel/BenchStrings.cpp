// The language library of the channel benchmark: only the set file's name is read.
#include "kov/kovstringtable.h"

namespace {

constexpr kov::StringTableEntry kStrings[] = {
    {1189, "CHANBENCH.SET"},
};

} // namespace

KOV_DEFINE_STRING_TABLE(kStrings)
