/*
 * Keeps a map from names to textures and offers the hook through which atlas pages use it. Each
 * operation holds the map's lock while it works on the map. The hook looks up the page's path
 * there first and goes to the skeleton node's texture cache if the name is unknown.
 */
#include "framework/animation/SlotTextures.h"

#include <map>
#include <mutex>

#include "engine/base/RefPtr.h"
#include "engine/nodes/SkeletonNode.h"
#include "engine/render/Texture2D.h"

namespace slot_textures {
namespace {

// Atlases may be read on a worker thread, so the map has its own lock.
struct NamedTextures {
    std::mutex mutex;
    std::map<std::string, eng::RefPtr<eng::Texture2D>> textures;
};

NamedTextures& namedTextures() {
    static NamedTextures* instance = new NamedTextures();  // outlives every static atlas
    return *instance;
}

}  // namespace

void add(const std::string& name, eng::Texture2D* texture) {
    if (!texture) return;
    NamedTextures& named = namedTextures();
    std::lock_guard<std::mutex> lock(named.mutex);
    // emplace does nothing when the name exists; to swap a texture, remove the name first.
    named.textures.emplace(name, texture);
}

eng::Texture2D* find(const std::string& name) {
    NamedTextures& named = namedTextures();
    std::lock_guard<std::mutex> lock(named.mutex);
    auto found = named.textures.find(name);
    return found == named.textures.end() ? nullptr : found->second.get();
}

void remove(const std::string& name) {
    NamedTextures& named = namedTextures();
    std::lock_guard<std::mutex> lock(named.mutex);
    named.textures.erase(name);
}

void clear() {
    NamedTextures& named = namedTextures();
    std::lock_guard<std::mutex> lock(named.mutex);
    named.textures.clear();
}

eng::skel::AtlasTextureHook atlasTextureHook() {
    eng::skel::AtlasTextureHook hook;
    hook.create = [](eng::skel::AtlasPage* page) {
        if (eng::Texture2D* texture = find(page->path)) {
            eng::SkeletonNode::attachPageTexture(page, texture);
            return true;
        }
        return eng::SkeletonNode::textureCacheHook().create(page);
    };
    // One release function serves both kinds of page, whether the texture came from the map or
    // from the cache.
    hook.release = &eng::SkeletonNode::releasePageTexture;
    return hook;
}

}  // namespace slot_textures
