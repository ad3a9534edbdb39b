#include "framework/animation/YRSkeletonData.h"

YRSkeletonData* YRSkeletonData::create(eng::skel::RigAsset* asset) {
    YRSkeletonData* data = createRetained(asset);
    if (data) data->autorelease();
    return data;
}

YRSkeletonData* YRSkeletonData::createRetained(eng::skel::RigAsset* asset) {
    return asset ? new YRSkeletonData(asset) : nullptr;
}

bool YRSkeletonData::isUsedBeyond(int holders) const {
    // The asset has one reference from us; more means a node shares it.
    return referenceCount() > holders || asset_->referenceCount() > 1;
}
