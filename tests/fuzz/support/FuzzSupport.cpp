/*
 * Gives the fuzz targets one process-wide setup that is built on first use and reused for each
 * input. Files go from writeScratchFile into a folder named after the process, which the resource
 * lookup searches through the override root. Drawing goes through one lazily made Headless, whose
 * clock and director are stepped together by stepFrame. clearScene then empties the scene and the
 * caches while the context, renderer and scene itself stay for the next input.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/text/BitmapFont.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLSceneRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace fuzz {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// Keeps the objects the director works with alive for the whole process. The director gets the
// renderer as a plain pointer, so this struct has to stay its owner.
struct Headless {
    std::unique_ptr<eng::HeadlessContext> context;
    std::unique_ptr<eng::GLSceneRenderer> renderer;
    eng::ManualClock clock;
    eng::Scene* scene = nullptr;
};

// The static is filled by the first call, and a null result is kept as well: where no context can
// be made, later calls return null at once instead of trying again.
Headless* headless() {
    static Headless* made = [] {
        auto* h = new Headless();  // lives until exit: GL is torn down by the process
        eng::ContextAttributes attributes;
        attributes.width = 341;  // a quarter of the design size: fewer pixels to fill
        attributes.height = 192;
        h->context = eng::HeadlessContext::create(attributes);
        if (!h->context || !h->context->makeCurrent()) return static_cast<Headless*>(nullptr);
        h->clock.install();
        eng::Director* director = eng::Director::getInstance();
        director->getView()->setFrameSize(341, 192);
        director->getView()->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NoBorder);
        h->renderer = std::make_unique<eng::GLSceneRenderer>(h->context.get());
        director->setSceneRenderer(h->renderer.get());
        h->scene = eng::Scene::create();
        // A reference of our own, so the raw pointer outlasts the pool drains in clearScene.
        h->scene->retain();
        director->runWithScene(h->scene);
        director->step(kStep);
        return h;
    }();
    return made;
}

}  // namespace

void quietLogs() {
    static const bool once = (eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {}), true);
    (void)once;
}

const std::string& scratchFolder() {
    // Never destroyed: the exit handler below still needs it.
    static const std::string* folder = [] {
        const char* given = std::getenv("PELMORA_FUZZ_SCRATCH");
        const std::string base = given && *given ? given : "/tmp";
        // Process 1234 gets "/tmp/pelmora-fuzz-1234/" by default, so parallel runs do not
        // overwrite each other's input. The closing slash matters, because callers append names
        // directly.
        auto* path = new std::string(base + "/pelmora-fuzz-" + std::to_string(::getpid()) + "/");
        eng::FileUtils::getInstance()->createDirectory(*path);
        std::atexit([] { eng::FileUtils::getInstance()->removeDirectory(scratchFolder()); });
        return path;
    }();
    return *folder;
}

void usePackWithScratchOverride() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (const char* pack = std::getenv("PELMORA_FUZZ_PACK")) files->setResourceRoot(pack);
    files->setOverrideRoot(scratchFolder());
    // Lies under the scratch folder, so whatever is written there goes away with it at exit.
    files->setWritablePath(scratchFolder() + "writable/");
}

void writeScratchFile(const std::string& name, const uint8_t* bytes, size_t size) {
    const std::string path = scratchFolder() + name;
    // There is a slash to find in any case, since the folder ends in one. For "pen/fuzz.tmx" this
    // creates the "pen" folder first, because fopen makes no folders.
    const size_t slash = path.rfind('/');
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->createDirectory(path.substr(0, slash));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size > 0) std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
    // The same name is rewritten for input after input, so remembered lookups must not outlive the
    // write.
    files->purgeCachedEntries();
}

bool startHeadlessScene() { return headless() != nullptr; }

eng::Scene* scene() { return headless() ? headless()->scene : nullptr; }

void stepFrame() {
    Headless* h = headless();
    if (!h) return;
    // The clock moves by the same step the director is given, so code reading either one sees the
    // same time pass.
    h->clock.advanceSeconds(kStep);
    eng::Director::getInstance()->step(kStep);
}

void clearScene() {
    if (Headless* h = headless()) h->scene->removeAllChildren();
    eng::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    eng::BitmapFont::clearCache();
    // The pack's pictures stay loaded between inputs: decoding them again
    // would take most of each run. Names an input makes up are dropped in bulk.
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    // All or nothing: at 64 textures everything stays, at 65 the pack's pictures go too and are
    // decoded again when next used.
    if (textures->getTextureCount() > 64) textures->removeAllTextures();
    // Last, so that objects released by the steps above are freed before the next input.
    eng::AutoreleasePool::current().drain();
}

}  // namespace fuzz
