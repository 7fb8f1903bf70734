// One collection of a plain collection file, as GetIniCollections hands it out.
#pragma once

#include "set/KovExport.h"

struct KOV_EXPORT Collection_t {
    char name[40];
    char label[12];
    char cd_path[80];
    char extra[280];
};

// GetIniCollections' block has room for this many records.
constexpr int COLLECTION_BLOCK_RECORDS = 30;
