/*
 * Simulates particles in one packed vector, with no drawing. setConfig clears the state; each
 * update then ages and moves the living particles before it calls emit for the births that have
 * come due. emit rolls the random values once, at birth, and stores changes per second, so that
 * update only has to scale them by dt. update, stop and reset share active_, elapsed_ and
 * emitCounter_.
 */
#include "engine/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// Uniform in [-1, 1).
float spread() { return static_cast<float>(drand48() * 2.0 - 1.0); }

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Rolls each channel separately: base 0.5 with variance 0.2 gives 0.3 to 0.7. The braces evaluate
// left to right, so the draws go r, g, b, a and a seeded run stays repeatable.
Color4F varied(Color4F base, Color4F variance) {
    return {clamp01(base.r + variance.r * spread()), clamp01(base.g + variance.g * spread()),
            clamp01(base.b + variance.b * spread()), clamp01(base.a + variance.a * spread())};
}

}  // namespace

void ParticleEmitter::setConfig(const ParticleConfig& config) {
    config_ = config;
    // A negative maximum would turn into a huge number in the size_t casts here and in update.
    config_.maxParticles = std::max(0, config_.maxParticles);
    particles_.clear();
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
}

void ParticleEmitter::stop() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0.0f;
}

void ParticleEmitter::reset() {
    particles_.clear();
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
}

void ParticleEmitter::emit(Vec2 origin) {
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * spread());
    p.pos = Vec2(c.sourcePositionVar.x * spread(), c.sourcePositionVar.y * spread());
    p.origin = origin;
    // A particle born with no lifetime divides by 1 instead of 0; the next update removes it.
    const float life = p.timeToLive > 0.0f ? p.timeToLive : 1.0f;

    const Color4F start = varied(c.startColor, c.startColorVar);
    const Color4F end = varied(c.endColor, c.endColorVar);
    p.color = start;
    // Change per second: red from 1 to 0 over 2 seconds gives -0.5.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    p.size = std::max(0.0f, c.startSize + c.startSizeVar * spread());
    // With the -1 marker deltaSize keeps its 0, so the size stays as born.
    if (c.endSize != -1.0f) {
        const float endSize = std::max(0.0f, c.endSize + c.endSizeVar * spread());
        p.deltaSize = (endSize - p.size) / life;
    }
    const float startSpin = c.startSpin + c.startSpinVar * spread();
    const float endSpin = c.endSpin + c.endSpinVar * spread();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    const float angle = (c.angle + c.angleVar * spread()) * kRadiansPerDegree;
    if (c.mode == ParticleConfig::Mode::Gravity) {
        const float speed = c.speed + c.speedVar * spread();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * spread();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * spread();
    } else {
        const float startRadius = c.startRadius + c.startRadiusVar * spread();
        const float endRadius = c.endRadius + c.endRadiusVar * spread();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        // From here on degreesPerSecond holds radians per second, because update adds it to an
        // angle in radians.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * spread()) * kRadiansPerDegree;
        // Replaces the random offset rolled above: in radius mode the position follows from angle
        // and radius alone.
        p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    particles_.push_back(p);
}

void ParticleEmitter::update(float dt, Vec2 origin) {
    if (dt < 0.0f) dt = 0.0f;
    const ParticleConfig& c = config_;

    // Age and move the living first, so a newborn starts where it was born.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // The last particle fills the gap, so removal is cheap but order is not kept. The
            // index stays put because the particle moved here has not been aged yet.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (c.mode == ParticleConfig::Mode::Gravity) {
            Vec2 radial = p.pos.normalized();
            // The radial direction turned a quarter: (1, 0) becomes (0, 1).
            const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
            radial *= p.radialAccel;
            p.dir += (radial + tangential + c.gravity) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    const float rate = c.emissionRate();
    if (active_ && rate > 0.0f) {
        // With 100 particles at most and a life of 2 seconds the rate is 50 and the interval 0.02.
        // A step of 0.05 from an empty counter gives two births and carries 0.01 over.
        const float interval = 1.0f / rate;
        if (particles_.size() < static_cast<size_t>(c.maxParticles)) emitCounter_ += dt;
        while (particles_.size() < static_cast<size_t>(c.maxParticles) && emitCounter_ > interval) {
            emit(origin);
            emitCounter_ -= interval;
        }
        // A full system does not bank births for later.
        if (particles_.size() >= static_cast<size_t>(c.maxParticles)) emitCounter_ = 0.0f;
        elapsed_ += dt;
        if (c.duration != -1.0f && c.duration < elapsed_) stop();
    } else if (active_ && c.duration != -1.0f) {
        // Without an emission rate there are no births, but a limited duration still has to run
        // out.
        elapsed_ += dt;
        if (c.duration < elapsed_) stop();
    }
}

}  // namespace eng
