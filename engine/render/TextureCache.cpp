/*
 * Keeps textures in a map under mutex_ and fills it either at once, through addImage, or in the
 * background. A background request moves from addImageAsync through requests_ to workerMain, which
 * decodes it, then through results_ to processAsyncLoads, which uploads the image and calls back.
 * queueMutex_ guards both queues, inFlight_ and stopping_. Where the two locks nest, queueMutex_
 * is taken first, so code holding mutex_ must not take queueMutex_. Callbacks run with neither
 * lock held.
 */
#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {
namespace {
constexpr const char* kTag = "TextureCache";
TextureCache* g_instance = nullptr;

// Only a handle for the scheduler's bookkeeping.
class Poller : public Ref {};
}  // namespace

// Passed on by unique_ptr from queue to worker to result, so one thread owns it at a time and its
// fields need no lock.
struct TextureCache::Request {
    std::string path;
    bool premultiply = true;
    LoadedCallback onLoaded;
    FailedCallback onFailed;
};

// A null image does not by itself mean failure: the worker also leaves it null when the path was
// cached meanwhile. processAsyncLoads therefore looks for the texture before it picks a callback.
struct TextureCache::Result {
    std::unique_ptr<Request> request;
    Image* image = nullptr;  // one reference, not pooled; null when decoding failed
};

TextureCache* TextureCache::getInstance() {
    if (!g_instance) g_instance = new TextureCache();
    return g_instance;
}

void TextureCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

TextureCache::TextureCache() { worker_ = std::thread([this] { workerMain(); }); }

// The poll goes first because its callback captures this. The worker is joined before the queues
// are emptied, so no result can arrive afterwards and each leftover image is released here.
TextureCache::~TextureCache() {
    if (poller_) Director::getInstance()->getScheduler()->unscheduleUpdate(poller_.get());
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = true;
    }
    queueSignal_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Requests still waiting never reached the worker: they fail, still exactly once.
    std::deque<std::unique_ptr<Request>> requests;
    std::deque<std::unique_ptr<Result>> results;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        requests.swap(requests_);
        results.swap(results_);
    }
    for (auto& result : results) {
        if (result->image) result->image->release();
        if (result->request->onFailed) result->request->onFailed();
    }
    for (auto& request : requests)
        if (request->onFailed) request->onFailed();
    std::lock_guard<std::mutex> lock(mutex_);
    textures_.clear();
}

Texture2D* TextureCache::addImage(const std::string& path) { return addImage(path, Image::isPremultiplyOnLoad()); }

// A path already cached returns its texture as it stands, whatever premultiply says; the flag
// counts only when the file is decoded.
Texture2D* TextureCache::addImage(const std::string& path, bool premultiply) {
    if (path.empty()) {
        logWarn(kTag, "empty image path");
        return nullptr;
    }
    if (Texture2D* cached = getTextureForKey(path)) return cached;
    RefPtr<Image> image(new Image());
    image->release();  // RefPtr holds the only reference
    if (!image->initWithFile(path, premultiply)) return nullptr;  // the image logged why
    return addImage(image.get(), keyForPath(path));
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    RefPtr<Texture2D> texture(Texture2D::create());
    if (!texture || !texture->initWithImage(image)) {
        logWarn(kTag, "cannot upload %s", key.c_str());
        return nullptr;
    }
    texture->setPath(key);
    // The lock covers the map but not the upload, so look-ups on the worker do not wait for GL.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!key.empty()) textures_[key] = texture;
    return texture.get();
}

void TextureCache::ensurePolled() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!poller_) {
        poller_ = new Poller();
        poller_->release();  // the RefPtr holds the one reference
    }
    // A director reset unschedules the update but leaves poller_ set, so the scheduler itself has
    // to be asked.
    if (scheduler->hasUpdate(poller_.get())) return;
    scheduler->scheduleUpdate(poller_.get(), 0, false, [this](float) {
        if (g_instance == this) processAsyncLoads();
    });
}

void TextureCache::addImageAsync(const std::string& path, LoadedCallback onLoaded, FailedCallback onFailed) {
    ensurePolled();
    auto request = std::make_unique<Request>();
    request->path = path;
    // The setting is read now, so changing it later does not affect a load already queued.
    request->premultiply = Image::isPremultiplyOnLoad();
    request->onLoaded = std::move(onLoaded);
    request->onFailed = std::move(onFailed);
    std::lock_guard<std::mutex> lock(queueMutex_);
    ++inFlight_;
    if (getTextureForKey(path)) {
        // Known already: no decode, but still called back from the poll, never from here.
        auto result = std::make_unique<Result>();
        result->request = std::move(request);
        results_.push_back(std::move(result));
        return;
    }
    requests_.push_back(std::move(request));
    queueSignal_.notify_one();
}

void TextureCache::workerMain() {
    for (;;) {
        std::unique_ptr<Request> request;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueSignal_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
            // Stopping wins over waiting requests; the destructor fails those.
            if (stopping_) return;
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        auto result = std::make_unique<Result>();
        // Two requests for a new path are both decoded when the second is taken before the first
        // is uploaded; processAsyncLoads then keeps the first texture and drops the second image.
        if (!getTextureForKey(request->path)) {
            Image* image = new Image();
            if (image->initWithFile(request->path, request->premultiply)) {
                result->image = image;
            } else {
                image->release();
            }
        }
        result->request = std::move(request);
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            results_.push_back(std::move(result));
        }
        doneSignal_.notify_all();
    }
}

int TextureCache::processAsyncLoads() {
    std::deque<std::unique_ptr<Result>> results;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Taking the whole batch at once lets callbacks queue new loads without touching the list
        // being walked; those wait for a later call.
        results.swap(results_);
    }
    for (auto& result : results) {
        Request& request = *result->request;
        Texture2D* texture = getTextureForKey(request.path);
        if (!texture && result->image) texture = addImage(result->image, keyForPath(request.path));
        if (result->image) result->image->release();
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            // Lowered before the callback, so hasPendingAsyncLoads called from inside it no longer
            // counts this request.
            --inFlight_;
        }
        if (texture) {
            if (request.onLoaded) request.onLoaded(texture);
        } else {
            logWarn(kTag, "background load of %s failed", request.path.c_str());
            if (request.onFailed) request.onFailed();
        }
    }
    return int(results.size());
}

bool TextureCache::hasPendingAsyncLoads() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return inFlight_ > 0;
}

void TextureCache::waitForAsyncLoads() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            // An empty request queue is not enough: with three loads in flight the worker may
            // still be decoding the third while two results wait, and 2 >= 3 fails until that one
            // is queued too.
            doneSignal_.wait(lock, [this] { return requests_.empty() && int(results_.size()) >= inFlight_; });
        }
        processAsyncLoads();
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (inFlight_ == 0) return;  // a callback may have asked for more
    }
}

std::string TextureCache::keyForPath(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = textures_.find(key);
        if (it != textures_.end()) return it->second.get();
    }
    // File textures are kept under their full path; a relative name finds them too.
    const std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    if (full.empty() || full == key) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = textures_.find(full);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    std::lock_guard<std::mutex> lock(mutex_);
    // The exact key wins: the full path is tried only when nothing was erased under the key, so
    // one call drops at most one entry.
    if (textures_.erase(key) == 0 && !full.empty()) textures_.erase(full);
}

void TextureCache::removeUnusedTextures() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the map's own reference; anyone else who retained the texture raises it
        // and so keeps the entry.
        if (it->second->referenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    std::lock_guard<std::mutex> lock(mutex_);
    textures_.clear();
}

size_t TextureCache::getTextureCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return textures_.size();
}

}  // namespace eng
