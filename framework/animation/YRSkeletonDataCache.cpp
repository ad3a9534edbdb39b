#include "framework/animation/YRSkeletonDataCache.h"

#include <thread>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/skeleton/RigReader.h"
#include "framework/animation/YRSkeletonAnimation.h"

namespace {

constexpr const char* kTag = "YRUtils";

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

YRSkeletonDataCache* YRSkeletonDataCache::getInstance() {
    static YRSkeletonDataCache* instance = [] {
        // Atlases read anywhere else (the layout reader, tools) see named slot textures too.
        eng::skel::ImageAtlas::setDefaultTextureHook(YRSkeletonAnimation::atlasTextureHook());
        return new YRSkeletonDataCache();
    }();
    return instance;
}

eng::skel::RigAsset* YRSkeletonDataCache::loadAsset(const std::string& json, const std::string& atlas) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const eng::skel::AtlasTextureHook hook = YRSkeletonAnimation::atlasTextureHook();
    std::string text;
    std::string error;
    std::unique_ptr<eng::skel::ImageAtlas> pages;
    if (files->getStringFromFile(atlas, &text)) pages = eng::skel::ImageAtlas::parse(text, folderOf(atlas), &error, &hook, atlas);
    if (!pages) {
        eng::logDebug(kTag, "create spine atlas failed: %s, %s", json.c_str(), atlas.c_str());
        return nullptr;
    }
    text.clear();
    error.clear();
    std::unique_ptr<eng::skel::RigData> data;
    if (!files->getStringFromFile(json, &text)) {
        error = "file not readable";
    } else {
        data = eng::skel::readRigJson(text, pages.get(), 1.0f, &error, json);
    }
    if (!error.empty()) {
        eng::logDebug(kTag, "create spine read skeleton data file error: %s, %s, %s", error.c_str(), json.c_str(),
                      atlas.c_str());
    }
    if (!data) {
        eng::logDebug(kTag, "create spine data failed: %s, %s", json.c_str(), atlas.c_str());
        return nullptr;  // the atlas goes with `pages`
    }
    return eng::skel::RigAsset::adopt(std::move(data), std::move(pages));
}

YRSkeletonData* YRSkeletonDataCache::addSkeletonData(const std::string& json, const std::string& atlas) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = entries_.find(json);
        if (found != entries_.end()) return found->second.get();
    }
    // Parsed outside the lock: a worker may be reading another file meanwhile.
    eng::skel::RigAsset* asset = loadAsset(json, atlas);
    if (!asset) return nullptr;
    YRSkeletonData* data = YRSkeletonData::createRetained(asset);
    asset->release();
    std::lock_guard<std::mutex> lock(mutex_);
    auto [where, inserted] = entries_.emplace(json, nullptr);
    if (inserted) where->second = data;  // another thread may have stored it first: keep that one
    data->release();
    return where->second.get();
}

bool YRSkeletonDataCache::addSkeletonData(const std::string& name, std::unique_ptr<eng::skel::RigData>&& data,
                                          std::unique_ptr<eng::skel::ImageAtlas>&& atlas) {
    if (!data) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.count(name)) return false;
    eng::skel::RigAsset* asset = eng::skel::RigAsset::adopt(std::move(data), std::move(atlas));
    YRSkeletonData* entry = YRSkeletonData::createRetained(asset);
    asset->release();
    entries_[name] = entry;
    entry->release();
    return true;
}

void YRSkeletonDataCache::addSkeletonDataAsync(const std::string& json, const std::string& atlas, void* userData,
                                               LoadedCallback callback) {
    std::thread([this, json, atlas, userData, callback = std::move(callback)]() {
        bool cached;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cached = entries_.count(json) != 0;
        }
        if (!cached) {
            if (eng::skel::RigAsset* asset = loadAsset(json, atlas)) {
                YRSkeletonData* data = YRSkeletonData::createRetained(asset);
                asset->release();
                std::lock_guard<std::mutex> lock(mutex_);
                entries_.emplace(json, data);
                data->release();
            }
        }
        if (!callback) return;
        eng::Director::getInstance()->getScheduler()->performInNextTick(
            [json, atlas, userData, callback]() { callback(json, atlas, userData); });
    }).detach();
}

YRSkeletonData* YRSkeletonDataCache::getSkeletonData(const std::string& json) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(json);
    return found == entries_.end() ? nullptr : found->second.get();
}

void YRSkeletonDataCache::removeSkeletonData(const std::string& json) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(json);
}

void YRSkeletonDataCache::removeUnusedSkeletonData() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second->isUsedBeyond(1)) {
            ++it;
        } else {
            it = entries_.erase(it);
        }
    }
}

void YRSkeletonDataCache::removeAllSkeletonData() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

size_t YRSkeletonDataCache::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}
