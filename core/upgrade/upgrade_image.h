#pragma once

#include "plcmgmt/upgrade.h"

// Loading one image file: the start request, the full blocks, the last
// partial block.

struct TImageLoadPlan {
    // Share of the full blocks sent, 0 to 100 (below 100 only in the test
    // entries, which send truncated images on purpose).
    int percentage = 100;
    // Older firmware takes a parameter configuration without the empty last
    // block that a size multiple of 512 otherwise gets.
    bool sendEmptyLastBlock = true;
};

// Loads the file at path as kindName; displayName is what the progress
// callback sees. Error codes as in plcmgmt/upgrade.h.
bool LoadImageFile(const char* path, const char* kindName, const char* displayName, const TImageLoadPlan& plan,
                   tS_UpgradeErrorInfo* error);
