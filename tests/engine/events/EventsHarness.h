#pragma once
// A running scene, listeners that write what they receive into one list, and
// fingers pressed through the view (device pixels, y down), the way the
// window and the autoplay bot feed input.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace events_test {

using Log = std::vector<std::string>;

class EventsFixture : public ::testing::Test {
public:
    void SetUp() override {
        log_.clear();
        director()->reset();
        scene_ = eng::Scene::create();
        director()->runWithScene(scene_);
        director()->step(0.0f);
        ASSERT_EQ(director()->getRunningScene(), scene_);
        ASSERT_TRUE(scene_->isRunning());
    }
    void TearDown() override {
        director()->reset();
        eng::AutoreleasePool::current().drain();
    }

    static eng::Director* director() { return eng::Director::getInstance(); }
    static eng::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    eng::Scene* scene() { return scene_; }

    eng::Node* node(const std::string& name, eng::Node* parent = nullptr, int z = 0) {
        eng::Node* n = eng::Node::create();
        n->setName(name);
        (parent ? parent : scene_)->addChild(n, z);
        // Only the parent holds it, so taking it out destroys it, as in play.
        eng::AutoreleasePool::current().drain();
        return n;
    }

    // A one-by-one listener that logs "<phase> <name>" and claims when asked.
    eng::TouchListenerOneByOne* touchListener(const std::string& name, bool claims = false,
                                              bool swallows = false) {
        auto* l = eng::TouchListenerOneByOne::create();
        l->setSwallowTouches(swallows);
        l->onTouchBegan = [this, name, claims](eng::Touch*, eng::Event*) {
            log_.push_back("began " + name);
            return claims;
        };
        l->onTouchMoved = [this, name](eng::Touch*, eng::Event*) { log_.push_back("moved " + name); };
        l->onTouchEnded = [this, name](eng::Touch*, eng::Event*) { log_.push_back("ended " + name); };
        l->onTouchCancelled = [this, name](eng::Touch*, eng::Event*) { log_.push_back("cancelled " + name); };
        return l;
    }
    eng::TouchListenerOneByOne* onNode(const std::string& name, eng::Node* n, bool claims = false,
                                       bool swallows = false) {
        auto* l = touchListener(name, claims, swallows);
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }
    eng::TouchListenerOneByOne* fixed(const std::string& name, int priority, bool claims = false,
                                      bool swallows = false) {
        auto* l = touchListener(name, claims, swallows);
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        return l;
    }
    // Logs "<phase>s <name> <count>" for each delivery of several touches.
    eng::TouchListenerAllAtOnce* allAtOnce(const std::string& name, eng::Node* n) {
        auto* l = eng::TouchListenerAllAtOnce::create();
        auto write = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<eng::Touch*>& touches, eng::Event*) {
                log_.push_back(std::string(phase) + " " + name + " " + std::to_string(touches.size()));
            };
        };
        l->onTouchesBegan = write("begans");
        l->onTouchesMoved = write("moveds");
        l->onTouchesEnded = write("endeds");
        l->onTouchesCancelled = write("cancelleds");
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }

    // Fingers by device id, at a fixed spot: the dispatcher does no hit tests.
    static void press(int finger = 0) { send(&eng::View::handleTouchesBegin, finger); }
    static void move(int finger = 0) { send(&eng::View::handleTouchesMove, finger); }
    static void lift(int finger = 0) { send(&eng::View::handleTouchesEnd, finger); }
    static void cancel(int finger = 0) { send(&eng::View::handleTouchesCancel, finger); }
    static void tap(int finger = 0) {
        press(finger);
        lift(finger);
    }

    // The began lines only, in order: the delivery order of a press.
    Log beganOrder() const {
        Log out;
        for (const std::string& line : log_) {
            if (line.rfind("began ", 0) == 0) out.push_back(line.substr(6));
        }
        return out;
    }

    Log log_;

private:
    using Handler = void (eng::View::*)(int, const int[], const float[], const float[]);
    static void send(Handler handler, int finger) {
        const int ids[] = {finger};
        const float xs[] = {100.0f + 10.0f * static_cast<float>(finger)};
        const float ys[] = {200.0f};
        (director()->getView()->*handler)(1, ids, xs, ys);
    }

    eng::Scene* scene_ = nullptr;
};

}  // namespace events_test
