// The shoes dialog: the shovel scoops the sand out of her shoes into the
// bucket, and each empty shoe goes back on her foot.
#include <algorithm>

#include "Classes/common/Common.h"
#include "Classes/game/P007_Sandpit/P007_Sandpit.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"

namespace {

// Largest world distance between the grip and its ideal spot over a pile; exactly 50 is already
// too far.
constexpr float kScoopReach = 50.0f;
const eng::Vec2 kBladeFromPile(30, 80);  // where the shovel's grip is when its blade is on a pile
const eng::Size kShovelTouchSize(180, 220);

eng::Vec2 worldOf(eng::Node* node) {
    return node && node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : eng::Vec2();
}

}  // namespace

// Collects the dialog's parts and wires up the shovel. The work then runs in a cycle:
// onShovelMoving scoops a pile and later starts the dump, and the end of the dump animation calls
// bucketMoveOut.
void P007_Sandpit::initShovelDialog(YRLayerJson1x* content) {
    shovelAni = content->getSubSkeleton("shovelAni");
    bucket = content->getSubSprite("bucket");
    bucket1 = content->getSubSprite("bucket1");
    footAni = content->getSubSkeleton("footAni");
    shoesL = content->getSubSprite("shoesL");
    shoesR = content->getSubSprite("shoesR");
    // bucketMoveIn and bucketMoveOut both work from these saved places, so they must be taken
    // before the bucket first moves.
    for (YRSprite* part : {bucket, bucket1})
        if (part) part->saveCurrentPosition();
    // The lists hold the piles still to be scooped, and an empty list means a clean shoe. Old
    // entries would keep a shoe from ever being finished.
    shoeSandLeft.clear();
    shoeSandRight.clear();
    for (auto [name, list] : {std::pair{"sandL_layer", &shoeSandLeft}, std::pair{"sandR_layer", &shoeSandRight}})
        if (eng::Node* layer = content->getSubNode(name))
            for (eng::Node* child : layer->getChildren())
                if (auto* pile = dynamic_cast<YRSprite*>(child)) list->push_back(pile);
    if (!shovelAni) return;

    shovelAni->runAction(eng::MoveBy::create(0.3f, eng::Vec2(0, 400)));
    // The user tag is the shovel's load: 0 empty, 1 carrying sand.
    shovelAni->setUserTag(0);
    shovelAni->noClickMoveEffect();
    shovelAni->setTouchAbleSize(kShovelTouchSize);
    YRSkeletonAnimation* shovelNode = shovelAni;
    // The shovel slides to the finger, so that it can be picked up by any point of its enlarged
    // touch area.
    shovelAni->setOnTouchAble([shovelNode](eng::Node*, YRTouchEvent* event) {
        if (event && event->touch && shovelNode->getParent()) {
            const eng::Vec2 at = shovelNode->getParent()->convertToNodeSpace(event->touch->getLocation());
            shovelNode->runAction(eng::MoveTo::create(0.2f, at));
        }
        shovelNode->setMoveAble(true);
        return true;
    });
    shovelAni->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onShovelMoving(node, event); });
    // Gives back the control that onShovelMoving took away. Scooping blocks moving until
    // "aniScoop" ends; dumping also blocks clicks, and the next touch makes the shovel movable
    // again.
    shovelAni->setCompleteListener([this, shovelNode](eng::skel::PlayEntry* entry) {
        if (!entry) return;
        shovelNode->setClickAble(true);
        const std::string name = shovelNode->getAnimationName(entry->trackIndex());
        if (name == "aniScoop") shovelNode->setMoveAble(true);
        if (name == "aniDump") bucketMoveOut();
    });
}

bool P007_Sandpit::onShovelMoving(eng::Node*, YRTouchEvent* event) {
    if (!shovelAni || !shovelAni->getParent()) return false;
    // Where the finger is about to put it, so the last step of a drag counts too.
    const eng::Vec2 grip =
        event ? shovelAni->getParent()->convertToWorldSpace(event->position) : worldOf(shovelAni);
    if (static_cast<int>(shovelAni->getUserTag()) == 0) {
        for (std::vector<YRSprite*>* list : {&shoeSandLeft, &shoeSandRight}) {
            auto near = std::find_if(list->begin(), list->end(), [&](YRSprite* pile) {
                // Compares the grip, not the blade: a pile at (200, 100) is scooped when the grip
                // comes within 50 of (230, 180).
                return grip.distance(worldOf(pile) + kBladeFromPile) < kScoopReach;
            });
            if (near == list->end()) continue;
            shovelAni->setMoveAble(false);
            shovelAni->setUserTag(1);
            bucketMoveIn();
            shovelAni->playAnimation("aniScoop", false, 0);
            Common::sound.play("P007:sand");
            YRSprite* pile = *near;
            // The pile leaves the list before it fades, so it cannot be scooped twice. Its pointer
            // is copied first because the erase invalidates the iterator.
            list->erase(near);
            pile->runAction(eng::FadeOut::create(0.5f));
            // One scoop takes one pile, even when piles of both shoes are in reach.
            break;
        }
    }
    if (bucket && static_cast<int>(shovelAni->getUserTag()) == 1 &&
        shovelAni->getContentRectInWorld().intersectsRect(bucket->getContentRectInWorld())) {
        shovelAni->setMoveAble(false);
        shovelAni->setClickAble(false);
        // Emptied as soon as the dump begins, so further moves over the bucket do not start
        // another one.
        shovelAni->setUserTag(0);
        const eng::Vec2 over(visibleRect.getMinX() + 50, visibleRect.getMinY() + 400);
        YRSkeletonAnimation* shovelNode = shovelAni;
        shovelAni->runAction(eng::Sequence::create({
            eng::DelayTime::create(0.4f),
            eng::MoveTo::create(0.2f, over),
            eng::CallFunc::create([shovelNode] {
                shovelNode->playAnimation("aniDump", false, 0);
                Common::sound.play("P007:bucket");
            }),
            eng::CallFunc::create([this] { checkShoes(); }),
        }));
    }
    return true;
}

void P007_Sandpit::bucketMoveIn() {
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                    eng::CallFunc::create([] { Common::sound.play("General:sfx_02"); })));
    const eng::Vec2 place(visibleRect.getMinX() + 50, visibleRect.getMinY() + 200);
    // Both parts keep their distance from each other: if bucket1 was saved 10 to the right of
    // bucket, it also stops 10 to the right of it here.
    for (YRSprite* part : {bucket, bucket1})
        if (part) part->runActionMoveTo(0.3f, place + (part->getSavedPosition() - bucket->getSavedPosition()), 0.3f);
}

// Her right foot is on the left as she faces us.
void P007_Sandpit::checkShoes() {
    // Visibility doubles as the "not yet put on" mark, so later dumps do not replay the animation
    // for this shoe.
    if (shoesL && shoesL->isVisible() && shoeSandLeft.empty()) {
        if (footAni) footAni->playAnimation("aniShoesR", false, 0);
        shoesL->setVisible(false);
        Common::sound.play("General:finish01");
    }
    if (shoesR && shoesR->isVisible() && shoeSandRight.empty()) {
        // Its own track, so the shoe already on the other foot stays on.
        if (footAni) footAni->playAnimation("aniShoesL", false, 1);
        shoesR->setVisible(false);
        Common::sound.play("General:finish01");
    }
}

// Called when a dump animation ends. The bucket leaves after each dump, while the rest of the
// method runs once, when both shoes are empty.
void P007_Sandpit::bucketMoveOut() {
    for (YRSprite* part : {bucket, bucket1})
        if (part) part->runAction(eng::MoveTo::create(0.3f, part->getSavedPosition()));
    // The "done" mark on the scene's shovel keeps the task from being counted twice.
    if (!shoeSandLeft.empty() || !shoeSandRight.empty() || !shovel || shovel->getUserString() == "done") return;
    if (shoesDialog) shoesDialog->close(-1);
    // These are the shoes in the main scene, not the ones in the dialog.
    for (const char* name : {"shoes", "shoes_1"})
        if (eng::Node* shoe = sceneJson->getSubNode(name)) shoe->setVisible(true);
    shovel->setUserString("done");
    shovel->setVisible(true);
    addFinishedTask(shovel->getParent());
}
