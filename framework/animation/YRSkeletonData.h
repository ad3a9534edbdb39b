#pragma once
#include <memory>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/skeleton/RigAsset.h"

// One parsed skeleton and the atlas it was read with, shared by every node
// that shows that skeleton file. Both go when the last holder lets go.
class YRSkeletonData : public eng::Ref {
public:
    // Shares `asset` (retained). Null for a null asset.
    static YRSkeletonData* create(eng::skel::RigAsset* asset);
    // The same with one reference owned by the caller and no autorelease:
    // safe on a worker thread, whose pool nobody drains.
    static YRSkeletonData* createRetained(eng::skel::RigAsset* asset);

    eng::skel::RigAsset* getAsset() const { return asset_.get(); }
    const eng::skel::RigData& getSkeletonData() const { return asset_->data(); }
    const eng::skel::ImageAtlas* getAtlas() const { return asset_->atlas(); }

    // True while anything besides `holders` references it, directly or
    // through its asset (a node shares the asset itself).
    bool isUsedBeyond(int holders) const;

private:
    explicit YRSkeletonData(eng::skel::RigAsset* asset) : asset_(asset) {}
    ~YRSkeletonData() override = default;

    eng::RefPtr<eng::skel::RigAsset> asset_;
};
