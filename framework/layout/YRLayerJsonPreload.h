#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "framework/animation/SkeletonReadQueue.h"
#include "framework/layout/PreloadInfo.h"

namespace eng {
class Scheduler;
}

// What the preloader needs of the game beside files. The image and event
// calls come from the game thread; addSkeletonData from a worker.
class PreloadPlatform : public PreloadFileAccess {
public:
    // Loads one image in the background; `done` runs once on the game thread,
    // true when the image is in the texture cache.
    virtual void loadImageAsync(const std::string& path, std::function<void(bool loaded)> done) = 0;
    // True while any background image load has not called back yet.
    virtual bool hasPendingImageLoads() const = 0;
    virtual void addSkeletonData(const std::string& skeletonFile, const std::string& atlasFile) = 0;
    virtual void postEvent(const std::string& name, void* userData) = 0;
};

// Reads layouts ahead of a scene: two workers parse layout and atlas files
// and load skeletons into the skeleton cache; the game thread loads the
// images one batch at a time through the background texture loader, then
// reports by callback and by the complete notification.
//
//   queued -> parsed (worker) -> images loading (game thread)
//          -> skeletons loading (worker, when it has any) -> completed
//
// Every request is answered exactly once, even when an image never reports.
class YRLayerJsonPreload : public SkeletonReadQueue {
public:
    static constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
    static constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";
    static constexpr int kWorkerCount = 2;
    // Frames without any image load pending before a batch's silent images
    // count as failed.
    static constexpr int kSilentFramesBeforeGivingUp = 2;

    static YRLayerJsonPreload* getInstance();
    // Joins the workers; requests not yet answered are dropped with a log line.
    static void destroyInstance();

    // Tests make their own with a fake platform and their own scheduler.
    YRLayerJsonPreload(std::shared_ptr<PreloadPlatform> platform, eng::Scheduler* scheduler);
    ~YRLayerJsonPreload();
    YRLayerJsonPreload(const YRLayerJsonPreload&) = delete;
    YRLayerJsonPreload& operator=(const YRLayerJsonPreload&) = delete;

    // Posts the start notification at once on the game thread; from another
    // thread the call is handed to the game thread's next tick.
    void asyncPreload(const std::string& file, void* userData, PreloadInfo::Callback callback);
    void asyncPreloadSpine(const std::string& skeletonFile, const std::string& atlasFile, void* userData,
                           PreloadInfo::Callback callback, PreloadInfo::SkeletonSink sink = {});
    void readSkeleton(const std::string& skeletonFile, const std::string& atlasFile, void* userData, Done done,
                      Sink sink) override {
        asyncPreloadSpine(skeletonFile, atlasFile, userData, std::move(done), std::move(sink));
    }

    // Requests queued and not yet taken by the per-frame check.
    int getTaskCount() const;
    bool isBusy() const { return busy_; }
    // Blocks until the workers have taken and finished every queued request
    // (their results then wait for the game thread's next check). Headless
    // runs call it before each fixed step, so that when a load completes, in
    // frames, does not depend on how fast the machine is.
    void waitForWorkers();

    // ---- the stages (public for tests that step them) ----
    void onCheckPreloadTimer(float dt);
    static bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* info);

private:
    void asyncPreload(std::unique_ptr<PreloadInfo> request);
    void parseJsonThreadRun();
    void parseJson(PreloadJsonResourceInfo* info);
    void parseSpineJson(PreloadJsonResourceInfo* info);
    void onAsyncLoadImageCallback(int batch, const std::string& path);
    void onAsyncLoadImageAllCompleted(float dt);
    void onWatchBatch(float dt);
    void doCallback(std::unique_ptr<PreloadJsonResourceInfo> info);
    void startNestedLayouts(PreloadJsonResourceInfo* info);

    bool onGameThread() const { return std::this_thread::get_id() == gameThread_; }

    std::shared_ptr<PreloadPlatform> platform_;
    eng::Scheduler* scheduler_ = nullptr;
    std::thread::id gameThread_;           // the thread that made the preloader
    std::shared_ptr<bool> alive_;          // image callbacks outliving us see it gone
    eng::RefPtr<eng::Ref> timerTarget_;  // the scheduler's handle for our timers

    // Requests: one mutex for the queue and the wake-up signal, so a request
    // queued between a worker's empty check and its wait is never missed.
    mutable std::mutex requestMutex_;
    std::condition_variable wakeUp_;
    std::deque<std::unique_ptr<PreloadInfo>> requests_;
    int requestsInWork_ = 0;  // taken by a worker, result not yet queued
    std::condition_variable workersIdle_;
    bool stopping_ = false;

    std::mutex resultMutex_;
    std::deque<std::unique_ptr<PreloadJsonResourceInfo>> results_;

    std::vector<std::thread> workers_;

    // Game thread only.
    int taskCount_ = 0;
    bool busy_ = false;
    int batch_ = 0;  // tells a late image callback from an abandoned batch
    std::vector<std::string> waitingImages_;  // of the current batch, not yet reported
    int loadedImageCount_ = 0;
    int silentFrames_ = 0;
    std::unique_ptr<PreloadJsonResourceInfo> currentInfo_;
};
