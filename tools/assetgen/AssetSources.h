#pragma once
#include <string>

namespace assetgen {

struct GenerateOptions {
    std::string source;  // the assets/ folder
    std::string out;     // the pack folder
    std::string cache;   // finished sounds by recipe, so a rebuild only redoes what changed
    int jobs = 2;
    bool sounds = true;
    std::string preview;  // optional: setup poses of the skeletons, to look at
    std::string emoji;    // the emoji set's icons.json, read when a recipe draws an emoji
};

// Makes the whole pack; prints every problem and returns false on any.
bool generatePack(const GenerateOptions& options);

}  // namespace assetgen
