/*
 * Plays animations on a skeletal rig and draws its slots as textured quads. Each update advances
 * the mixer, applies it to the rig and recomputes world transforms; draw then reads the rig,
 * walking slots in draw order and sending neighbours that share texture and blending as one batch.
 * Textures reach the atlas pages through a hook installed at static initialisation: on the GL
 * thread at once, elsewhere through a flag that the first draw needing the page resolves. A page
 * holds a reference to its texture, which the release hook gives back.
 */
#include "engine/nodes/SkeletonNode.h"

#include <algorithm>
#include <thread>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

constexpr const char* kTag = "skeleton";

// Additive with premultiplied colours needs no alpha factor, as both picture and vertex colours
// already carry it. Multiply and Screen use the same factors for both kinds of texture.
BlendFunc blendFor(skel::SlotBlend blend, bool premultiplied) {
    switch (blend) {
        case skel::SlotBlend::Additive:
            return {GLenum(premultiplied ? GL_ONE : GL_SRC_ALPHA), GL_ONE};
        case skel::SlotBlend::Multiply:
            return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
        case skel::SlotBlend::Screen:
            return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
        case skel::SlotBlend::Normal:
            break;
    }
    return premultiplied ? BlendFunc::AlphaPremultiplied : BlendFunc::AlphaNonPremultiplied;
}

// Adding 0.5 rounds to nearest, so 0.5 becomes 128; the clamp keeps the conversion within a byte.
uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

QuadVertex vertex(float x, float y, float u, float v, Color4B color) {
    QuadVertex out;
    out.x = x;
    out.y = y;
    out.u = u;
    out.v = v;
    out.color = color;
    return out;
}

// Static initialisation runs on the main thread, the one that owns GL.
const std::thread::id kGLThread = std::this_thread::get_id();

bool loadPageTexture(skel::AtlasPage* page) {
    Texture2D* texture = TextureCache::getInstance()->addImage(page->path);
    if (!texture) return false;
    // One filter is set for the whole texture, so a page that asks for Nearest in only one
    // direction gets Linear.
    const bool nearest =
        page->magFilter == skel::AtlasFilter::Nearest && page->minFilter == skel::AtlasFilter::Nearest;
    texture->setFilter(nearest ? TextureFilter::Nearest : TextureFilter::Linear);
    SkeletonNode::attachPageTexture(page, texture);
    return true;
}

// A page read on a worker thread (the layout preloader) gets its texture here.
void resolveDeferredTexture(skel::AtlasPage* page) {
    // Cleared before the attempt, so a failing page is tried and logged once, not at every draw.
    page->textureDeferred = false;
    // Taken before loading, because attachPageTexture overwrites both with the texture's own size
    // and the check below is about what the page had before.
    const int width = page->width, height = page->height;
    if (!loadPageTexture(page)) {
        logWarn(kTag, "atlas page texture not created: %s; its regions draw nothing", page->path.c_str());
        return;
    }
    if (width == 0 || height == 0) {
        logWarn(kTag, "atlas page %s has no size line and was read off the GL thread: its pictures map wrongly",
                page->path.c_str());
    }
}

// Installs the texture cache hook before any asset is read in a program that draws skeletons.
const bool kHookInstalled = (SkeletonNode::installTextureHook(), true);

}  // namespace

skel::AtlasTextureHook SkeletonNode::textureCacheHook() {
    skel::AtlasTextureHook hook;
    // Off the GL thread this reports success with no texture yet; the flag is what tells draw to
    // make it.
    hook.create = [](skel::AtlasPage* page) {
        if (std::this_thread::get_id() != kGLThread) {
            page->textureDeferred = true;  // no GL here: the first draw makes it
            return true;
        }
        return loadPageTexture(page);
    };
    hook.release = &SkeletonNode::releasePageTexture;
    return hook;
}

void SkeletonNode::installTextureHook() { skel::ImageAtlas::setDefaultTextureHook(textureCacheHook()); }

// Pairs with releasePageTexture, which gives back the reference taken here. The page should hold
// no texture at this point, as an earlier pointer is overwritten without being released.
void SkeletonNode::attachPageTexture(skel::AtlasPage* page, Texture2D* texture) {
    texture->retain();
    page->texture = texture;
    page->width = texture->getPixelsWide();
    page->height = texture->getPixelsHigh();
    page->premultipliedAlpha = texture->hasPremultipliedAlpha();
}

void SkeletonNode::releasePageTexture(skel::AtlasPage* page) {
    if (page->texture) static_cast<Texture2D*>(page->texture)->release();
    page->texture = nullptr;
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& json, const std::string& atlas, float scale) {
    (void)kHookInstalled;
    std::string error;
    skel::RigAsset* asset = skel::RigAsset::load(json, atlas, scale, &error);
    if (!asset) {
        logWarn(kTag, "skeleton %s not created: %s", json.c_str(), error.c_str());
        return nullptr;
    }
    SkeletonNode* node = createWithAsset(asset);
    asset->release();  // the node holds its own reference
    return node;
}

SkeletonNode* SkeletonNode::createWithAsset(skel::RigAsset* asset) {
    auto* node = new SkeletonNode();
    if (!node->initWithAsset(asset)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonNode::SkeletonNode() = default;
SkeletonNode::~SkeletonNode() = default;

bool SkeletonNode::initWithAsset(skel::RigAsset* asset) {
    if (!asset || !Node::init()) return false;
    asset_ = asset;
    rig_ = std::make_unique<skel::Rig>(asset->data());
    mixer_ = std::make_unique<skel::AnimationMixer>(asset->data());
    // The node owns the mixer, so the captured pointer lasts as long as the callback is in use.
    mixer_->setListener([this](skel::PlayEntry* entry, skel::PlayEventType type, const skel::EventKey* key) {
        onAnimationStateEvent(entry, type, key);
    });
    // Gives a draw that comes before the first update computed transforms to work with.
    rig_->updateWorldTransform();
    scheduleUpdate();  // paused until the node enters a running scene
    return true;
}

skel::PlayEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    return mixer_->setAnimation(track, name, loop);
}

skel::PlayEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return mixer_->addAnimation(track, name, loop, delay);
}

void SkeletonNode::setTrackListener(skel::PlayEntry* entry, skel::PlayListener listener) {
    if (entry) entry->setListener(std::move(listener));
}

void SkeletonNode::onAnimationStateEvent(skel::PlayEntry* entry, skel::PlayEventType type, const skel::EventKey* key) {
    switch (type) {
        case skel::PlayEventType::Start:
            if (startListener_) startListener_(entry);
            break;
        case skel::PlayEventType::End:
            if (endListener_) endListener_(entry);
            break;
        case skel::PlayEventType::Complete:
            if (completeListener_) completeListener_(entry);
            break;
        case skel::PlayEventType::Event:
            // The listener gets the key dereferenced, so an event without one is not passed on.
            if (eventListener_ && key) eventListener_(entry, *key);
            break;
    }
}

void SkeletonNode::update(float dt) {
    RefPtr<Node> hold(this);  // a listener may remove this node
    // The order matters: time moves first, apply puts the result into the rig, and world
    // transforms follow from that. A timeScale_ of 2 turns a dt of 0.016 into 0.032; 0 lets no
    // time pass.
    mixer_->update(dt * timeScale_);
    mixer_->apply(*rig_);
    rig_->updateWorldTransform();
}

void SkeletonNode::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = ProgramCache::getInstance()->getProgram(GLProgram::kPositionTextureColor);
    const Color3B& nodeColor = getDisplayedColor();
    const float nodeAlpha = getDisplayedOpacity() / 255.0f;
    const Color4F& rigColor = rig_->color;

    Texture2D* runTexture = nullptr;
    BlendFunc runBlend;
    quads_.clear();
    // Sends the collected quads under the run's texture and blending. quads_ is a member, so
    // clearing it keeps its memory for the next run.
    auto flushRun = [&]() {
        if (!quads_.empty() && runTexture) {
            renderer.addQuads(getGlobalZOrder(), runTexture, program, runBlend, quads_.data(), quads_.size(), transform);
        }
        quads_.clear();
    };

    // Only neighbours in this order are batched, because gathering slots across others would
    // change what covers what.
    for (const skel::RigSlot* slot : rig_->drawOrder()) {
        const skel::Attachment* attachment = slot->attachment;
        if (!attachment || attachment->kind == skel::AttachmentKind::HitBox) continue;
        const skel::AtlasRegion* region = nullptr;
        Color4F tint;
        if (attachment->kind == skel::AttachmentKind::Quad) {
            const auto* quad = static_cast<const skel::QuadAttachment*>(attachment);
            region = quad->region;
            tint = quad->color;
        } else {
            // Any kind other than HitBox and Quad lands here, so a new kind needs a branch of its
            // own before this cast.
            const auto* mesh = static_cast<const skel::MeshAttachment*>(attachment);
            region = mesh->region;
            tint = mesh->color;
        }
        if (!region) continue;
        if (region->page->textureDeferred) resolveDeferredTexture(region->page);
        if (!region->page->texture) continue;
        auto* texture = static_cast<Texture2D*>(region->page->texture);
        const bool premultiplied = texture->hasPremultipliedAlpha();

        const Color4F& s = slot->color;
        // Slot alpha 0.5 with node opacity 128 and the other factors 1 gives about 0.25, byte 64;
        // white on a premultiplied texture then becomes 64 in all four channels.
        const float a = rigColor.a * s.a * tint.a * nodeAlpha;
        if (a <= 0.0f) continue;
        float r = rigColor.r * s.r * tint.r * nodeColor.r / 255.0f;
        float g = rigColor.g * s.g * tint.g * nodeColor.g / 255.0f;
        float b = rigColor.b * s.b * tint.b * nodeColor.b / 255.0f;
        if (premultiplied) r *= a, g *= a, b *= a;
        const Color4B color(toByte(r), toByte(g), toByte(b), toByte(a));

        const BlendFunc blend = blendFor(slot->data->blend, premultiplied);
        if (texture != runTexture || blend != runBlend) {
            // Must run before the two assignments, as flushRun reads both variables by reference
            // and the waiting quads belong to the old run.
            flushRun();
            runTexture = texture;
            runBlend = blend;
        }

        const int count = rig_->computeWorldVertices(*slot, &vertices_);
        // Fetched after the call, which may resize the vector. Points are x, y pairs, hence the
        // index times 2 below.
        const float* xy = vertices_.data();
        if (attachment->kind == skel::AttachmentKind::Quad) {
            const float* uv = static_cast<const skel::QuadAttachment*>(attachment)->uvs;
            using skel::kBottomLeft, skel::kBottomRight, skel::kTopLeft, skel::kTopRight;
            Quad q;
            q.bl = vertex(xy[kBottomLeft * 2], xy[kBottomLeft * 2 + 1], uv[kBottomLeft * 2], uv[kBottomLeft * 2 + 1], color);
            q.br = vertex(xy[kBottomRight * 2], xy[kBottomRight * 2 + 1], uv[kBottomRight * 2], uv[kBottomRight * 2 + 1],
                          color);
            q.tl = vertex(xy[kTopLeft * 2], xy[kTopLeft * 2 + 1], uv[kTopLeft * 2], uv[kTopLeft * 2 + 1], color);
            q.tr = vertex(xy[kTopRight * 2], xy[kTopRight * 2 + 1], uv[kTopRight * 2], uv[kTopRight * 2 + 1], color);
            quads_.push_back(q);
            continue;
        }
        const auto* mesh = static_cast<const skel::MeshAttachment*>(attachment);
        const std::vector<float>& uvs = mesh->uvs;
        // Seven indices yield two triangles; the leftover one is dropped.
        for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
            const size_t i0 = mesh->triangles[t], i1 = mesh->triangles[t + 1], i2 = mesh->triangles[t + 2];
            // An index at or past count has no computed point, so its triangle is skipped.
            if (int(std::max({i0, i1, i2})) >= count) continue;
            // A triangle as a quad whose last corner repeats the third: the
            // second half (2-1-3) is empty.
            Quad q;
            q.bl = vertex(xy[i0 * 2], xy[i0 * 2 + 1], uvs[i0 * 2], uvs[i0 * 2 + 1], color);
            q.br = vertex(xy[i1 * 2], xy[i1 * 2 + 1], uvs[i1 * 2], uvs[i1 * 2 + 1], color);
            q.tl = vertex(xy[i2 * 2], xy[i2 * 2 + 1], uvs[i2 * 2], uvs[i2 * 2 + 1], color);
            q.tr = q.tl;
            quads_.push_back(q);
        }
    }
    // The last run has no following change to send it.
    flushRun();
}

}  // namespace eng
