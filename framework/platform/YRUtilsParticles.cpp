// Particles and scene changes.
#include "engine/particles/ParticleSystem.h"
#include "engine/transitions/TransitionFade.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/nodes/YRBase.h"
#include "framework/platform/YRUtils.h"

// Starts particle effects on a node and switches the running scene. playParticle loads the effect,
// places it at the parent's centre or at a given point, and attaches it last, when its settings
// are complete. The showScene overloads hand the director a plain scene, a fade wrapped around
// one, or a ready transition. Null arguments for the file, parent, scene or transition make the
// call do nothing.
eng::ParticleSystem* YRUtils::playParticle(const char* file, eng::Node* parent, int zOrder, bool autoRemove,
                                           bool atCentre, const eng::Vec2& position, float scale, float rotation) {
    if (!file || !parent) return nullptr;
    eng::ParticleSystem* particles = eng::ParticleSystem::create(file);
    if (!particles) return nullptr;  // logged by the loader
    particles->setAutoRemoveOnFinish(autoRemove);
    if (atCentre) {
        // A YRBase parent supplies its own content rect, whose centre can differ from half the
        // content size.
        if (YRBase* base = YRBase::convertToYRBase(parent)) {
            particles->setPosition(base->getContentRectInNode().center());
        } else {
            const eng::Size& size = parent->getContentSize();
            particles->setPosition(size.width * 0.5f, size.height * 0.5f);
        }
    } else {
        particles->setPosition(position);
    }
    particles->setScale(scale);
    particles->setRotation(rotation);
    // The child is named after its file, so that name can be used to look it up.
    parent->addChild(particles, zOrder, std::string(file));
    return particles;
}

void YRUtils::showScene(eng::Scene* scene, float fadeTime) {
    if (!scene) return;
    eng::Director* director = eng::Director::getInstance();
    if (fadeTime != 0.0f) {
        director->replaceScene(eng::TransitionFade::create(fadeTime, scene));
    } else {
        director->replaceScene(scene);
    }
}

void YRUtils::showScene(eng::TransitionScene* transition) {
    if (!transition) return;
    eng::Director::getInstance()->replaceScene(transition);
}
