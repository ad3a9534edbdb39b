#pragma once
#include <string>
#include <vector>

#include "ImageRecipe.h"
#include "Pack.h"

namespace assetgen {

// Compiles one rig description (*.rig) into <base>.json (skeleton JSON of the
// common 3.x export format), <base>.atlas (libgdx-style atlas text) and the
// packed page <base>.png. Returns the pack names written. With a preview
// folder, also draws the setup pose there as <name>.png for a person to look at.
std::vector<std::string> compileRig(const std::string& rigPath, const ImagePainter& painter, Pack* pack,
                                    const std::string& previewFolder = "");

}  // namespace assetgen
