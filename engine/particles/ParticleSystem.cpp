/*
 * Puts a ParticleEmitter into the scene as a node: builds it from a property list, picks its
 * texture and blend, steps it each update and turns the living particles into quads. create parses
 * the file and hands on to createWithDictionary, which finds a texture and hands on to
 * createWithConfig. From then on update records an origin for newborn particles according to
 * positionType_, and draw converts that origin back into node space by the same type, so the two
 * methods must agree on what each type means.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"
#include "engine/particles/ParticleConfigLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

constexpr const char* kTag = "Particles";
constexpr const char* kDotKey = "particles/.default-dot";

// Keeps the slash, so folder and file name can simply be joined: "fx/smoke.plist" gives "fx/", and
// a bare name gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The emitter's own texture: the named file, else the embedded image; null when neither works.
Texture2D* loadTexture(const ParticleConfig& config, const std::string& folder, const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    const std::string& file = config.textureFileName;
    if (!file.empty()) {
        for (const std::string& candidate : {folder + file, file}) {
            if (files->isFileExist(candidate)) {
                // A file that exists but gives no texture does not end the search; the next
                // candidate and then the embedded image still get their turn.
                if (Texture2D* texture = TextureCache::getInstance()->addImage(candidate)) return texture;
            }
        }
    }
    if (!config.textureImageData.empty()) {
        // The property list's name is part of the key, as in "fx/smoke.plist#smoke.png", so two
        // lists that embed different images under one file name stay apart. Looking the key up
        // first saves decoding the image again.
        const std::string key = name + "#" + (file.empty() ? std::string("embedded") : file);
        if (Texture2D* cached = TextureCache::getInstance()->getTextureForKey(key)) return cached;
        std::vector<uint8_t> packed, bytes;
        if (!decodeBase64(config.textureImageData, &packed) || !inflateIfCompressed(packed, &bytes)) {
            logWarn(kTag, "%s: the embedded image is not base64 of gzip data", name.c_str());
            return nullptr;
        }
        RefPtr<Image> image(Image::create());
        if (!image->initWithEncodedData(bytes.data(), bytes.size(), name)) return nullptr;  // logged
        return TextureCache::getInstance()->addImage(image.get(), key);
    }
    return nullptr;
}

}  // namespace

Texture2D* ParticleSystem::defaultTexture() {
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* cached = cache->getTextureForKey(kDotKey)) return cached;
    constexpr int kSize = 32;
    RefPtr<Image> image(Image::create(kSize, kSize));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres mapped to -1..1. At x = y = 15 both offsets are -0.03125, the distance
            // is about 0.044 and the alpha 244; in the corners the distance exceeds 1 and the
            // alpha is clamped to 0.
            const float dx = (x + 0.5f) / kSize * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / kSize * 2.0f - 1.0f;
            const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            const auto a = static_cast<uint8_t>(std::lround(255.0f * falloff));
            image->setPixel(x, y, Color4B(a, a, a, a));  // premultiplied white
        }
    }
    image->setPremultipliedAlpha(true);
    return cache->addImage(image.get(), kDotKey);
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    if (!FileUtils::getInstance()->isFileExist(plistFile)) {
        logWarn(kTag, "%s: no such particle file", plistFile.c_str());
        return nullptr;
    }
    PlistValue root;
    if (!PlistReader::parseFile(plistFile, &root)) return nullptr;  // logged there
    ParticleSystem* system = createWithDictionary(root, folderOf(plistFile), plistFile);
    // Only this path records the file name; systems made from a dictionary or a config keep it
    // empty.
    if (system) system->plistFile_ = plistFile;
    return system;
}

ParticleSystem* ParticleSystem::createWithDictionary(const PlistValue& root, const std::string& folder,
                                                     const std::string& nameForLog) {
    ParticleConfig config;
    std::string error;
    if (!readParticleConfig(root, &config, &error)) {
        logWarn(kTag, "%s: %s", nameForLog.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* texture = loadTexture(config, folder, nameForLog);
    bool fallback = false;
    if (!texture) {
        logInfo(kTag, "%s: texture '%s' not found; drawing soft dots", nameForLog.c_str(),
                config.textureFileName.c_str());
        texture = defaultTexture();
        fallback = true;
    }
    ParticleSystem* system = createWithConfig(config, texture);
    if (!system) return nullptr;
    // createWithConfig cannot tell a fallback from a chosen texture, so the flag is set
    // afterwards.
    system->usingDefaultTexture_ = fallback;
    system->positionType_ = static_cast<PositionType>(readParticlePositionType(root));
    return system;
}

// Returns an autoreleased object: the caller must add it to a parent or retain it to keep it. When
// init fails it has not been autoreleased yet, so it is deleted directly.
ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    auto* system = new ParticleSystem();
    if (!system->initWithConfig(config, texture)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    if (!Node::init()) return false;
    emitter_.setConfig(config);
    // Must come before blendFor, which looks at texture_ to choose the source factor.
    texture_ = texture;
    blend_ = blendFor(config);
    setAnchorPoint(Vec2::AnchorMiddle);
    return true;
}

// Turns GL_SRC_ALPHA into GL_ONE for a premultiplied texture, since alpha would otherwise be
// applied twice and soft edges would darken. Other source factors and the destination pass through
// unchanged.
BlendFunc ParticleSystem::blendFor(const ParticleConfig& config) const {
    BlendFunc blend{static_cast<GLenum>(config.blendSource), static_cast<GLenum>(config.blendDestination)};
    // Our textures carry premultiplied colour: the source factor is already applied.
    if (texture_ && texture_->hasPremultipliedAlpha() && blend.src == GL_SRC_ALPHA) blend.src = GL_ONE;
    return blend;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_.get()) return;
    texture_ = texture;
    usingDefaultTexture_ = false;
    // Works the blend out again from the config, which discards one given to setBlendFunc; set a
    // custom blend after the texture. Passing the current texture returns early and leaves the
    // blend alone.
    blend_ = blendFor(emitter_.config());
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The point stored on newborn particles: in world space for Free, in the parent's space for
// Relative. Grouped needs none, as draw ignores the origin there.
Vec2 ParticleSystem::currentOrigin() const {
    switch (positionType_) {
        case PositionType::Free: return getNodeToWorldTransform().apply(Vec2::Zero);
        case PositionType::Relative: return position_;
        case PositionType::Grouped: break;
    }
    return Vec2::Zero;
}

void ParticleSystem::update(float dt) {
    emitter_.update(dt, currentOrigin());
    // An emitter with duration -1 gets here only after stopSystem, and then not before its last
    // particle has died.
    if (autoRemoveOnFinish_ && !emitter_.isActive() && emitter_.count() == 0 && parent_) {
        unscheduleUpdate();
        // Outlive this call: the parent may hold the last reference.
        retain();
        removeFromParentAndCleanup(true);
        // Balances the retain above, but leaves the release to the pool instead of doing it while
        // this method still runs.
        autorelease();
    }
}

void ParticleSystem::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (emitter_.count() == 0 || !texture_) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(GLProgram::kPositionTextureColor);
    if (!program) return;

    // Particles are stored against the origin they were born at; bring it into this node.
    AffineTransform toNode;
    // Relative example, without rotation or scale: a particle born with the system at (10, 0) and
    // drawn with it at (30, 0) gets the origin (-20, 0), so it appears to stay where it was. Only
    // the origin is converted; p.pos is added along the node's own axes.
    if (positionType_ == PositionType::Free) toNode = getWorldToNodeTransform();
    else if (positionType_ == PositionType::Relative) toNode = getParentToNodeTransform();
    const bool premultiplied = texture_->hasPremultipliedAlpha();
    const bool flipped = emitter_.config().yCoordFlipped;
    const float opacity = displayedOpacity_ / 255.0f;

    // Clearing keeps the capacity, so a steady particle count needs no new allocation per frame.
    quads_.clear();
    quads_.reserve(emitter_.count());
    for (const Particle& p : emitter_.particles()) {
        Vec2 centre = p.pos;
        if (positionType_ != PositionType::Grouped) centre += toNode.apply(p.origin);
        const float half = p.size * 0.5f;
        const float radians = -p.rotation * 3.14159265f / 180.0f;  // clockwise degrees
        const float c = std::cos(radians), s = std::sin(radians);
        // Turns a corner's offset about the particle's centre.
        auto corner = [&](float x, float y) {
            QuadVertex v;
            v.x = centre.x + x * c - y * s;
            v.y = centre.y + x * s + y * c;
            return v;
        };
        Quad q;
        q.bl = corner(-half, -half);
        q.br = corner(half, -half);
        q.tl = corner(-half, half);
        q.tr = corner(half, half);
        const float top = flipped ? 1.0f : 0.0f, bottom = flipped ? 0.0f : 1.0f;
        q.bl.u = 0; q.bl.v = bottom;
        q.br.u = 1; q.br.v = bottom;
        q.tl.u = 0; q.tl.v = top;
        q.tr.u = 1; q.tr.v = top;
        const float a = std::min(1.0f, std::max(0.0f, p.color.a)) * opacity;
        // Premultiplied textures need the vertex colour scaled by alpha as well: red 1 at alpha
        // 0.5 is stored as 128, against 255 for a plain texture.
        const float k = premultiplied ? a : 1.0f;
        // Clamps before converting, because update adds the colour changes without limits and a
        // long last step can carry a channel past 0 or 1.
        auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); };
        const Color4B color(channel(p.color.r * k * displayedColor_.r / 255.0f),
                            channel(p.color.g * k * displayedColor_.g / 255.0f),
                            channel(p.color.b * k * displayedColor_.b / 255.0f), channel(a));
        q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
        quads_.push_back(q);
    }
    renderer.addQuads(globalZOrder_, texture_.get(), program, blend_, quads_.data(), quads_.size(), transform);
}

}  // namespace eng
