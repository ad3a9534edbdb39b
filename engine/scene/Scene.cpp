#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace eng {
namespace {
const char* const kTransitionKey = "transition";
}

Scene* Scene::create() {
    Scene* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init() {
    if (!Node::init()) return false;
    // The scene covers the design area from its bottom-left corner wherever its anchor is.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::AnchorMiddle);
    setContentSize(Director::getInstance()->getWinSize());
    defaultCamera_ = Camera::createDefault(getContentSize());
    return true;
}

// ---------------------------------------------------------------- transition

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!Scene::init()) return false;
    if (!incoming) {
        logError("Scene", "a transition needs an incoming scene");
        return false;
    }
    if (incoming->isTransition()) {
        logError("Scene", "a transition cannot lead into another transition");
        return false;
    }
    duration_ = std::max(0.0f, duration);
    incoming_ = incoming;
    incoming_->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    if (incoming_) incoming_->release();
    if (outgoing_) outgoing_->release();
}

void TransitionScene::setOutgoingScene(Scene* outgoing) {
    if (outgoing == outgoing_) return;
    if (outgoing && outgoing == incoming_) {
        // A transition from a scene to itself: nothing leaves, the scene just stays.
        logWarn("Scene", "transition into the scene that is already running");
        return;
    }
    if (outgoing) outgoing->retain();
    if (outgoing_) outgoing_->release();
    outgoing_ = outgoing;
}

float TransitionScene::progress() const {
    if (duration_ <= 0.0f) return 1.0f;
    return std::min(1.0f, elapsed_ / duration_);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // No taps on either scene while they swap.
    getEventDispatcher()->setEnabled(false);
    if (outgoing_) outgoing_->onExitTransitionDidStart();
    if (!incoming_->isRunning()) incoming_->onEnter();
    schedule([this](float dt) { tick(dt); }, kTransitionKey);
}

void TransitionScene::tick(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    if (elapsed_ >= duration_) finish();
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    elapsed_ = std::max(elapsed_, duration_);
    unschedule(kTransitionKey);
    Director::getInstance()->replaceScene(incoming_);
}

// The outgoing scene goes completely before the incoming one hears that it
// has arrived, the same order as a plain scene change.
void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setEnabled(true);
    releaseOutgoing();
    if (Director::getInstance()->getRunningScene() == incoming_) {
        // The incoming scene has been running since the start; now it has fully arrived.
        if (!incoming_->hasEnterTransitionFinished()) incoming_->onEnterTransitionDidFinish();
    } else if (incoming_->isRunning()) {
        // Replaced by something else before it finished: the incoming scene leaves too.
        incoming_->onExitTransitionDidStart();
        incoming_->onExit();
        incoming_->cleanup();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    releaseOutgoing();
}

void TransitionScene::releaseOutgoing() {
    if (!outgoing_) return;
    Scene* outgoing = outgoing_;
    outgoing_ = nullptr;
    if (outgoing->isRunning()) outgoing->onExit();
    outgoing->cleanup();
    outgoing->release();
}

void TransitionScene::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    Scene* shown = showsIncomingAt(progress()) ? incoming_ : outgoing_;
    if (shown) shown->visit(renderer, parentTransform, parentFlags);
    Scene::visit(renderer, parentTransform, parentFlags);  // the effect itself, drawn over
}

void TransitionScene::draw(Renderer& /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

}  // namespace eng
