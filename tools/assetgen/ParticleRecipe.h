#pragma once
#include <string>

#include "Pack.h"
#include "Palette.h"

namespace assetgen {

// Compiles a *.particle file (emitter settings, one per line) into an XML
// property list of the common particle-emitter format. Its texture is a
// picture made by an image recipe; the plist names it relative to itself.
// Returns the pack name of the plist and, through texture, of its picture.
std::string compileParticle(const std::string& path, const Palette& palette, Pack* pack, std::string* texture);

}  // namespace assetgen
