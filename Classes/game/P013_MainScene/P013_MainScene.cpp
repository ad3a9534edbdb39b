#include "Classes/game/P013_MainScene/P013_MainScene.h"

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/PLoader.h"
#include "Classes/game/P013_MainScene/CarDialog.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/Sprite.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
PLoader s_mainSceneLoader(GameNumber::MainScene, &P013_MainScene::createScene);

std::string carPicture(const std::string& color) {
    const int index = CarDialog::colorToIndex(color.c_str());
    return YRUtils::stringAddInt("game/car_dialog/car", index > 0 ? index : 1, 3) + ".png";
}
}  // namespace

bool P013_MainScene::init() {
    if (!PBase::init()) return false;
    buildRoad();
    car_ = YRSprite::create(carPicture(GameManager::getInstance()->getCarColor()).c_str(), true);
    if (car_) {
        car_->setTag(kTagCar);
        car_->setPosition(winSize.width * 0.118f, winSize.height * 0.4f + 50.0f);  // at the first stop
        car_->noClickMoveEffect();
        car_->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onCarClick(node, event); });
        addChild(car_, 10);
    }
    return true;
}

void P013_MainScene::buildRoad() {
    addChild(eng::LayerGradient::create(eng::Color4B(108, 207, 246, 255), eng::Color4B(199, 239, 255, 255)));
    eng::DrawNode* land = eng::DrawNode::create();
    const float w = winSize.width, h = winSize.height;
    const eng::Color4F sea(0.18f, 0.77f, 0.71f, 1), sand(0.95f, 0.85f, 0.64f, 1), grass(0.36f, 0.76f, 0.36f, 1);
    land->drawSolidRect(eng::Vec2(0, 0), eng::Vec2(w, h * 0.62f), grass);
    land->drawSolidRect(eng::Vec2(w * 0.62f, 0), eng::Vec2(w, h * 0.62f), sand);
    land->drawSolidRect(eng::Vec2(w * 0.8f, 0), eng::Vec2(w, h * 0.62f), sea);
    // The road winds from the house to the beach past eleven stops.
    const eng::Color4F road(0.55f, 0.54f, 0.64f, 1), stop(1.0f, 0.82f, 0.25f, 1), ink(0.24f, 0.17f, 0.37f, 1);
    eng::Vec2 previous(w * 0.05f, h * 0.2f);
    for (int i = 0; i <= 11; ++i) {
        const eng::Vec2 point(w * (0.05f + 0.068f * i), h * (0.2f + 0.2f * (i % 2)));
        if (i > 0) land->drawSegment(previous, point, 18.0f, road);
        previous = point;
    }
    for (int i = 1; i <= 11; ++i) {
        const eng::Vec2 point(w * (0.05f + 0.068f * i), h * (0.2f + 0.2f * (i % 2)));
        land->drawDot(point, 16.0f, ink);
        land->drawDot(point, 12.0f, i == 1 ? stop : eng::Color4F(0.79f, 0.78f, 0.84f, 1));
    }
    addChild(land);
}

void P013_MainScene::reloadCarWithColor(const std::string& color) {
    if (car_) car_->loadSpriteTexture(carPicture(color).c_str(), false, true);
}

void P013_MainScene::onCarClick(eng::Node*, YRTouchEvent*) {
    if (carDialog_.get()) return;
    CarDialog* dialog = CarDialog::create("game/json/car_dialog.json");
    if (!dialog) return;
    if (car_) car_->setEnabled(false, true);
    dialog->setOnNoButtonCallBack([this](TipDialog* tip) { onCarDialogClose(tip); });
    dialog->show(this, 999);
    carDialog_ = dialog;
}

void P013_MainScene::onCarDialogClose(TipDialog*) {
    carDialog_ = nullptr;
    GameManager* game = GameManager::getInstance();
    reloadCarWithColor(game->getCarColor());
    if (car_) car_->setEnabled(true, true);
    if (game->isCarColorChanged() && car_) {
        Common::sound.play("General:correct");
        playParticle("particles/star.plist", this, car_->getPositionWorld(), kZOrderParticle);
    }
    Common::sound.stop("MainScene:map_vehicle");
}
