/*
 * Builds a reference-counted asset from an atlas and the skeleton parsed against it. The atlas is
 * read first because parsing looks up regions in it, and the destructor releases the data before
 * the atlas because attachments point into its regions.
 */
#include "engine/skeleton/RigAsset.h"

#include "engine/skeleton/RigReader.h"

namespace eng::skel {

RigAsset* RigAsset::load(const std::string& jsonPath, const std::string& atlasPath, float scale,
                         std::string* error, const AtlasTextureHook* hook) {
    std::string localError;
    // Gives both readers somewhere to write their message.
    if (!error) error = &localError;
    std::unique_ptr<ImageAtlas> atlas = ImageAtlas::readFile(atlasPath, error, hook);
    if (!atlas) return nullptr;
    std::unique_ptr<RigData> data = readRigFile(jsonPath, atlas.get(), scale, error);
    if (!data) return nullptr;
    return adopt(std::move(data), std::move(atlas));
}

RigAsset* RigAsset::adopt(std::unique_ptr<RigData> data, std::unique_ptr<ImageAtlas> atlas) {
    if (!data) return nullptr;
    auto* asset = new RigAsset();
    asset->data_ = std::move(data);
    asset->atlas_ = std::move(atlas);
    return asset;
}

RigAsset::~RigAsset() {
    data_.reset();
    atlas_.reset();
}

}  // namespace eng::skel
