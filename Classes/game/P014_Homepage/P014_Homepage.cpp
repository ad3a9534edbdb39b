#include "Classes/game/P014_Homepage/P014_Homepage.h"

#include "Classes/common/PLoader.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
PLoader s_homepageLoader(GameNumber::Homepage, &P014_Homepage::createScene);
}

eng::Scene* P014_Homepage::createScene(void* param) {
    auto* layer = new P014_Homepage();
    layer->sceneParam_ = param;
    layer->autorelease();
    if (!layer->init()) return nullptr;
    layer->setTag(kMainLayerTag);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

bool P014_Homepage::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size size = eng::Director::getInstance()->getWinSize();
    // Sky over sea over sand.
    auto* sky = eng::LayerGradient::create(eng::Color4B(120, 200, 255, 255),
                                           eng::Color4B(200, 240, 255, 255));
    addChild(sky);
    auto* sea = eng::LayerGradient::create(eng::Color4B(40, 150, 220, 255),
                                           eng::Color4B(90, 200, 230, 255));
    sea->changeWidthAndHeight(size.width, size.height * 0.45f);
    addChild(sea);
    auto* sand = eng::LayerColor::create(eng::Color4B(245, 220, 150, 255), size.width,
                                         size.height * 0.2f);
    addChild(sand);
    // The game's icon and name, so the stand-in greets the player.
    if (eng::Sprite* icon = eng::Sprite::create("appIcon.png")) {
        icon->setPosition(size.width * 0.5f, size.height * 0.58f);
        addChild(icon);
    }
    if (eng::Label* title = eng::Label::createWithBMFont("fonts/pelmora_title.fnt", "Pelmora")) {
        title->setPosition(size.width * 0.5f, size.height * 0.82f);
        addChild(title);
    }
    return true;
}
