#pragma once
#include <string>

#include "engine/skeleton/ImageAtlas.h"

namespace eng {
class Texture2D;
}

// The process-wide named textures a skeleton's slot atlases may use as their
// page (each held while named). Atlases are read by the data cache, the
// layout preloader's threads and the skeleton nodes, so all of them reach the
// names here rather than through one another.
namespace slot_textures {

void add(const std::string& name, eng::Texture2D* texture);  // an existing name keeps its texture
eng::Texture2D* find(const std::string& name);
void remove(const std::string& name);
void clear();
// Page textures: a named texture of the page's path, else the texture cache.
eng::skel::AtlasTextureHook atlasTextureHook();

}  // namespace slot_textures
