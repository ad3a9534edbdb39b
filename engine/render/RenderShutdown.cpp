/*
 * Tears rendering down from users to what they use: scenes first, then frames, textures, programs
 * and the renderer.
 */
#include "engine/render/RenderShutdown.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace eng {

void shutDownRendering() {
    Director* director = Director::getInstance();
    director->reset();
    director->setSceneRenderer(nullptr);
    AutoreleasePool::current().drain();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    // Drops whatever references the pool took while the two caches were destroyed.
    AutoreleasePool::current().drain();
    ProgramCache::destroyInstance();
    Renderer::destroyInstance();
}

}  // namespace eng
