#pragma once
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/GLTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class PlistValue;
class Texture2D;

// A particle system drawn as textured quads in one batched draw.
//
// Where particles live once born:
//   Free      in the world: moving the system leaves them behind
//   Relative  in the parent: moving the system leaves them, moving its parent takes them
//   Grouped   in the system: they move with it
// The texture is the file the emitter names (beside the property list, or as
// a path of its own), else the embedded image, else a soft white dot (logged).
class ParticleSystem : public Node {
public:
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    // Null, with one log line, on a missing or broken file.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture2D* texture);
    // Reads an already parsed property list; `folder` is where its texture file is looked for.
    static ParticleSystem* createWithDictionary(const PlistValue& root, const std::string& folder,
                                                const std::string& nameForLog);

    const std::string& getPlistFile() const { return plistFile_; }
    const ParticleConfig& getConfig() const { return emitter_.config(); }

    void stopSystem() { emitter_.stop(); }
    void resetSystem() { emitter_.reset(); }
    bool isActive() const { return emitter_.isActive(); }
    size_t getParticleCount() const { return emitter_.count(); }
    const std::vector<Particle>& getParticles() const { return emitter_.particles(); }

    // Removes itself from its parent once stopped and empty.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    bool isUsingDefaultTexture() const { return usingDefaultTexture_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

    // The soft dot drawn when an emitter's texture cannot be found.
    static Texture2D* defaultTexture();

protected:
    ParticleSystem() = default;
    ~ParticleSystem() override;
    friend struct Creator;
    bool initWithConfig(const ParticleConfig& config, Texture2D* texture);

private:
    Vec2 currentOrigin() const;
    BlendFunc blendFor(const ParticleConfig& config) const;

    ParticleEmitter emitter_;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;
    PositionType positionType_ = PositionType::Free;
    bool autoRemoveOnFinish_ = false;
    bool usingDefaultTexture_ = false;
    std::string plistFile_;
    std::vector<Quad> quads_;  // reused between draws
};

}  // namespace eng
