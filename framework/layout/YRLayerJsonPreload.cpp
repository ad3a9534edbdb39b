/*
 * Moves each request between the game thread and the workers through two queues, `requests_` and
 * `results_`, each with its own mutex. A worker collects what a layout or atlas needs, a per-frame
 * timer takes one result and starts its images, and a result with skeletons goes back to the
 * workers for a second pass before it is reported. The batch state (`busy_`, `batch_`,
 * `waitingImages_`, `taskCount_`) has no lock and must be touched on the game thread only. Nested
 * layouts become requests of their own, so a parent does not wait for them.
 */
#include "framework/layout/YRLayerJsonPreload.h"

#include <algorithm>
#include <exception>

#include "engine/base/Log.h"
#include "engine/data/JsonDocument.h"
#include "engine/scene/Scheduler.h"
#include "framework/layout/LayoutPreloadCollectors.h"

namespace {

constexpr const char* kTag = "YRUtils";
// The three timers share one target, and the key alone tells them apart when one is scheduled,
// queried or removed.
constexpr const char* kCheckKey = "YRLayerJsonPreload.check";
constexpr const char* kWatchKey = "YRLayerJsonPreload.watch";
constexpr const char* kCompletedKey = "YRLayerJsonPreload.completed";

// Only a handle for the scheduler's bookkeeping.
class TimerTarget : public eng::Ref {};

}  // namespace

// Must run on the game thread, because the calling thread's id is recorded as the one later calls
// are compared with.
YRLayerJsonPreload::YRLayerJsonPreload(std::shared_ptr<PreloadPlatform> platform, eng::Scheduler* scheduler)
    : platform_(std::move(platform)),
      scheduler_(scheduler),
      gameThread_(std::this_thread::get_id()),
      alive_(std::make_shared<bool>(true)) {
    timerTarget_ = new TimerTarget();
    timerTarget_->release();  // the RefPtr holds the one reference
    // The workers start last: they use the mutexes, queues and platform at once, so every member
    // has to be ready.
    for (int i = 0; i < kWorkerCount; ++i) workers_.emplace_back([this] { parseJsonThreadRun(); });
}

// Stops in a fixed order: refuse further work, join, remove timers, then count what is left. A
// worker busy with a request finishes it before it sees the flag, so this can block for the length
// of one parse or skeleton load.
YRLayerJsonPreload::~YRLayerJsonPreload() {
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        // Set under the mutex, so a worker cannot test the flag, miss the change and then sleep
        // through the notification.
        stopping_ = true;
        dropped = requests_.size();
        requests_.clear();
    }
    wakeUp_.notify_all();
    workersIdle_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    // The timers hold a bare `this` and must be gone before the object is.
    if (scheduler_) scheduler_->unscheduleAllForTarget(timerTarget_.get());
    // With the workers joined, `results_` can be read without its mutex. The extra one is the
    // batch whose images are still loading.
    dropped += results_.size() + (currentInfo_ ? 1 : 0);
    if (dropped > 0)
        eng::logWarn(kTag, "%s: %zu %s", "YRLayerJsonPreload", dropped, "preload requests dropped at shutdown");
    alive_.reset();
}

void YRLayerJsonPreload::asyncPreload(const std::string& file, void* userData, PreloadInfo::Callback callback) {
    if (!onGameThread()) {
        // The weak pointer lets the tick drop the call when the preloader has gone in the
        // meantime. `userData` travels as a bare pointer to the callback and the notifications, so
        // what it points to has to live until then if they use it.
        scheduler_->performInNextTick([this, alive = std::weak_ptr<bool>(alive_), file, userData, callback] {
            if (!alive.expired()) asyncPreload(file, userData, callback);
        });
        return;
    }
    platform_->postEvent(kStartNotification, userData);
    auto request = std::make_unique<PreloadInfo>();
    request->fileName = file;
    request->userData = userData;
    request->callback = std::move(callback);
    asyncPreload(std::move(request));
}

void YRLayerJsonPreload::asyncPreloadSpine(const std::string& skeletonFile, const std::string& atlasFile,
                                           void* userData, PreloadInfo::Callback callback,
                                           PreloadInfo::SkeletonSink sink) {
    if (!onGameThread()) {
        scheduler_->performInNextTick(
            [this, alive = std::weak_ptr<bool>(alive_), skeletonFile, atlasFile, userData, callback, sink] {
                if (!alive.expired()) asyncPreloadSpine(skeletonFile, atlasFile, userData, callback, sink);
            });
        return;
    }
    platform_->postEvent(kStartNotification, userData);
    auto request = std::make_unique<PreloadInfo>();
    request->fileName = skeletonFile;
    request->atlasFile = atlasFile;  // an atlas marks a skeleton request
    request->userData = userData;
    request->callback = std::move(callback);
    request->skeletonSink = std::move(sink);
    if (request->atlasFile.empty()) {
        eng::logWarn(kTag, "%s: %s %s", "YRLayerJsonPreload", "skeleton without an atlas read as a layout:",
                     skeletonFile.c_str());
    }
    asyncPreload(std::move(request));
}

// Shared entry for new requests, nested layouts and second passes. It is for the game thread only,
// because `taskCount_` and the timer are not locked.
void YRLayerJsonPreload::asyncPreload(std::unique_ptr<PreloadInfo> request) {
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        requests_.push_back(std::move(request));
    }
    wakeUp_.notify_one();
    // The timer runs only while requests are outstanding: the step from 0 to 1 starts it, and
    // onCheckPreloadTimer stops it at 0.
    if (++taskCount_ == 1)
        scheduler_->schedule([this](float dt) { onCheckPreloadTimer(dt); }, timerTarget_.get(), 0.0f, false,
                             kCheckKey);
}

int YRLayerJsonPreload::getTaskCount() const { return taskCount_; }

// ---- workers ----

void YRLayerJsonPreload::parseJsonThreadRun() {
    for (;;) {
        std::unique_ptr<PreloadInfo> request;
        {
            std::unique_lock<std::mutex> lock(requestMutex_);
            wakeUp_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
            // Checked before the queue, so that shutdown wins over waiting requests.
            if (stopping_) return;
            request = std::move(requests_.front());
            requests_.pop_front();
            // Counted under the same lock that empties the queue; otherwise waitForWorkers could
            // see no requests and no work while this one is still in hand.
            ++requestsInWork_;
        }
        std::unique_ptr<PreloadJsonResourceInfo> info;
        try {
            // A request that already carries its result is on its second pass: the images are
            // loaded and only the skeletons are left.
            if (request->resourceInfo) {
                info = std::move(request->resourceInfo);
                for (const auto& [skeleton, atlas] : info->skeletons) {
                    if (info->request.skeletonSink) {
                        info->request.skeletonSink(skeleton, atlas);
                    } else {
                        platform_->addSkeletonData(skeleton, atlas);
                    }
                }
                info->skeletonsLoaded = true;
            } else {
                info = std::make_unique<PreloadJsonResourceInfo>();
                info->files = platform_.get();
                // The request moves into the result, so callback, user data and include chain stay
                // with it through the later stages.
                info->request = std::move(*request);
                if (!info->request.atlasFile.empty()) {
                    parseSpineJson(info.get());
                } else {
                    parseJson(info.get());
                }
            }
        } catch (const std::exception& error) {
            // Still answered: what was collected loads, the rest is skipped.
            eng::logWarn(kTag, "%s: %s %s", "YRLayerJsonPreload", "preload failed:", error.what());
            if (!info) info = std::make_unique<PreloadJsonResourceInfo>();
        }
        {
            // The result is queued before the work count drops, so a thread woken from
            // waitForWorkers finds it there. The two mutexes are taken one after the other, not
            // nested.
            std::lock_guard<std::mutex> lock(resultMutex_);
            results_.push_back(std::move(info));
        }
        std::lock_guard<std::mutex> lock(requestMutex_);
        if (--requestsInWork_ == 0 && requests_.empty()) workersIdle_.notify_all();
    }
}

// Covers only what is queued at this point. Image loads are not waited for, nor the skeleton pass
// that the game thread queues after them.
void YRLayerJsonPreload::waitForWorkers() {
    std::unique_lock<std::mutex> lock(requestMutex_);
    workersIdle_.wait(lock, [this] { return stopping_ || (requests_.empty() && requestsInWork_ == 0); });
}

// On a failure `info` simply stays empty; it still goes through the image stage as a batch without
// images, and the request is answered.
void YRLayerJsonPreload::parseJson(PreloadJsonResourceInfo* info) {
    std::string text;
    if (!platform_->readFile(info->request.fileName, &text)) {
        eng::logWarn(kTag, "%s: %s %s", "YRLayerJsonPreload", "cannot read layout, nothing preloaded:",
                     info->request.fileName.c_str());
        return;
    }
    eng::JsonDocument json;
    if (!json.parse(text, info->request.fileName)) return;  // the reader logged why
    layout_preload::collect(json.root(), info);
}

// The skeleton is recorded whatever the atlas parse returns; it is loaded in the second pass,
// after the images.
void YRLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo* info) {
    parseAtlasFile(info->request.atlasFile, info);
    info->skeletons[info->request.fileName] = info->request.atlasFile;
}

bool YRLayerJsonPreload::parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* info) {
    return layout_preload::parseAtlasFile(atlasFile, info);
}

// ---- the game thread ----

void YRLayerJsonPreload::onCheckPreloadTimer(float /*dt*/) {
    // One batch at a time: further results wait in their queue until the current images are done.
    if (busy_) return;
    std::unique_ptr<PreloadJsonResourceInfo> info;
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        if (results_.empty()) return;
        info = std::move(results_.front());
        results_.pop_front();
    }
    // Nested requests raise `taskCount_` before this one is taken off at the end, so the timer is
    // not stopped and started again in between.
    startNestedLayouts(info.get());
    if (info->skeletonsLoaded) {
        doCallback(std::move(info));
    } else {
        busy_ = true;
        ++batch_;
        loadedImageCount_ = 0;
        silentFrames_ = 0;
        waitingImages_.assign(info->images.begin(), info->images.end());
        currentInfo_ = std::move(info);
        scheduler_->schedule([this](float dt) { onWatchBatch(dt); }, timerTarget_.get(), 0.0f, false, kWatchKey);
        if (waitingImages_.empty()) {
            // A batch without images reports once with an empty path, so that it completes by the
            // same route as the others.
            onAsyncLoadImageCallback(batch_, std::string());
        } else {
            // Iterates over a copy, because a report that arrives during loadImageAsync would
            // erase from `waitingImages_` in mid-loop.
            const std::vector<std::string> images = waitingImages_;
            for (const std::string& image : images) {
                const int batch = batch_;
                platform_->loadImageAsync(image, [this, alive = std::weak_ptr<bool>(alive_), batch, image](bool) {
                    if (!alive.expired()) onAsyncLoadImageCallback(batch, image);  // a failure counts as loaded
                });
            }
        }
    }
    if (--taskCount_ == 0) scheduler_->unschedule(kCheckKey, timerTarget_.get());
}

// Queues each nested layout unless it is already on the path that led here. If A includes B and B
// includes A, the request for B carries the chain A, and with B added the second A is found and
// skipped. Only the path counts, so two different parents may both preload the same layout.
void YRLayerJsonPreload::startNestedLayouts(PreloadJsonResourceInfo* info) {
    if (info->nestedLayouts.empty()) return;
    std::vector<std::string> chain = info->request.includedBy;
    chain.push_back(info->request.fileName);
    for (const std::string& nested : info->nestedLayouts) {
        if (std::find(chain.begin(), chain.end(), nested) != chain.end()) {
            eng::logWarn(kTag, "%s: %s %s -> %s", "YRLayerJsonPreload", "layout includes itself, not preloaded again:",
                         info->request.fileName.c_str(), nested.c_str());
            continue;
        }
        platform_->postEvent(kStartNotification, nullptr);
        auto request = std::make_unique<PreloadInfo>();
        request->fileName = nested;
        request->includedBy = chain;
        asyncPreload(std::move(request));
    }
    // A result with skeletons passes the timer twice; the emptied list keeps its nested layouts
    // from being queued a second time.
    info->nestedLayouts.clear();
}

void YRLayerJsonPreload::onAsyncLoadImageCallback(int batch, const std::string& path) {
    if (!busy_ || batch != batch_) return;  // a late report of a batch given up on
    if (!path.empty()) {
        auto waiting = std::find(waitingImages_.begin(), waitingImages_.end(), path);
        if (waiting == waitingImages_.end()) return;  // reported twice
        waitingImages_.erase(waiting);
    }
    ++loadedImageCount_;
    // At least 1, to match the single empty report: no images need one report, three images need
    // three.
    const size_t total = std::max<size_t>(1, currentInfo_->images.size());
    if (static_cast<size_t>(loadedImageCount_) < total) return;
    // Completion runs once from the scheduler instead of inside this call, so the batch state
    // stays intact for the loops that may be reporting images right now.
    scheduler_->schedule([this](float dt) { onAsyncLoadImageAllCompleted(dt); }, timerTarget_.get(), 0.0f, 0, 0.0f,
                         false, kCompletedKey);
}

// A batch whose images stopped reporting (the texture cache was dropped
// under it) would leave the preloader busy for ever: give up on them.
void YRLayerJsonPreload::onWatchBatch(float /*dt*/) {
    // Nothing to watch once all images have reported or the completion is already scheduled.
    if (!busy_ || waitingImages_.empty() || scheduler_->isScheduled(kCompletedKey, timerTarget_.get())) return;
    if (platform_->hasPendingImageLoads()) {
        silentFrames_ = 0;
        return;
    }
    // With a limit of 2, the first silent frame only counts and the second gives up; a pending
    // load in between starts the count again at 0.
    if (++silentFrames_ < kSilentFramesBeforeGivingUp) return;
    std::string names;
    for (const std::string& image : waitingImages_) names += (names.empty() ? "" : ", ") + image;
    eng::logWarn(kTag, "%s: %s %s: %s", "YRLayerJsonPreload", "images never reported, counted as failed for",
                 currentInfo_->request.fileName.c_str(), names.c_str());
    // A copy again, since each report erases its image from the list. The last one reaches the
    // total and schedules the completion.
    const std::vector<std::string> silent = waitingImages_;
    for (const std::string& image : silent) onAsyncLoadImageCallback(batch_, image);
}

void YRLayerJsonPreload::onAsyncLoadImageAllCompleted(float /*dt*/) {
    scheduler_->unschedule(kWatchKey, timerTarget_.get());
    // The info is taken out and `busy_` cleared before anything is reported, so the preloader is
    // ready for the next batch when the callback runs.
    std::unique_ptr<PreloadJsonResourceInfo> info = std::move(currentInfo_);
    busy_ = false;
    waitingImages_.clear();
    if (!info) return;
    if (!info->skeletons.empty()) {
        auto request = std::make_unique<PreloadInfo>();
        // The name is copied before the next line moves `info` away. The new request needs no
        // callback, because the original one is still inside the info.
        request->fileName = info->request.fileName;
        request->resourceInfo = std::move(info);
        asyncPreload(std::move(request));
        return;
    }
    doCallback(std::move(info));
}

// Takes ownership, so the request stays alive through both reports and is freed afterwards. The
// callback runs before the notification.
void YRLayerJsonPreload::doCallback(std::unique_ptr<PreloadJsonResourceInfo> info) {
    const PreloadInfo& request = info->request;
    if (request.callback) request.callback(request.fileName, request.userData);
    platform_->postEvent(kCompleteNotification, request.userData);
}
