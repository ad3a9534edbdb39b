#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

namespace eng {

// Everything an emitter property list says. Angles in degrees, sizes in
// design units, times in seconds, colours as floats 0..1.
struct ParticleConfig {
    enum class Mode { Gravity = 0, Radius = 1 };

    int maxParticles = 0;
    float duration = -1.0f;  // -1: emits for ever
    float life = 1.0f, lifeVar = 0.0f;
    float angle = 0.0f, angleVar = 0.0f;
    Vec2 sourcePositionVar;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVar{0, 0, 0, 0};
    float startSize = 0.0f, startSizeVar = 0.0f;
    float endSize = -1.0f, endSizeVar = 0.0f;  // -1: the end size is the start size
    float startSpin = 0.0f, startSpinVar = 0.0f;
    float endSpin = 0.0f, endSpinVar = 0.0f;
    Mode mode = Mode::Gravity;
    // gravity mode
    Vec2 gravity;
    float speed = 0.0f, speedVar = 0.0f;
    float radialAccel = 0.0f, radialAccelVar = 0.0f;
    float tangentialAccel = 0.0f, tangentialAccelVar = 0.0f;
    // radius mode
    float startRadius = 0.0f, startRadiusVar = 0.0f;  // maxRadius
    float endRadius = 0.0f, endRadiusVar = 0.0f;      // minRadius
    float rotatePerSecond = 0.0f, rotatePerSecondVar = 0.0f;
    // drawing
    int blendSource = 1;          // GL enums
    int blendDestination = 771;
    bool yCoordFlipped = false;   // the texture is drawn upside down
    std::string textureFileName;  // as written in the file
    std::string textureImageData; // base64 of a gzip-compressed image, or empty

    float emissionRate() const { return life > 0.0f ? maxParticles / life : 0.0f; }
};

struct Particle {
    Vec2 pos;       // from the emitter's origin at the moment of birth
    Vec2 origin;    // that origin, in the space the system chose (see the node)
    Color4F color, deltaColor;
    float size = 0.0f, deltaSize = 0.0f;
    float rotation = 0.0f, deltaRotation = 0.0f;
    float timeToLive = 0.0f;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0.0f, tangentialAccel = 0.0f;
    // radius mode
    float angle = 0.0f, degreesPerSecond = 0.0f, radius = 0.0f, deltaRadius = 0.0f;
};

// The simulation, without drawing. Randomness comes from drand48, so a test
// that seeds srand48 gets the same particles every run.
class ParticleEmitter {
public:
    void setConfig(const ParticleConfig& config);
    const ParticleConfig& config() const { return config_; }

    // Advances by dt: emits while active, moves and ages every particle.
    // `origin` is recorded on the particles born during this step.
    void update(float dt, Vec2 origin);
    void stop();   // no more births; living particles finish their lives
    void reset();  // kills every particle and starts emitting again
    bool isActive() const { return active_; }
    size_t count() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    float elapsed() const { return elapsed_; }

private:
    void emit(Vec2 origin);

    ParticleConfig config_;
    std::vector<Particle> particles_;
    bool active_ = true;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
};

}  // namespace eng
