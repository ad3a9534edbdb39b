#pragma once
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/skeleton/ImageAtlas.h"
#include "engine/skeleton/RigData.h"

namespace eng::skel {

// Parsed skeleton data together with the atlas its attachments point into,
// shared by reference count: every node showing it holds a reference, and
// both die with the last one.
class RigAsset : public Ref {
public:
    // Reads the atlas, then the JSON at `scale`. Null and `error` on failure
    // (one log line). The result has one reference, owned by the caller.
    static RigAsset* load(const std::string& jsonPath, const std::string& atlasPath, float scale,
                          std::string* error, const AtlasTextureHook* hook = nullptr);
    // Takes ownership of already-parsed parts (the atlas may be null).
    static RigAsset* adopt(std::unique_ptr<RigData> data, std::unique_ptr<ImageAtlas> atlas);

    const RigData& data() const { return *data_; }
    const ImageAtlas* atlas() const { return atlas_.get(); }

private:
    RigAsset() = default;
    ~RigAsset() override;

    // Data first: its attachments point into the atlas, so it goes first too.
    std::unique_ptr<ImageAtlas> atlas_;
    std::unique_ptr<RigData> data_;
};

}  // namespace eng::skel
