/*
 * Provides simple playable scenes for game numbers 1 to 12. A table of factories, one per number,
 * feeds registerIfMissing, which adds a loader just where none exists and so must run before the
 * scene is asked for. A game's scene gets its finish star when the intro ends, and tapping it
 * reports the game as finished. The jigsaw's scene shows the picture number instead and owns the
 * parameter it came in.
 */
#include "Classes/game/P013_MainScene/StandInScene.h"

#include <array>

#include "Classes/common/GameManager.h"
#include "Classes/common/PLoader.h"
#include "engine/base/Log.h"
#include "engine/text/Label.h"
#include "engine/nodes/LayerGradient.h"
#include "framework/nodes/YRButton.h"
#include "framework/platform/YRUtils.h"

template <GameNumber N>
struct StandInFactory {
    static eng::Scene* create(void* param) {
        // The number must be known before init, which the factory runs.
        struct Scene : StandInScene {
            Scene() { number_ = N; }
        };
        return PBase::createSceneWith<Scene>(param);
    }
};

namespace {
template <int... I>
constexpr std::array<PLoader::CreateSceneSelector, sizeof...(I)> makeFactories(std::integer_sequence<int, I...>) {
    // Index 0 builds number 1, which is why the lookup in registerIfMissing uses n - 1.
    return {&StandInFactory<static_cast<GameNumber>(I + 1)>::create...};
}
const auto kFactories = makeFactories(std::make_integer_sequence<int, 12>());
}  // namespace

void StandInScene::registerIfMissing(GameNumber number) {
    const int n = static_cast<int>(number);
    if (n < 1 || n > 12 || PLoader::getLoader(number)) return;
    eng::logInfo("YRUtils", "%s: %s %d", "StandInScene", "a stand-in for scene", n);
    new PLoader(number, kFactories[n - 1]);  // registers itself for the rest of the run
}

StandInScene::~StandInScene() {
    // The cast matters: the number was allocated as a float, and delete needs that type.
    if (number_ == GameNumber::Jigsaw) delete static_cast<float*>(sceneParam);  // the scene owns the map's picture
}

bool StandInScene::init() {
    if (!PBase::init()) return false;
    // Without a parameter picture_ stays 0 and the label reads "Jigsaw 0".
    if (number_ == GameNumber::Jigsaw && sceneParam) picture_ = *static_cast<float*>(sceneParam);
    addChild(eng::LayerGradient::create(eng::Color4B(255, 236, 170, 255), eng::Color4B(160, 220, 250, 255)), -1);
    std::string text = number_ == GameNumber::Jigsaw
                           ? "Jigsaw " + std::to_string(static_cast<int>(picture_))
                           : getGameName();
    if (eng::Label* label = eng::Label::createWithSystemFont(text, "DejaVu Sans", 56)) {
        label->setPosition(winSize.width / 2, winSize.height * 0.7f);
        label->setColor(eng::Color3B(60, 44, 96));
        addChild(label, 1);
    }
    return true;
}

void StandInScene::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (number_ == GameNumber::Jigsaw) onMangaIntroFinish();  // no intro: the star at once
}

void StandInScene::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    // A second call finds finish_ set and adds no second star.
    if (finish_ || number_ == GameNumber::Jigsaw) return;
    finish_ = YRButton::create("game/mainscene/finish.png");
    if (!finish_) return;
    finish_->setName("standInFinish");
    finish_->setPosition(winSize.width / 2, winSize.height * 0.4f);
    finish_->setOnClick([this](eng::Node*, YRTouchEvent*) {
        // Switched off at the first tap, so a quick second one does not finish the game twice.
        if (finish_) finish_->setEnabled(false, true);
        onGameFinished();
    });
    addChild(finish_, 2);
}
