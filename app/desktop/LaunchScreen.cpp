/*
 * Draws a picture in place of the first scene by handing the inner renderer another scene.
 * coverScene builds that scene on first need and keeps it. A failed load is remembered too, so the
 * log line comes once.
 */
#include "LaunchScreen.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace app {

eng::Scene* LaunchScreen::coverScene(const eng::View& view) {
    if (cover_ || failed_) return cover_.get();
    eng::Sprite* sprite = eng::Sprite::create(picture_);
    if (!sprite) {
        failed_ = true;
        eng::logWarn("pelmora", "no launch picture %s: the splash stays plain", picture_.c_str());
        return nullptr;
    }
    const eng::Size design = view.getDesignResolutionSize();
    const eng::Size size = sprite->getContentSize();
    // The larger ratio leaves no bars and crops the other axis: a 1000x500 picture on a 1200x800
    // design gets max(1.2, 1.6) = 1.6 and becomes 1600x800.
    if (size.width > 0 && size.height > 0) {
        sprite->setScale(std::max(design.width / size.width, design.height / size.height));
    }
    sprite->setPosition(design.width / 2, design.height / 2);
    cover_ = eng::Scene::create();
    cover_->addChild(sprite);
    return cover_.get();
}

void LaunchScreen::renderScene(eng::Scene* scene, const eng::View& view) {
    if (scene && first_.get() == scene) {
        if (eng::Scene* cover = coverScene(view)) {
            inner_->renderScene(cover, view);
            return;
        }
    } else if (!first_.expired() || cover_) {
        // The first scene is gone or replaced: the launch screen is down for good.
        first_.clear();
        cover_.reset();
    }
    inner_->renderScene(scene, view);
}

}  // namespace app
