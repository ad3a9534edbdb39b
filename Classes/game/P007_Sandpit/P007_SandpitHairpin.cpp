// The hairpin: the chip puzzle that mends it, and putting it back in her hair.
#include <string>

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/game/P007_Sandpit/P007_Sandpit.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRActions.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"

namespace {

// World distance at which a dragged chip snaps into place. The test is strict, so 29 snaps and
// exactly 30 does not.
constexpr float kSnapDistance = 30.0f;

// Both numbers count from 1: set 2, chip 3 gives "game/p007/chip/chip2/chip3_2.png". The "_2"
// ending matters, because the puzzle matches a chip to its place by comparing whole file names.
std::string chipPicture(int set, int chip) {
    return "game/p007/chip/chip" + std::to_string(set) + "/chip" + std::to_string(chip) + "_2.png";
}

// A node's position is in its parent's space, so the parent does the conversion. A null or
// parentless node gives (0, 0).
eng::Vec2 worldOf(eng::Node* node) {
    return node && node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : eng::Vec2();
}

// Keeps the child order and skips children that are not sprites. A null layer gives an empty list,
// so callers can pass the result of a failed lookup.
std::vector<YRSprite*> spritesIn(eng::Node* layer) {
    std::vector<YRSprite*> sprites;
    if (layer)
        for (eng::Node* child : layer->getChildren())
            if (auto* sprite = dynamic_cast<YRSprite*>(child)) sprites.push_back(sprite);
    return sprites;
}

}  // namespace

// Draws without replacement, so one candidate never lands on two holders. The user string is the
// result the caller reads: "debris" marks a holder in play, an empty string a spare one.
void P007_Sandpit::dealPieces(const std::vector<YRSprite*>& holders, std::vector<eng::RefPtr<YRSprite>>& candidates) {
    for (YRSprite* holder : holders) {
        // More holders than pieces: the spare ones stay out of the game.
        if (candidates.empty()) {
            holder->setVisible(false);
            holder->setUserString("");
            continue;
        }
        // The draw is used directly as an index. The empty check above keeps the argument at 1 or
        // more.
        const int drawn = YRUtils::randomInt(static_cast<int>(candidates.size()));
        holder->loadSpriteTexture(candidates[drawn]->getSpriteFileName().c_str(), false, true);
        holder->setUserString("debris");
        candidates.erase(candidates.begin() + drawn);
    }
}

void P007_Sandpit::initDebrisDialog(YRLayerJson1x* content) {
    for (int set = 1; set <= kChipSets; ++set) {
        chipSets[set - 1].clear();
        for (int chip = 1; chip <= kChipsPerSet; ++chip) {
            // These sprites serve as carriers of a file name, which dealPieces copies onto the
            // visible holders.
            eng::RefPtr<YRSprite> sprite(YRSprite::spriteWithoutLoad(chipPicture(set, chip).c_str()));
            if (sprite) chipSets[set - 1].push_back(sprite);
        }
    }
    // The draw counts from 0 and the sets from 1, so a draw of 0 makes hairpin 1. The same number
    // picks the layer name here and the repaired picture in checkDebrisOk.
    hairpinKind = YRUtils::randomInt(kChipSets) + 1;
    if (hairpin) hairpin->setUserTag(static_cast<float>(hairpinKind));
    eng::Node* layer = content->getSubNode("chip" + std::to_string(hairpinKind) + "_layer");
    if (!layer) {
        eng::logError("P007_Sandpit", "the puzzle has no layer for hairpin %d", hairpinKind);
        return;
    }
    layer->setVisible(true);

    // The pool holds the wrong chips. With all pictures present it starts at 12 (two sets of 6),
    // the candidates start with the 6 right ones, and 4 wrong ones are drawn to reach 10.
    chipPool.clear();
    for (int set = 1; set <= kChipSets; ++set)
        if (set != hairpinKind) chipPool.insert(chipPool.end(), chipSets[set - 1].begin(), chipSets[set - 1].end());
    // This is a copy. dealPieces erases from the list it is given, and chipSets must stay whole.
    chipCandidates = chipSets[hairpinKind - 1];
    while (static_cast<int>(chipCandidates.size()) < kPuzzlePieces && !chipPool.empty()) {
        const int drawn = YRUtils::randomInt(static_cast<int>(chipPool.size()));
        chipCandidates.push_back(chipPool[drawn]);
        chipPool.erase(chipPool.begin() + drawn);
    }

    puzzleTargets = spritesIn(layer->getChildByName("ori_layer"));
    std::vector<YRSprite*> holders = spritesIn(layer->getChildByName("tool_layer"));
    // A right chip is sure to be dealt only if there are at least as many holders as candidates;
    // with fewer, the random draw can leave one out and its place could not be filled.
    dealPieces(holders, chipCandidates);
    puzzlePieces.clear();
    for (YRSprite* piece : holders) {
        if (piece->getUserString() != "debris") continue;
        addListenDebrisTouch(piece);
        puzzlePieces.push_back(piece);
    }
}

// The position and z-order must be saved before the first drag, because restoreDebrisStatus sends
// a misplaced piece back to them.
void P007_Sandpit::addListenDebrisTouch(YRSprite* piece) {
    piece->saveCurrentPosition();
    piece->saveCurrentZOrder();
    piece->saveCurrentScale();
    piece->noClickMoveEffect();
    piece->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onDebrisTouchAble(node, event); });
    piece->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onDebrisTouchWillMoveTo(node, event); });
    piece->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* event) { onDebrisToucheEnd(node, event); });
}

bool P007_Sandpit::onDebrisTouchAble(eng::Node* node, YRTouchEvent*) {
    auto* piece = dynamic_cast<YRSprite*>(node);
    if (!piece) return false;
    hideArrowTip();
    piece->setLocalZOrder(1000);
    // A piece that was sent back shows its "_1" picture. Without this swap to "_2" its file name
    // could not match a target that uses the "_2" name.
    piece->loadSpriteTexture(YRUtils::replace(piece->getSpriteFileName(), "_1.png", "_2.png").c_str(), false, true);
    Common::sound.play("General:sfx_03");
    return true;
}

// Runs for each step of a drag. True lets the piece follow the finger; false ends the matter,
// either because the piece is already placed or because it has just snapped.
bool P007_Sandpit::onDebrisTouchWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* piece = dynamic_cast<YRSprite*>(node);
    if (!piece || piece->getUserString() != "debris") return false;
    // Where the finger is about to put it, so the last step of a drag counts too.
    const eng::Vec2 at = event ? piece->getParent()->convertToWorldSpace(event->position) : worldOf(piece);
    for (auto it = puzzleTargets.begin(); it != puzzleTargets.end(); ++it) {
        YRSprite* target = *it;
        // Being near is not enough: the pictures must be the same too, so a wrong chip can be
        // dragged across a place without sticking.
        if (worldOf(target).distance(at) >= kSnapDistance || target->getSpriteFileName() != piece->getSpriteFileName())
            continue;
        piece->setMoveAble(false);
        // Changed before the touch is ended below, so that onDebrisToucheEnd sees a placed piece
        // and does not send it back.
        piece->setUserString("debrisOk");
        // The place is taken at once, so no second piece can claim it during the 0.2 s slide. The
        // erase invalidates the iterator, which is why the loop is left by returning and the code
        // below uses the target pointer.
        puzzleTargets.erase(it);
        Common::sound.play("General:correct");
        const float scale = target->getScaleX();
        piece->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(0.2f, piece->getParent()->convertToNodeSpace(worldOf(target))),
                               eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([piece, scale] {
                                                         // The piece takes the target's size halfway through
                                                         // the slide.
                                                         piece->setScale(scale);
                                                     }))),
            eng::CallFunc::create([this] { checkDebrisOk(); })));
        if (event && event->touch) piece->endThisTouch(event->touch);  // it is in place: the finger lets go
        return false;
    }
    return true;
}

void P007_Sandpit::onDebrisToucheEnd(eng::Node* node, YRTouchEvent*) {
    auto* piece = dynamic_cast<YRSprite*>(node);
    if (!piece || piece->getUserString() != "debris") return;
    // restoreDebrisStatus only starts the move, so the delay has to equal its 0.2 s. Otherwise the
    // piece would be enabled again while still on its way.
    piece->runAction(eng::Sequence::create(
        YRActionSetEnabled::create(false, true), eng::CallFunc::create([this, piece] { restoreDebrisStatus(piece, 0.2f); }),
        eng::DelayTime::create(0.2f), YRActionSetEnabled::create(true, true)));
}

void P007_Sandpit::restoreDebrisStatus(eng::Node* node, float duration) {
    auto* piece = dynamic_cast<YRSprite*>(node);
    if (!piece) return;
    piece->runAction(eng::MoveTo::create(duration, piece->getSavedPosition()));
    piece->restoreSavedZOrder();
    piece->loadSpriteTexture(YRUtils::replace(piece->getSpriteFileName(), "_2.png", "_1.png").c_str(), false, true);
}

// Called after each piece has landed. Places are removed when a snap begins, so two quick snaps
// can both arrive here with the list empty; hairpinRepaired lets the first one through alone.
void P007_Sandpit::checkDebrisOk() {
    if (!puzzleTargets.empty() || hairpinRepaired) return;
    if (puzzleDialog) puzzleDialog->close(-1);
    Common::sound.play("General:finish01");
    if (hairpin) hairpin->loadSpriteTexture(("game/p007/hairpin" + std::to_string(hairpinKind) + "_1.png").c_str(), false, true);
    GameManager::getInstance()->setGirlHairpin(hairpinKind);
    if (guideFinger && hairpin && sister) {
        showFingerTip(guideFinger, worldOf(hairpin), sister->getBoneWorldPosition("hairpin"), 300);
        guideFinger->setUserTag(kGuideToHairpin);
    }
    // This flag unlocks onDebrisWillMoveTo, which refuses to move the hairpin until the puzzle is
    // done.
    hairpinRepaired = true;
}

// Handles the mended hairpin itself, not a puzzle piece. It may be dragged until its rectangle
// covers the "hairpin" bone, and then it is fixed to her hair.
bool P007_Sandpit::onDebrisWillMoveTo(eng::Node*, YRTouchEvent* event) {
    if (!hairpinRepaired || !hairpin || !sister) return false;
    // Its rectangle where the finger is about to put it.
    eng::Rect box = hairpin->getBoundingBox();
    // Shifts the box by the step about to be made: from (100, 50) to (110, 45) moves its origin by
    // (10, -5).
    if (event) box.origin = box.origin + (event->position - hairpin->getPosition());
    // The bounding box is in the parent's space, so the bone has to be brought there before the
    // two are compared.
    const eng::Vec2 bone = hairpin->getParent()->convertToNodeSpace(sister->getBoneWorldPosition("hairpin"));
    if (!box.containsPoint(bone)) return true;
    if (guideFinger) {
        guideFinger->setUserTag(kGuideDone);
        guideFinger->stopActionByTag(kTagTip);
        guideFinger->setVisible(false);
    }
    hairpin->setMoveAble(false);
    if (event && event->touch) hairpin->endThisTouch(event->touch);
    // Taken before the hairpin is bound to the bone, because the star belongs on the place it was
    // dragged from.
    eng::Node* starOn = hairpin->getParent();
    // The count goes up before the finish check, so this task is included when it is the last of
    // the four.
    hairpin->runAction(eng::Sequence::create({
        eng::CallFunc::create([this] {
            sister->bindNodeToBone(hairpin, "hairpin", eng::Vec2(0, 0));
            sister->playAnimation("aniHappy", false, 0);
            Common::sound.play("Game:sister_happy");
        }),
        eng::CallFunc::create([this, starOn] {
            if (starOn) addStarOnFinishedTool(starOn);
            ++s_finishedTasks;
        }),
        eng::DelayTime::create(0.3f),
        eng::CallFunc::create([this] {
            if (isGameFinish()) gameFinished();
        }),
    }));
    return false;
}
