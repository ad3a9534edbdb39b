#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Image;

// The process-wide texture cache. Files are kept under their full path (a
// relative name finds them too); images added in memory under the caller's key.
//
// Background loads decode on one worker thread and upload on the main thread:
// results wait in a queue until processAsyncLoads() runs, which a per-frame
// scheduler update (set up by the first request, again after a director
// reset) and the scene renderer both call. Each request gets exactly one of
// its two callbacks, on the main thread, even when the file is missing.
// Requests come from the main thread; look-ups from any thread; GL work
// happens only on the main thread.
class TextureCache {
public:
    using LoadedCallback = std::function<void(Texture2D*)>;
    using FailedCallback = std::function<void()>;

    static TextureCache* getInstance();
    // Drops every texture and pending result (the GL context is going away).
    static void destroyInstance();

    // Synchronous load; the cached texture when the path is known. Null + log on failure.
    Texture2D* addImage(const std::string& path);
    Texture2D* addImage(const std::string& path, bool premultiply);
    // Uploads `image` under `key`, replacing a texture cached under that key.
    Texture2D* addImage(Image* image, const std::string& key);
    // Background load; a path already cached calls back on the next poll.
    void addImageAsync(const std::string& path, LoadedCallback onLoaded, FailedCallback onFailed = {});
    // Uploads finished background decodes and calls back; main thread. Returns how many finished.
    int processAsyncLoads();
    bool hasPendingAsyncLoads() const;
    // Blocks until the worker has decoded every request, then processes them (tests, loading screens).
    void waitForAsyncLoads();

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeUnusedTextures();  // those only the cache holds
    void removeAllTextures();
    size_t getTextureCount() const;

private:
    TextureCache();
    ~TextureCache();
    static std::string keyForPath(const std::string& path);  // the full path when the file is found
    void ensurePolled();
    struct Request;
    struct Result;
    void workerMain();

    mutable std::mutex mutex_;
    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;

    mutable std::mutex queueMutex_;
    std::condition_variable queueSignal_;
    std::condition_variable doneSignal_;
    std::deque<std::unique_ptr<Request>> requests_;
    std::deque<std::unique_ptr<Result>> results_;
    int inFlight_ = 0;  // requested and not yet handed back
    bool stopping_ = false;
    std::thread worker_;
    RefPtr<Ref> poller_;  // the scheduler's handle for the per-frame poll
};

}  // namespace eng
