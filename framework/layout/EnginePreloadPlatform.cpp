/*
 * Connects the layout preloader to the engine by passing its file, image, skeleton and event calls
 * on to the engine's and the framework's shared instances. It also holds the game's one
 * YRLayerJsonPreload, built on first use with this platform and the director's scheduler. Static
 * initialisation registers only a function that fetches the preloader, so nothing is built until a
 * skeleton read or a caller asks for it.
 */
#include "framework/layout/EnginePreloadPlatform.h"

#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "framework/animation/YRSkeletonDataCache.h"

bool EnginePreloadPlatform::fileExists(const std::string& path) const {
    return eng::FileUtils::getInstance()->isFileExist(path);
}

bool EnginePreloadPlatform::readFile(const std::string& path, std::string* text) const {
    return eng::FileUtils::getInstance()->getStringFromFile(path, text);
}

void EnginePreloadPlatform::loadImageAsync(const std::string& path, std::function<void(bool loaded)> done) {
    // Failure is reported through the same callback as success, so a caller counting finished
    // loads can count both.
    eng::TextureCache::getInstance()->addImageAsync(
        path, [done](eng::Texture2D*) { done(true); }, [done]() { done(false); });
}

bool EnginePreloadPlatform::hasPendingImageLoads() const {
    return eng::TextureCache::getInstance()->hasPendingAsyncLoads();
}

void EnginePreloadPlatform::addSkeletonData(const std::string& skeletonFile, const std::string& atlasFile) {
    YRSkeletonDataCache::getInstance()->addSkeletonData(skeletonFile, atlasFile);
}

void EnginePreloadPlatform::postEvent(const std::string& name, void* userData) {
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, userData);
}

// ---- the game's preloader ----

namespace {
YRLayerJsonPreload* g_preloader = nullptr;
// The skeleton data cache reads in the background through the game's preloader.
const bool g_readsSkeletons =
    (SkeletonReadQueue::setGameQueue([]() -> SkeletonReadQueue* { return YRLayerJsonPreload::getInstance(); }), true);
}

YRLayerJsonPreload* YRLayerJsonPreload::getInstance() {
    if (!g_preloader)
        g_preloader = new YRLayerJsonPreload(std::make_shared<EnginePreloadPlatform>(),
                                             eng::Director::getInstance()->getScheduler());
    return g_preloader;
}

void YRLayerJsonPreload::destroyInstance() {
    delete g_preloader;
    // Cleared so that the next getInstance builds a new preloader; pointers handed out earlier are
    // dead by now.
    g_preloader = nullptr;
}
