#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "../../engine/render/GLTestContext.h"
#include "../../framework/fixtures/RecordingDeviceBridge.h"
#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/Loading.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRBase.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVToolbar.h"
#include "support/Robot.h"
#include "support/ScratchFolder.h"

// A scene test on the game's real resource pack: a headless GL context, the
// robot finger, an empty settings store of its own, a recorded device layer
// and audio. Skipped when the pack was not built.
class PackSceneTest : public render_test::GLTest {
protected:
    void SetUp() override {
        render_test::GLTest::SetUp();
        if (IsSkipped()) return;
        const std::string pack = PELMORA_RESOURCES_DIR;
        if (!std::ifstream(pack + "/manifest.txt")) GTEST_SKIP() << "no resource pack at " << pack;
        eng::FileUtils::getInstance()->setResourceRoot(pack);
        ASSERT_FALSE(folder_.empty());
        eng::SettingsStore::getInstance()->openAt(folder_);
        GameManager::destoryInstance();
        auto owned = std::make_unique<RecordingDeviceBridge>();
        bridge = owned.get();
        YRUtils::resetBridgeState();
        YRUtils::setDeviceBridge(std::move(owned));
        eng::AudioEngine::setInstance(std::make_unique<eng::RecordingAudioEngine>());
        YRUtils::resetSoundState();
        YRUtils::resetClickThrottle();
        YRBase::globalMovingTouchId = YRBase::kNoTouch;
        Loading::s_isLoading = false;
        QVToolbar::s_keyBackClickedTime = QVToolbar::s_keyMenuClickedTime = 0;  // shared between tests
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        Common::sound.releaseAllSound();
        YRUtils::resetSoundState();
        eng::AudioEngine::setInstance(nullptr);
        YRUtils::setDeviceBridge(nullptr);
        GameManager::destoryInstance();
        eng::FileUtils::getInstance()->resetToDefaults();
        render_test::GLTest::TearDown();
    }

    // Runs the scene and lets its entrance finish; returns its main layer.
    template <class Layer>
    Layer* enter(eng::Scene* scene) {
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        eng::Director::getInstance()->replaceScene(scene);
        robot.frame();
        return dynamic_cast<Layer*>(scene->getChildByTag(4004));
    }
    // The layout a scene or dialog shows (its 1.x layout child); null when none.
    static YRLayerJson1x* layoutIn(const eng::Node* parent) {
        if (!parent) return nullptr;
        for (eng::Node* child : parent->getChildren())
            if (auto* json = dynamic_cast<YRLayerJson1x*>(child)) return json;
        return nullptr;
    }
    // Where a node stands in the world (its position through its parent).
    static eng::Vec2 worldOf(const eng::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    bool sent(const std::string& call) const {
        for (const std::string& c : bridge->calls)
            if (c == call) return true;
        return false;
    }

    testing_support::Robot robot;
    RecordingDeviceBridge* bridge = nullptr;

private:
    ScratchFolder scratch_;
    const std::string folder_ = scratch_.folder();
};
