#pragma once
#include <string>

namespace assetcheck {

struct SheetResult {
    bool written = false;
    size_t pictures = 0;  // cells drawn
    size_t missing = 0;   // listed pictures that could not be read (drawn as a marked cell)
    std::string error;
};

// Draws every picture the pack's manifest lists (the override folder's copy
// first, as the game loads it) on one page, each scaled into a cell on a
// checkerboard with its name, so the whole set can be reviewed at a glance.
SheetResult drawContactSheet(const std::string& packFolder, const std::string& overrideFolder,
                             const std::string& outPng);

}  // namespace assetcheck
