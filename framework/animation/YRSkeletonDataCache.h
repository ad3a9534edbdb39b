#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/skeleton/ImageAtlas.h"
#include "engine/skeleton/RigData.h"
#include "framework/animation/YRSkeletonData.h"

class SkeletonReadQueue;

// Parsed skeletons shared by path, so every node of one skeleton file reads
// it once. Worker threads (the layout preloader) add entries while the main
// thread reads them: every operation takes the mutex.
class YRSkeletonDataCache {
public:
    using LoadedCallback = std::function<void(const std::string& json, const std::string& atlas, void* userData)>;

    static YRSkeletonDataCache* getInstance();  // made on first use, never destroyed

    // The cached data of `json`, else reads the atlas and the JSON and keeps
    // them. Null (with a log line) when either cannot be read.
    YRSkeletonData* addSkeletonData(const std::string& json, const std::string& atlas);
    // Stores data parsed elsewhere under `name`. False when the name is taken;
    // `data` and `atlas` then stay with the caller.
    bool addSkeletonData(const std::string& name, std::unique_ptr<eng::skel::RigData>&& data,
                         std::unique_ptr<eng::skel::ImageAtlas>&& atlas);
    // Reads on a worker of the layout preloader; `callback` runs on the main
    // thread afterwards, whether or not the files could be read. Safe when
    // the cache goes away first: the load then keeps nothing.
    void addSkeletonDataAsync(const std::string& json, const std::string& atlas, void* userData,
                              LoadedCallback callback);

    YRSkeletonData* getSkeletonData(const std::string& json);
    void removeSkeletonData(const std::string& json);
    // Drops what no node uses any more (between scenes).
    void removeUnusedSkeletonData();
    void removeAllSkeletonData();
    size_t size();

    // Reads both files into parsed data without touching the cache; logs
    // and returns null on failure. Any thread.
    static eng::skel::RigAsset* loadAsset(const std::string& json, const std::string& atlas);

    // Tests make their own cache and preloader; the game uses getInstance().
    YRSkeletonDataCache();
    ~YRSkeletonDataCache();
    YRSkeletonDataCache(const YRSkeletonDataCache&) = delete;
    YRSkeletonDataCache& operator=(const YRSkeletonDataCache&) = delete;
    void setPreloader(SkeletonReadQueue* preloader) { preloader_ = preloader; }  // null: the game's

private:
    // Shared with loads still running on workers, which find it closed when
    // the cache is gone.
    struct Store {
        std::mutex mutex;
        bool open = true;
        std::map<std::string, eng::RefPtr<YRSkeletonData>> entries;
    };
    static YRSkeletonData* addInto(Store& store, const std::string& json, const std::string& atlas);

    std::shared_ptr<Store> store_;
    SkeletonReadQueue* preloader_ = nullptr;
};
