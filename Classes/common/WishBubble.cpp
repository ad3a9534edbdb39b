/*
 * Builds and moves a thought bubble whose picture is a child node, so scaling the bubble to zero
 * hides both at once. popUp ties the bubble to a bone of the person and hide undoes that tie, so
 * both calls need the same person.
 */
#include "Classes/common/WishBubble.h"

#include "engine/actions/Actions.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRSprite.h"

namespace WishBubble {

YRSprite* addPicture(eng::Node* bubble, float raise) {
    if (!bubble) return nullptr;
    YRSprite* picture = YRSprite::create();
    if (!picture) return nullptr;
    const eng::Size size = bubble->getContentSize();
    picture->setPosition(size.width / 2, size.height / 2 + raise);
    bubble->addChild(picture);
    return picture;
}

void showWish(YRSprite* picture, const std::string& file) {
    if (picture) picture->loadSpriteTexture(file.c_str(), false, true);
}

void popUp(eng::Node* bubble, YRSkeletonAnimation* person, const std::string& bone, eng::Vec2 offset) {
    if (!bubble) return;
    // Starting from zero makes each showing grow anew, whatever scale the bubble had.
    bubble->setScale(0);
    bubble->runAction(eng::ScaleTo::create(kPopSeconds, 1.0f));
    if (person) person->bindNodeToBone(bubble, bone, offset, false, 0, false, 1);
}

void hide(eng::Node* bubble, YRSkeletonAnimation* person) {
    if (!bubble) return;
    bubble->setScale(0);
    if (person) person->removeBindNode(bubble);
}

}  // namespace WishBubble
