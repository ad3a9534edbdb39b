/*
 * Keeps parsed skeletons under the path of their JSON file, so that later requests share one
 * parse. Direct and queued loads both go through addInto, which looks in the store, parses with
 * loadAsset while the lock is free, then stores the result. The map, its mutex and the open flag
 * live in a Store of their own, because a background read may outlast the cache. Pointers handed
 * out are borrowed: a caller that keeps one needs its own reference, since removal drops the
 * cache's.
 */
#include "framework/animation/YRSkeletonDataCache.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/RigReader.h"
#include "framework/animation/SlotTextures.h"
#include "framework/animation/SkeletonReadQueue.h"

namespace {

constexpr const char* kTag = "YRUtils";

// "a/b/hero.atlas" gives "a/b"; a path without a slash gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

YRSkeletonDataCache* YRSkeletonDataCache::getInstance() {
    // The initializer runs once even when threads race for the first call, so the default hook is
    // set before anyone gets the instance.
    static YRSkeletonDataCache* instance = [] {
        // Atlases read anywhere else (the layout reader, tools) see named slot textures too.
        eng::skel::ImageAtlas::setDefaultTextureHook(slot_textures::atlasTextureHook());
        return new YRSkeletonDataCache();
    }();
    return instance;
}

eng::skel::RigAsset* YRSkeletonDataCache::loadAsset(const std::string& json, const std::string& atlas) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const eng::skel::AtlasTextureHook hook = slot_textures::atlasTextureHook();
    std::string text;
    std::string error;
    std::unique_ptr<eng::skel::ImageAtlas> pages;
    // The atlas comes first because the skeleton reader is handed its pages.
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
    // Tested apart from `data`: a message that comes with usable data is only logged, and the
    // asset is still built.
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

YRSkeletonDataCache::YRSkeletonDataCache() : store_(std::make_shared<Store>()) {}

YRSkeletonDataCache::~YRSkeletonDataCache() {
    std::map<std::string, eng::RefPtr<YRSkeletonData>> entries;
    {
        std::lock_guard<std::mutex> lock(store_->mutex);
        // A worker in the middle of a parse may still hold the store; it finds this flag at its
        // second check in addInto and discards its result.
        store_->open = false;
        entries.swap(store_->entries);
    }
    // `entries` goes here, on the owner's thread, with any page textures.
}

YRSkeletonData* YRSkeletonDataCache::addInto(Store& store, const std::string& json, const std::string& atlas) {
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        if (!store.open) return nullptr;
        // The JSON path alone is the key: a repeat call naming another atlas gets the entry
        // already stored.
        auto found = store.entries.find(json);
        if (found != store.entries.end()) return found->second.get();
    }
    // Parsed outside the lock: a worker may be reading another file meanwhile.
    eng::skel::RigAsset* asset = loadAsset(json, atlas);
    if (!asset) return nullptr;
    YRSkeletonData* data = YRSkeletonData::createRetained(asset);
    // `data` holds its own reference by now. Keeping this one as well would make isUsedBeyond
    // report the entry as used for good.
    asset->release();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.open) {
        data->release();  // freshly read on this thread: no textures made yet
        return nullptr;
    }
    auto [where, inserted] = store.entries.emplace(json, nullptr);
    if (inserted) where->second = data;  // another thread may have stored it first: keep that one
    // Gives up the creating reference. If stored, the map's reference remains (1, 2, then 1); if
    // another thread was first, the count drops to 0 and this copy is freed.
    data->release();
    return where->second.get();
}

YRSkeletonData* YRSkeletonDataCache::addSkeletonData(const std::string& json, const std::string& atlas) {
    return addInto(*store_, json, atlas);
}

bool YRSkeletonDataCache::addSkeletonData(const std::string& name, std::unique_ptr<eng::skel::RigData>&& data,
                                          std::unique_ptr<eng::skel::ImageAtlas>&& atlas) {
    if (!data) return false;
    std::lock_guard<std::mutex> lock(store_->mutex);
    // Both refusals come before anything is moved, so on false the caller still owns `data` and
    // `atlas`.
    if (store_->entries.count(name)) return false;
    eng::skel::RigAsset* asset = eng::skel::RigAsset::adopt(std::move(data), std::move(atlas));
    YRSkeletonData* entry = YRSkeletonData::createRetained(asset);
    asset->release();
    store_->entries[name] = entry;
    entry->release();
    return true;
}

void YRSkeletonDataCache::addSkeletonDataAsync(const std::string& json, const std::string& atlas, void* userData,
                                               LoadedCallback callback) {
    // A queued read must not keep the store alive: once the cache is gone, lock() fails and the
    // file is not parsed.
    std::weak_ptr<Store> weak = store_;
    SkeletonReadQueue::Sink sink = [weak](const std::string& skeleton, const std::string& atlasFile) {
        if (std::shared_ptr<Store> store = weak.lock()) addInto(*store, skeleton, atlasFile);
    };
    SkeletonReadQueue::Done done;
    if (callback) {
        done = [atlas, callback](const std::string& file, void* data) { callback(file, atlas, data); };
    }
    SkeletonReadQueue* queue = preloader_ ? preloader_ : SkeletonReadQueue::gameQueue();
    if (!queue) {
        // Nothing reads in the background in this program: read now, report as promised.
        eng::logWarn(kTag, "no background reader; reading %s now", json.c_str());
        addSkeletonData(json, atlas);
        // Runs before this function returns, and also when the read failed; getSkeletonData tells
        // which.
        if (done) done(json, userData);
        return;
    }
    queue->readSkeleton(json, atlas, userData, std::move(done), std::move(sink));
}

YRSkeletonData* YRSkeletonDataCache::getSkeletonData(const std::string& json) {
    std::lock_guard<std::mutex> lock(store_->mutex);
    auto found = store_->entries.find(json);
    return found == store_->entries.end() ? nullptr : found->second.get();
}

void YRSkeletonDataCache::removeSkeletonData(const std::string& json) {
    std::lock_guard<std::mutex> lock(store_->mutex);
    // Only the cache's reference goes. Nodes sharing the data keep it alive, and the next add for
    // this path parses the files again.
    store_->entries.erase(json);
}

void YRSkeletonDataCache::removeUnusedSkeletonData() {
    std::lock_guard<std::mutex> lock(store_->mutex);
    for (auto it = store_->entries.begin(); it != store_->entries.end();) {
        // The 1 is the map's own reference. An entry nobody else holds goes; one whose asset a
        // node shares has an asset count of 2 and stays.
        if (it->second->isUsedBeyond(1)) {
            ++it;
        } else {
            it = store_->entries.erase(it);
        }
    }
}

void YRSkeletonDataCache::removeAllSkeletonData() {
    std::lock_guard<std::mutex> lock(store_->mutex);
    // The store stays open, unlike in the destructor, so a read still under way can add its entry
    // afterwards.
    store_->entries.clear();
}

size_t YRSkeletonDataCache::size() {
    std::lock_guard<std::mutex> lock(store_->mutex);
    return store_->entries.size();
}
