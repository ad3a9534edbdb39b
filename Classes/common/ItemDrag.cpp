/*
 * Gives draggable items their shared movements: pick up, fly back, touch a target, fly to a
 * skeleton's bone. makeDraggable comes first, because lift and flyHome work from the position and
 * z-order it saves. Items that are null or do not convert to YRBase are ignored.
 */
#include "Classes/common/ItemDrag.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRActions.h"
#include "framework/nodes/YRBase.h"

namespace ItemDrag {

void makeDraggable(eng::Node* item) {
    YRBase* base = item ? YRBase::convertToYRBase(item) : nullptr;
    if (!base) return;
    base->saveCurrentPosition();
    base->saveCurrentZOrder();
    base->noClickMoveEffect();
}

void lift(eng::Node* item, eng::Vec2 nudge, float seconds, int tag) {
    YRBase* base = item ? YRBase::convertToYRBase(item) : nullptr;
    if (!base) return;
    item->setLocalZOrder(kZOrderLifted);
    item->stopActionByTag(tag);
    // Aims from the saved position, not the current one, so repeated lifts do not add up their
    // nudges. The previous move with this tag is stopped first, or two moves would pull at once.
    eng::Action* move = eng::MoveTo::create(seconds, base->getSavedPosition() + nudge);
    move->setTag(tag);
    item->runAction(move);
}

void flyHome(eng::Node* item, float seconds) {
    YRBase* base = item ? YRBase::convertToYRBase(item) : nullptr;
    // The delay equals the flight time, so the item keeps its lifted z-order until it is home.
    if (!base) return;
    // Disabled first: grabbed in flight, it would land under the finger's drag.
    item->runAction(eng::Sequence::create({
        YRActionSetEnabled::create(false, true),
        eng::CallFunc::create([base, seconds] { base->restoreSavedPosition(seconds); }),
        eng::DelayTime::create(seconds),
        eng::CallFunc::create([base] { base->restoreSavedZOrder(); }),
        YRActionSetEnabled::create(true, true),
    }));
}

bool meets(eng::Node* item, eng::Node* target) {
    YRBase* a = item ? YRBase::convertToYRBase(item) : nullptr;
    YRBase* b = target ? YRBase::convertToYRBase(target) : nullptr;
    // False when either node does not convert; world rectangles make items under different parents
    // comparable.
    return a && b && a->getContentRectInWorld().intersectsRect(b->getContentRectInWorld());
}

void flyToBone(eng::Node* item, YRSkeletonAnimation* skeleton, const std::string& bone, float seconds,
               std::function<void()> arrived) {
    // Returning here means `arrived` is never called, so nothing essential may depend on it alone.
    if (!item || !skeleton || !item->getParent()) return;
    // MoveTo works in the parent's space, hence the conversion. The bone is read once, so a bone
    // that moves during the flight is not followed.
    const eng::Vec2 place = item->getParent()->convertToNodeSpace(skeleton->getBoneWorldPosition(bone));
    item->runAction(eng::Sequence::create(eng::MoveTo::create(seconds, place), eng::CallFunc::create(std::move(arrived))));
}

}  // namespace ItemDrag
