#pragma once
// Shared by the scene-core tests: a clean director per test, nodes and scenes
// that write their lifecycle calls into a list, and a renderer stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace scene_test {

using Log = std::vector<std::string>;

// Nodes write into `log`, which outlives the reset in TearDown (where the
// scenes still running hear their exit).
class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override { eng::Director::getInstance()->reset(); }
    void TearDown() override {
        eng::Director::getInstance()->setSceneRenderer(nullptr);
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::current().drain();
    }
    eng::Director* director() { return eng::Director::getInstance(); }

    std::vector<std::string> log;
};

// Node only hands the renderer on to draw(); these tests never draw pixels.
inline eng::Renderer& noRenderer() {
    alignas(16) static unsigned char storage[64];
    return *reinterpret_cast<eng::Renderer*>(storage);
}

// Writes "<call> <name>" for each lifecycle call and each draw.
template <class Base>
class Recording : public Base {
public:
    void record(std::string name, Log* log) {
        label_ = std::move(name);
        log_ = log;
    }
    void onEnter() override {
        write("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        write("entered");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        write("leaving");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        write("exit");
        Base::onExit();
    }
    void cleanup() override {
        write("cleanup");
        Base::cleanup();
    }
    void draw(eng::Renderer&, const eng::Mat4&, uint32_t) override { write("draw"); }

private:
    void write(const char* call) {
        if (log_) log_->push_back(std::string(call) + " " + label_);
    }
    std::string label_;
    Log* log_ = nullptr;
};

class RecNode : public Recording<eng::Node> {
public:
    static RecNode* create(const std::string& name, Log* log) {
        auto* node = new RecNode();
        node->init();
        node->record(name, log);
        node->autorelease();
        return node;
    }
};

class RecScene : public Recording<eng::Scene> {
public:
    static RecScene* create(const std::string& name, Log* log) {
        auto* scene = new RecScene();
        scene->init();
        scene->record(name, log);
        scene->autorelease();
        return scene;
    }
};

}  // namespace scene_test
