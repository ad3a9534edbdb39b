// The four dialogs of the dog care game: catching the insects the lens
// found, mixing the medicine, gluing the necklet, sticking the plasters.
#include <algorithm>

#include "Classes/common/AppDelegate.h"
#include "Classes/common/Common.h"
#include "Classes/game/P005_Dog/P005_Dog.h"
#include "Classes/game/P005_Dog/StayOpenModalDialog.h"
#include "engine/actions/Actions.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRPen.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"

namespace {
// User tag of an insect that is being taken away. It goes through setUserTag, whereas kTagUsed
// below is a plain node tag set with setTag, so the two can't clash.
constexpr int kTagRemoving = 1000;
constexpr int kTagUsed = 1;
// Must match kJumpSeconds: a round of jumps gets 600 ms per insect. With five insects the last hop
// starts at 2.4 s and ends at 3.0 s, just when 5 * 600 ms have passed and a new round may begin.
constexpr int64_t kJumpMsPerInsect = 600;
constexpr float kJumpSeconds = 0.6f;
constexpr float kJumpHeight = 20.0f;
// Indexed by dialogTypeP005, whose dialogs run from 1 to 4; slot 0 is only padding. kNames in
// showDialog has the same order, so change both together.
const char* const kDialogFiles[] = {nullptr, "game/json/P005_LensDailog.json", "game/json/P005_MedicinePop.json",
                                    "game/json/P005_FixDialog.json", "game/json/P005_Woundplast.json"};

// Turns the name given in initLensDialog into the zero-based number used by hidingPlaces: "bug3"
// gives '3' - '1' = 2. Only the last character is read, so the numbers must stay single digits.
int insectId(eng::Node* insect) {
    const std::string& name = insect->getName();
    return name.empty() ? 0 : name.back() - '1';
}
}  // namespace

// Gives null both for a type outside 1 to 4 and for a dialog that has not been built yet, so
// callers have to test the result.
QVModalDialog* P005_Dog::getDialog(dialogTypeP005 type) const {
    return type >= 1 && type <= 4 ? dialogs[type].get() : nullptr;
}
YRLayerJson1x* P005_Dog::getDialogLayout(dialogTypeP005 type) const {
    return type >= 1 && type <= 4 ? dialogLayouts[type].get() : nullptr;
}

// Centres the layout on the screen. The anchor only counts for the position once ignoring it is
// switched off, so those two settings belong together.
void P005_Dog::initDialogLayer(YRLayerJson1x* layout) {
    layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setScale(TO_SCALE_HEIGHT);
    layout->setPosition(winSize.width / 2, winSize.height / 2);
}

// Builds a dialog on first use and keeps it in dialogs[type]. While it is held there, a later call
// only shows it again and the init methods don't rerun, so a half-finished recipe or glue job is
// still there.
void P005_Dog::showDialog(dialogTypeP005 type) {
    if (type < 1 || type > 4) return;
    if (!dialogs[type]) {
        YRLayerJson1x* layout = YRLayerJson1x::create(kDialogFiles[type]);
        if (!layout) return;  // logged by the reader
        initDialogLayer(layout);
        // No close button on the insect hunt: the dialog ends with the last insect.
        QVModalDialog* dialog =
            type == kDialogLens ? StayOpenModalDialog::create(layout) : QVModalDialog::create(layout, false);
        // Nothing has been stored up to here, so after a failed build the next call tries again
        // from the start.
        if (!dialog) return;
        static const char* const kNames[] = {"", "lensDialog", "medicineDialog", "fixDialog", "plasterDialog"};
        dialog->setName(kNames[type]);
        dialogs[type] = dialog;
        dialogLayouts[type] = layout;
        // The lens dialog gets no close handler, and the plaster dialog wires its own in
        // initBandDialog because closing it must also tidy up the wound copy.
        if (type == kDialogMedicine || type == kDialogNecklet) {
            if (YRBase* close = layout->getSubBase("close")) {
                close->nodeInstance()->setTag(QVModalDialog::kTagCloseButton);  // the back key presses it
                if (type == kDialogMedicine)
                    close->setOnClick([this](eng::Node*, YRTouchEvent*) { closeDialog(kDialogMedicine); });
                else
                    close->setOnClick([this](eng::Node*, YRTouchEvent*) { closeFixDialog(); });
            }
        }
        addChild(dialog, kZOrderHolder + 1);
        if (type == kDialogLens) initLensDialog(layout);
        if (type == kDialogMedicine) initBottleDialog(layout);
        if (type == kDialogNecklet) initFixDialog(layout);
        if (type == kDialogPlaster) initBandDialog(layout);
    }
    dialogs[type]->show(QVModalDialogAnimationZoom);
    Common::sound.play("Common:popup");
}

// Plays the close sound even when no dialog of this type exists. The dialog itself stays in
// dialogs[type] for the next showDialog.
void P005_Dog::closeDialog(dialogTypeP005 type) {
    Common::sound.play("Common:close");
    if (QVModalDialog* dialog = getDialog(type)) dialog->close(-1);
}

// ---- the lens dialog ----

void P005_Dog::initLensDialog(YRLayerJson1x* layout) {
    // The hiding places are the positions the layout gives to the bug nodes. They have to be read
    // before the loop below moves the insects, because the insects are the first kInsects of these
    // same nodes.
    std::vector<eng::Vec2> places;
    for (int n = 1; n <= kHidingPlaces; ++n)
        if (eng::Node* place = layout->getSubNode("bug" + std::to_string(n))) places.push_back(place->getPosition());
    hidingPlaces.reset(places);
    insects.clear();
    for (int n = 1; n <= kInsects; ++n) {
        YRSprite* insect = layout->getSubSprite("bug" + std::to_string(n));
        if (!insect) continue;
        insect->setName("bug" + std::to_string(n));
        insect->setUserTag(0);
        insect->noClickMoveEffect();
        insect->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onInsectClick(node, event); });
        // The insect is known to hidingPlaces by n - 1, the same number insectId later gets from
        // its name. A negative result means no place was given, and the insect stays where the
        // layout put it.
        const int place = hidingPlaces.moveInsect(n - 1, &YRUtils::randomInt);
        if (place >= 0) insect->setPosition(hidingPlaces.place(place));
        insects.push_back(insect);
    }
    // Starting the clock here makes the first round of jumps wait its full time after the dialog
    // is set up.
    lastJumpMs = YRUtils::millisecond();
    insectHunt = true;
}

// Starts one round of jumps when the last round has had time to end. The wait shrinks as insects
// are caught: three left means 1800 ms. With none left the loop has nothing to do.
void P005_Dog::insectsJump() {
    const int64_t now = YRUtils::millisecond();
    if (now - lastJumpMs < static_cast<int64_t>(insects.size()) * kJumpMsPerInsect) return;
    lastJumpMs = now;
    for (size_t i = 0; i < insects.size(); ++i) {
        YRSprite* insect = insects[i];
        // A caught insect is still in the list until its fade is over, and a new jump would drag
        // it away during that time.
        if (insect->getUserTag() == kTagRemoving) continue;
        // The number comes from the name and not from i, because the positions in the vector shift
        // as soon as an insect is erased.
        const int place = hidingPlaces.moveInsect(insectId(insect), &YRUtils::randomInt);
        if (place < 0) continue;
        // The waiting sequence and the hop it starts both carry kTagJump, so a jump left over from
        // the last round can be stopped by this one tag.
        insect->stopActionByTag(kTagJump);
        // The hop may start seconds later, so the callback holds the insect weakly and gives up if
        // it is gone by then.
        eng::WeakRef<YRSprite> weak(insect);
        const eng::Vec2 to = hidingPlaces.place(place);
        // The hop starts from wherever the insect is when its turn comes.
        eng::Action* jump = eng::Sequence::create(eng::DelayTime::create(i * kJumpSeconds), eng::CallFunc::create([weak, to] {
            YRSprite* self = weak.get();
            if (!self) return;
            const eng::Vec2 from = self->getPosition();
            eng::BezierConfig arc;
            // Control points at one and two thirds of the way keep the pace along the line even.
            // At the middle of a cubic curve they weigh 3/4 together, so lifting them by 20 * 4/3,
            // about 26.7, makes the insect rise exactly kJumpHeight = 20.
            arc.controlPoint1 = from + (to - from) * (1.0f / 3) + eng::Vec2(0, kJumpHeight * 4 / 3);
            arc.controlPoint2 = from + (to - from) * (2.0f / 3) + eng::Vec2(0, kJumpHeight * 4 / 3);
            arc.endPosition = to;
            eng::Action* hop = eng::BezierTo::create(kJumpSeconds, arc);
            hop->setTag(kTagJump);
            self->runAction(hop);
            if (auto* body = dynamic_cast<YRSkeletonAnimation*>(self->getChildByTag(kTagInsectSkeleton))) {
                // The jump animation plays once, and the looping one is queued behind it on the
                // same track, so the insect goes back to its loop without another callback.
                body->playAnimation("aniWorm02", false, 0);
                body->addAnimation("aniWorm01", true, 0, 0);
            }
        }));
        jump->setTag(kTagJump);
        insect->runAction(jump);
    }
}

// Whether a tap counts depends on how long the touch lasted, which DogCareRules decides from
// elapsedMs. A tap without an event is ignored.
void P005_Dog::onInsectClick(eng::Node* node, YRTouchEvent* event) {
    auto* insect = dynamic_cast<YRSprite*>(node);
    if (!insect || !event || !DogCareRules::tapCatches(event->elapsedMs)) return;
    for (YRSprite* other : insects)
        if (other->getUserTag() == kTagRemoving) return;  // one at a time
    Common::sound.play("P005:bug");
    removeInsect(insect);
}

// Takes a caught insect out in about 0.6 s: 0.2 s of fading, 0.4 s of waiting, then the list is
// updated. The scene's update is off for that time, and the callback switches it on again whether
// or not insects remain.
void P005_Dog::removeInsect(YRSprite* insect) {
    insect->setUserTag(kTagRemoving);
    // Also cancels a jump still waiting for its turn, so the insect vanishes at the spot where it
    // was caught.
    insect->stopAllActions();
    auto* body = dynamic_cast<YRSkeletonAnimation*>(insect->getChildByTag(kTagInsectSkeleton));
    if (body) {
        body->stopAllAnimation();
        // The animated body is a child with its own look. It is hidden so that only the flat
        // picture loaded below is seen fading.
        body->setVisible(false);
    }
    insect->noClickMoveEffect();
    unscheduleUpdate();
    insect->setOpacity(255);
    insect->setClickAble(false);
    insect->loadSpriteTexture("game/p005/bug/bug_1.png", false, true);
    insect->runAction(eng::Sequence::create({
        eng::FadeOut::create(0.2f), eng::DelayTime::create(0.4f), eng::CallFunc::create([this, insect] {
            insect->setVisible(false);
            // Must come before the empty test. It also lifts the one-at-a-time block in
            // onInsectClick, since the tag kTagRemoving stays on the insect but that loop no
            // longer meets it.
            insects.erase(std::remove(insects.begin(), insects.end(), insect), insects.end());
            if (insects.empty()) {
                closeDialog(kDialogLens);
                insectHunt = false;
                // After the last insect the lens goes back to its saved place, visible and movable
                // again, and its task is reported as done.
                if (lens) {
                    lens->setVisible(true);
                    lens->setLocalZOrder(10);
                    lens->setEnabled(true, true);
                    lens->setMoveAble(true);
                    lens->restoreSavedPosition(0);
                    lens->setUserTag(2);
                    addTaskDone(lens->getParent());
                }
            }
            scheduleUpdate();
        })}));
}

// ---- the medicine dialog ----

void P005_Dog::initBottleDialog(YRLayerJson1x* layout) {
    // Prepares the mixing: the bottle and the stream each report their finished animations, six
    // ingredients become draggable, and three of them are drawn as the recipe. A drop on the
    // bottle is handled in onIngredientWillMoveTo.
    medicineLayout = layout;
    if (YRSkeletonAnimation* bottleSkeleton = layout->getSubSkeleton("bottleAni")) {
        bottleAnimation = bottleSkeleton;
        bottleSkeleton->stopAllAnimation();
        bottleSkeleton->setCompleteListener([this](eng::skel::PlayEntry* entry) {
            // The mixing steps are played on track 1, so endings on other tracks must not push the
            // chain in onBottleAniCompleted forward.
            if (entry && entry->trackIndex() == 1 && entry->animation()) onBottleAniCompleted(entry->animation()->name);
        });
    }
    if (YRSkeletonAnimation* stream = layout->getSubSkeleton("mediAni")) {
        medicineAnimation = stream;
        // An emptied ingredient is placed at this saved position and flies home from there.
        stream->saveCurrentPosition();
        stream->setVisible(true);
        stream->setSkin("");
        stream->setCompleteListener([this](eng::skel::PlayEntry*) { onMedicineAniCompleted(); });
    }
    for (int n = 1; n <= 6; ++n) {
        YRSprite* ingredient = layout->getSubSprite("medi" + std::to_string(n));
        if (!ingredient) continue;
        // The number ties the ingredient to the recipe and also picks the stream's skin and the
        // bottle's animation, so it must match the n in the node name.
        ingredient->setUserTag(static_cast<float>(n));
        ingredient->setUserString("spoon");
        ingredient->noClickMoveEffect();
        // Not saveCurrentProperties: that would also save the "disabled" of the hidden dialog.
        ingredient->saveCurrentPosition();
        ingredient->saveCurrentScale();
        ingredient->saveCurrentZOrder();
        ingredient->saveCurrentRotation();
        ingredient->setOnTouchAble([](eng::Node* node, YRTouchEvent*) {
            auto* base = YRBase::convertToYRBase(node);
            // Saved before the node is raised to 1000, so that letting go can bring back the order
            // it had before this touch.
            base->saveCurrentZOrder();
            node->setLocalZOrder(1000);
            if (node->getParent()) node->getParent()->setLocalZOrder(1000);
            base->setMoveAble(true);
            base->setClickAble(true);
            Common::sound.play("General:sfx_03");
            return true;
        });
        ingredient->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onIngredientWillMoveTo(node, event); });
        ingredient->setOnMoveEnded([](eng::Node* node, YRTouchEvent*) {
            auto* base = YRBase::convertToYRBase(node);
            // A poured ingredient is sent home by onMedicineAniCompleted instead, once the stream
            // has finished.
            if (!base || node->getTag() == kTagUsed) return;
            // Disabled during the 0.2 s flight home. A new touch in that time would save the
            // raised order 1000 as the one to restore.
            base->setEnabled(false, false);
            base->restoreSavedPosition(0.2f);
            eng::WeakRef<eng::Node> weak(node);
            node->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create([weak] {
                eng::Node* self = weak.get();
                auto* home = YRBase::convertToYRBase(self);
                if (!home) return;
                home->restoreSavedZOrder();
                if (self->getParent()) self->getParent()->setLocalZOrder(0);
                home->setEnabled(true, false);
            })));
        });
    }
    chooseRecipe(layout);
    bottleTarget = layout->getSubSprite("bottlespoon1");
}

// Draws three different numbers and skips repeats: 4, 4, 2, 6 gives the recipe 4, 2, 6, shown in
// peifang1 to peifang3. recipeNumbers keeps the draw, while recipe loses an entry with each pour.
void P005_Dog::chooseRecipe(YRLayerJson1x* layout) {
    recipe.clear();
    recipeNumbers.clear();
    while (recipeNumbers.size() < 3) {
        const int number = YRUtils::randomInt(6) + 1;
        if (std::find(recipeNumbers.begin(), recipeNumbers.end(), number) != recipeNumbers.end()) continue;
        recipeNumbers.push_back(number);
        YRSprite* ingredient = layout->getSubSprite("medi" + std::to_string(number));
        if (ingredient) recipe.push_back(ingredient);
        if (YRSprite* shown = layout->getSubSprite("peifang" + std::to_string(recipeNumbers.size())))
            shown->loadSpriteTexture(("game/p005/medicine/medi" + std::to_string(number) + ".png").c_str(), false, true);
    }
}

// Runs while an ingredient is dragged. True lets the drag go on; false means the ingredient has
// just been poured and its touch is over.
bool P005_Dog::onIngredientWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* ingredient = dynamic_cast<YRSprite*>(node);
    if (!ingredient || !bottleTarget || node->getTag() == kTagUsed || pouring) return true;
    // The rectangles are compared in world coordinates, because the ingredient and the bottle need
    // not share a parent.
    if (!ingredient->getContentRectInWorld().intersectsRect(bottleTarget->getContentRectInWorld())) return true;
    // Any ingredient still in the recipe matches, so the three may be poured in any order.
    auto inRecipe = std::find_if(recipe.begin(), recipe.end(),
                                 [&](YRSprite* r) { return r->getUserTag() == ingredient->getUserTag(); });
    if (inRecipe == recipe.end()) return true;  // not in the recipe: dragged on, goes home when let go
    if (node->getParent()) node->getParent()->setLocalZOrder(0);
    // Set before the touch is ended below, so that the move-ended handler leaves this node alone.
    // It also keeps the ingredient from being poured twice.
    node->setTag(kTagUsed);
    pouring = true;
    pouredIngredient = ingredient;
    // Erased before the bottle animation is chosen, because the choice goes by how many are left:
    // 2 after the first pour, 1 after the second, 0 after the third.
    recipe.erase(inRecipe);
    ingredient->setVisible(false);
    ingredient->setMoveAble(false);
    if (event->touch) ingredient->endThisTouch(event->touch);
    const int number = static_cast<int>(ingredient->getUserTag());
    if (YRSkeletonAnimation* stream = medicineAnimation.get()) {
        ingredient->setPosition(stream->getSavedPosition());
        stream->setSkin("medicament" + std::to_string(number));
        stream->setVisible(true);
        stream->playAnimation("aniMedic", false, 0);
    }
    // The dialog can't be closed in the middle of a pour. onMedicineAniCompleted gives the button
    // back if the recipe still needs something.
    if (YRBase* close = medicineLayout ? medicineLayout->getSubBase("close") : nullptr) close->setEnabled(false, false);
    Common::sound.play("P005:pour");
    Common::sound.play("P005:glass");
    if (YRSkeletonAnimation* bottleSkeleton = bottleAnimation.get()) {
        // If 4 is poured first the bottle plays "aniMedic4", and if it is second "aniMedic7-4".
        // The third pour plays "aniMedicall" after half a second, whatever its number. Track 1 is
        // needed for the listener to hear them.
        if (recipe.size() == 2) bottleSkeleton->playAnimation("aniMedic" + std::to_string(number), false, 1);
        else if (recipe.size() == 1) bottleSkeleton->playAnimation("aniMedic7-" + std::to_string(number), false, 1);
        else {
            eng::WeakRef<YRSkeletonAnimation> weak(bottleSkeleton);
            bottleSkeleton->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([weak] {
                if (YRSkeletonAnimation* b = weak.get()) b->playAnimation("aniMedicall", false, 1);
            })));
        }
    }
    return false;
}

// Ends a pour: the next ingredient is accepted again, the stream disappears and the used
// ingredient flies back to its place.
void P005_Dog::onMedicineAniCompleted() {
    pouring = false;
    if (YRSkeletonAnimation* stream = medicineAnimation.get()) stream->setVisible(false);
    YRSprite* ingredient = pouredIngredient;
    pouredIngredient = nullptr;
    if (ingredient) {
        ingredient->setVisible(true);
        ingredient->loadSpriteTextureAddSuffix("_", "2", false);
        ingredient->runActionMoveTo(0.2f, ingredient->getSavedPosition(), 0);
    }
    // After the last ingredient the close button stays disabled, because the bottle's animations
    // now run on and close the dialog themselves.
    const bool more = !recipe.empty();
    eng::WeakRef<YRLayerJson1x> layout(medicineLayout);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create([layout, more] {
        YRLayerJson1x* l = layout.get();
        if (YRBase* close = l && more ? l->getSubBase("close") : nullptr) close->setEnabled(true, false);
    })));
}

// Runs the ending as a chain in which each finished animation starts the next: "aniMedicall",
// "aniClose", "aniPour", then the dialog closes. The animations of the first two pours match no
// branch, so the bottle waits for more.
void P005_Dog::onBottleAniCompleted(const std::string& name) {
    YRSkeletonAnimation* bottleSkeleton = bottleAnimation.get();
    if (!bottleSkeleton) return;
    if (name == "aniMedicall") {
        bottleSkeleton->playAnimation("aniClose", false, 1);
        Common::sound.play("General:shake");
    } else if (name == "aniClose") {
        bottleSkeleton->playAnimation("aniPour", false, 1);
        Common::sound.play("P005:spoon");
    } else if (name == "aniPour") {
        if (bottle) bottle->setVisible(false);
        if (spoon) spoon->setVisible(true);
        closeDialog(kDialogMedicine);
    }
}

// ---- the necklet repair dialog ----

void P005_Dog::initFixDialog(YRLayerJson1x* layout) {
    // Builds the necklet from the pictures of the chosen variant: with digit 2 the left piece is
    // neckletb2_1.png. The work then has two stages, painting glue with the tool and, after
    // afterfill, pushing the halves together.
    const std::string base = std::string("game/p005/neckletb/neckletb") + DogCareRules::neckletDigit(neckletPath);
    const char* const parts[][2] = {{"left", "_1.png"}, {"right", "_2.png"}, {"midl", "_3.png"}, {"midr", "_4.png"}, {"leftF", "_5.png"}};
    for (const auto& part : parts)
        if (YRSprite* piece = layout->getSubSprite(part[0])) piece->loadSpriteTexture((base + part[1]).c_str(), false, true);
    leftHalf = layout->getSubLayer("leftlayer");
    rightHalf = layout->getSubLayer("rightlayer");
    // The flap is not moved with the half by itself, so it follows at the distance it has in the
    // layout.
    if (YRSprite* flap = layout->getSubSprite("leftF"); flap && leftHalf)
        flap->followNode(leftHalf, flap->getPosition() - leftHalf->getPosition(), false, false);
    // Each half stands on its joining end: the anchor counts for its position.
    if (rightHalf) rightHalf->setIgnoreAnchorPointForPosition(false);
    if (leftHalf) leftHalf->setIgnoreAnchorPointForPosition(false);
    initGlueArea(layout, "gluel", 0);
    initGlueArea(layout, "gluer", 1);

    repairTool = layout->getSubSprite("tool");
    if (!repairTool) return;
    // Saved before the tool slides up by 350, so the saved place is the lower one, and afterfill
    // sends the tool back there when the gluing is done.
    repairTool->saveCurrentPosition();
    repairTool->noClickMoveEffect();
    repairTool->runAction(eng::MoveBy::create(1.0f, eng::Vec2(0, 350)));
    repairTool->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) {
        // User tag 2 on glue means both sides are covered, and from then on the tool can't be
        // picked up.
        if (glue && glue->getUserTag() == 2) return false;
        node->stopAllActions();
        node->runAction(eng::MoveTo::create(0.2f, event->position));
        // The touch belongs to the tool, and the canvases don't take touches themselves, so each
        // stroke is passed on to both of them by hand.
        for (YRCanvas* canvas : glueCanvas)
            if (canvas && event->touch) canvas->doTouchBegan(event->touch);
        return true;
    });
    repairTool->setOnMoving([this](eng::Node* node, YRTouchEvent* event) {
        for (YRCanvas* canvas : glueCanvas)
            if (canvas && event->touch) canvas->doTouchMoved(event->touch);
        // The tool's working end lies left of and below its origin. Only the glue sound depends on
        // this point; the painting uses the canvas's own offset.
        const eng::Vec2 tip = worldOf(node) + eng::Vec2(-50, -100);
        YRLayerJson1x* fix = getDialogLayout(kDialogNecklet);
        for (const char* area : {"colL", "colR"})
            if (YRLayer* zone = fix ? fix->getSubLayer(area) : nullptr; zone && zone->getContentRectInWorld().containsPoint(tip))
                Common::sound.play("P005:glue");
        // Checked during the stroke too, so the stage ends as soon as enough is covered and not
        // only when the finger lifts.
        detectImage();
    });
    repairTool->setOnTouchEnded([this](eng::Node*, YRTouchEvent* event) {
        for (YRCanvas* canvas : glueCanvas)
            if (canvas && event->touch) canvas->doTouchEnded(event->touch);
        detectImage();
    });
}

// Lays a canvas of the same size and place over a glue picture and hides the picture. Side 0 is
// left and 1 is right. The picture is stored first, so wherever glueCanvas[side] is set,
// glueSprite[side] is set too.
void P005_Dog::initGlueArea(YRLayerJson1x* layout, const char* name, int side) {
    YRSprite* area = layout->getSubSprite(name);
    if (!area || !area->getParent()) return;
    glueSprite[side] = area;
    area->saveCurrentPosition();
    const eng::Size size = area->getContentSize();
    YRCanvas* canvas = YRCanvas::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!canvas) return;
    canvas->setClickAble(false);
    canvas->setTouchSwallowsTouches(false);
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    canvas->setPosition(area->getPosition());
    canvas->saveCurrentPosition();
    canvas->setTouchDrawOffset(eng::Vec2(-90, -110), false);
    if (YRPen* pen = YRPen::create("game/p005/neckletb/pen.png")) {
        pen->setPenSize(0.6f);
        canvas->setPen(pen);
    }
    // The canvas has to start out fully transparent, since detectImage judges the glue by the
    // pixels in it.
    canvas->clear(0, 0, 0, 0);
    area->getParent()->addChild(canvas, area->getLocalZOrder());
    area->setVisible(false);
    glueCanvas[side] = canvas;
}

// Ends the painting stage once both sides are covered enough. Tag 2 on glue makes this happen only
// once, although the tool calls it on every move.
void P005_Dog::detectImage() {
    if (!glue || glue->getUserTag() == 2) return;
    bool filled[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        if (!glueCanvas[side]) return;
        eng::Image* image = glueCanvas[side]->getCanvasImageNew();
        if (!image) return;
        filled[side] = DogCareRules::glueCovers(image->getData(), image->getWidth(), image->getHeight());
        // The image is handed over with a reference that must be given back here, on every call,
        // or each move of the tool would leave two images in memory.
        image->release();
    }
    if (!filled[0] || !filled[1]) return;
    glue->setUserTag(2);
    // The uneven strokes are swapped for the finished glue pictures.
    for (int side = 0; side < 2; ++side) {
        glueSprite[side]->setPosition(glueSprite[side]->getSavedPosition());
        glueSprite[side]->setVisible(true);
        glueCanvas[side]->setVisible(false);
    }
    afterfill();
}

// Opens the second stage: the tool goes home, a hint arrow is set to appear after two seconds, and
// the halves can be dragged sideways.
void P005_Dog::afterfill() {
    if (repairTool) repairTool->runActionMoveTo(0.2f, repairTool->getSavedPosition(), 0);
    if (repairTool && repairTool->getParent() && !arrow) {
        arrow = YRSprite::create("game/common/arrow.png", true);
        if (arrow) {
            arrow->setVisible(false);
            repairTool->getParent()->addChild(arrow, 100);
            eng::WeakRef<YRSprite> weak(arrow);
            arrow->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([this, weak] {
                YRSprite* a = weak.get();
                // No hint is shown if the halves were joined during the wait.
                if (!a || halvesJoined || !leftHalf || !rightHalf) return;
                a->setVisible(true);
                showArrowTip(a, leftHalf->getPositionWorld(), rightHalf->getPositionWorld(), 50);
            })));
        }
    }
    for (YRLayer* half : {leftHalf, rightHalf}) {
        if (!half) continue;
        half->noClickMoveEffect();
        half->setVerticalMove(false);
        // A half is held by its pieces, wherever they lie around its origin.
        float minX = 0, minY = 0, maxX = half->getContentSize().width, maxY = half->getContentSize().height;
        // The touch area starts as the half's own size and grows around each child. With size 0
        // and a piece from x = -80 to 20 it runs from -80 and is 100 wide.
        for (eng::Node* piece : half->getChildren()) {
            const eng::Rect box = piece->getBoundingBox();
            minX = std::min(minX, box.getMinX());
            minY = std::min(minY, box.getMinY());
            maxX = std::max(maxX, box.getMaxX());
            maxY = std::max(maxY, box.getMaxY());
        }
        half->setCustomizeTouchRect(eng::Rect(minX, minY, maxX - minX, maxY - minY), true);
        // This is the starting line for onHalfWillMoveTo, so it has to be saved before the first
        // drag.
        half->saveCurrentPosition();
        half->setOnTouchAble([this](eng::Node*, YRTouchEvent*) {
            // Stopping the actions also cancels the two-second wait, so a player who has already
            // begun doesn't get the hint.
            if (arrow) {
                arrow->stopAllActions();
                arrow->setVisible(false);
            }
            return !halvesJoined;
        });
        half->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onHalfWillMoveTo(node, event); });
    }
}

// Places the half itself, using only the x of the touch, and joins the two once they overlap far
// enough.
bool P005_Dog::onHalfWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* half = dynamic_cast<YRLayer*>(node);
    if (!half || halvesJoined) return false;
    const float savedX = half->getSavedPosition().x;
    // The halves only go towards each other.
    if ((half == leftHalf && event->position.x < savedX) || (half == rightHalf && event->position.x > savedX)) {
        half->setPositionX(savedX);
        return false;
    }
    half->setPositionX(event->position.x);
    // The halves join when the left origin is more than 30 past the right one: right at 300 and
    // left at 331 gives -31 and joins, while 330 gives exactly -30 and does not.
    if (rightHalf->getPositionX() - leftHalf->getPositionX() < -30) {
        if (event->touch) half->endThisTouch(event->touch);
        dealGlueLayer();
        return false;
    }
    return true;
}

void P005_Dog::dealGlueLayer() {
    // Set first, because it blocks further dragging, the hint arrow and closeFixDialog while the
    // closing delay runs.
    halvesJoined = true;
    leftHalf->setMoveAble(false);
    rightHalf->setMoveAble(false);
    // Snaps to one fixed fit, 48 to the right of the right half's origin, wherever the drag ended.
    leftHalf->setPosition(rightHalf->getPosition() + eng::Vec2(48, 0));
    for (YRCanvas* canvas : glueCanvas)
        if (canvas) canvas->setVisible(false);
    YRLayerJson1x* fix = getDialogLayout(kDialogNecklet);
    if (YRSprite* mid = fix ? fix->getSubSprite("midl") : nullptr) mid->setVisible(false);
    if (YRSprite* mid = fix ? fix->getSubSprite("midr") : nullptr) mid->setVisible(false);
    Common::sound.play("P005:paste");
    // Leaves the joined necklet in view for half a second, then closes the dialog and puts the
    // repaired picture on the dog in place of the broken one.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
        closeDialog(kDialogNecklet);
        Common::sound.play("General:finish01");
        if (glue) glue->setVisible(true);
        if (dog) {
            dog->setSlotTexture("necklet_good", DogCareRules::neckletVariant(neckletPath, "_good.png"), "RGBA8888", false);
            dog->setSlotOpacity("necklet_good", 255);
            dog->clearSlotTexture("necklet_bad");
        }
        addTaskDone(glue ? glue->getParent() : nullptr);
    })));
}

// Handles the close button. Once the halves are joined it does nothing, because dealGlueLayer
// already closes the dialog. Unfinished glue goes back to tag 0, while tag 2 is kept so that a
// reopened dialog goes on with the halves.
void P005_Dog::closeFixDialog() {
    if (halvesJoined) return;
    closeDialog(kDialogNecklet);
    if (glue && glue->getUserTag() != 2) {
        glue->setUserTag(0);
        glue->setVisible(true);
    } else if (glue) {
        glue->setVisible(true);
    }
}

// ---- the plaster dialog ----

void P005_Dog::initBandDialog(YRLayerJson1x* layout) {
    // Plasters and close button share one click handler, which tells them apart by their user
    // string, "band" or "close".
    plasterLayout = layout;
    for (int n = 0; n <= 8; ++n) {
        YRSprite* plaster = layout->getSubSprite("band_" + std::to_string(n));
        if (!plaster) continue;
        plaster->setClickAble(true);
        plaster->noClickMoveEffect();
        plaster->setUserString("band");
        plaster->setUserTag(0);
        plaster->setOnClick([this](eng::Node* node, YRTouchEvent*) { woundplastOnClick(node, plasterLayout); });
    }
    if (YRBase* close = layout->getSubBase("close")) {
        close->setUserString("close");
        close->nodeInstance()->setTag(QVModalDialog::kTagCloseButton);  // the back key presses it
        close->setClickAble(true);
        close->setOnClick([this](eng::Node* node, YRTouchEvent*) { woundplastOnClick(node, plasterLayout); });
    }
}

// Acts on the user string of the clicked node. A plaster changes its string on the way: "band" in
// the dialog, then the bone name, then "remove" two seconds after it is stuck on. Its click
// handler stays the same throughout.
void P005_Dog::woundplastOnClick(eng::Node* node, YRLayerJson1x*) {
    auto* clicked = YRBase::convertToYRBase(node);
    if (!clicked) return;
    if (band) {
        band->setUserTag(0);
        band->setMoveAble(true);
    }
    const std::string what = clicked->getUserString();
    if (what == "band") {
        auto* plaster = dynamic_cast<YRSprite*>(node);
        // woundCopy stands for the wound being treated, and its user ref leads back to the real
        // one on the dog. Without both there is nothing to stick the plaster on.
        YRSprite* wound = woundCopy ? dynamic_cast<YRSprite*>(woundCopy->getUserRef()) : nullptr;
        if (!plaster || !wound || !woundCopy->getParent()) return;
        // Holds the plaster while it has no parent; otherwise leaving the dialog could destroy it
        // before it is added to the scene.
        eng::RefPtr<YRSprite> keep(plaster);
        plaster->removeFromParentAndCleanup(false);
        woundCopy->getParent()->addChild(plaster, 100);
        plaster->loadSpriteTextureAddSuffix("_", "1", false);
        plaster->setScale(1.0f);
        plaster->setPosition(woundCopy->getPosition());
        plaster->setUserString(wound->getUserString());
        plaster->setUserTag(0);
        // The wound's user string names its bone. It is copied here because the wound is removed
        // before the plaster is bound to that bone.
        const std::string bone = wound->getUserString();
        // Taken off the list before the node goes, so that no dead pointer stays in it and the
        // empty test below counts only the wounds still open.
        wounds.erase(std::remove(wounds.begin(), wounds.end(), wound), wounds.end());
        if (dog) dog->removeBindNode(wound);
        wound->removeFromParent();
        if (dog) dog->bindNodeToBone(plaster, bone, eng::Vec2(0, 0), false, 0, false, 1);
        woundCopy->removeFromParent();
        woundCopy = nullptr;
        eng::WeakRef<YRSprite> weak(plaster);
        // The plaster can't be clicked for two seconds. Then bandClickable turns it into one that
        // can be pulled off.
        plaster->setEnabled(false, false);
        plaster->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([this, weak] {
            if (YRSprite* p = weak.get()) {
                bandClickable(p);
                p->setEnabled(true, false);
            }
        })));
        if (band) {
            band->setVisible(true);
            restoreToolAndParentStatus(band, 0.2f);
        }
        // The task counts as done with the last wound, even though the plasters can still be taken
        // off afterwards.
        if (wounds.empty()) addTaskDone(band ? band->getParent() : nullptr);
        closeDialog(kDialogPlaster);
    } else if (what == "remove") {
        // The plate takes one plaster at a time: its user tag is 1 from the click until the
        // plaster has landed, and other clicks are dropped.
        if (!plate || plate->getUserTag() != 0 || zoomedIn) return;
        auto* plaster = dynamic_cast<YRSprite*>(node);
        if (dog) dog->removeBindNode(plaster);
        Common::sound.play("P005:bind");
        if (eng::Node* sticker = plaster->getChildByTag(100)) sticker->setVisible(false);
        plate->setUserTag(1);
        plaster->setClickAble(false);
        // The meeting point, straight above or below the plaster at y = 300 in its parent's
        // coordinates. For the plate it is converted through world coordinates, since the plate
        // may have another parent.
        const eng::Vec2 over(plaster->getPositionX(), 300);
        eng::WeakRef<YRSprite> weakPlate(plate);
        // Plate and plaster meet in 0.5 s and travel to the plate's place in another 0.5 s. That
        // last target is worked out now, while the sequence is built and the plate has not yet
        // left.
        plaster->runAction(eng::Sequence::create({
            eng::CallFunc::create([weakPlate, over, plaster] {
                if (YRSprite* p = weakPlate.get()) p->runActionMoveTo(0.5f, p->getParent()->convertToNodeSpace(plaster->getParent()->convertToWorldSpace(over)), 0);
                Common::sound.play("General:sfx_02");
            }),
            eng::MoveTo::create(0.5f, over),
            eng::CallFunc::create([weakPlate] {
                if (YRSprite* p = weakPlate.get()) p->runActionMoveTo(0.5f, p->getSavedPosition(), 0);
            }),
            eng::MoveTo::create(0.5f, plaster->getParent()->convertToNodeSpace(worldOf(plate))),
            eng::CallFunc::create([weakPlate] {
                if (YRSprite* p = weakPlate.get()) p->setUserTag(0);
            }),
            eng::FadeOut::create(0),
            eng::Hide::create(),
        }));
    } else if (what == "close") {
        Common::sound.play("Common:close");
        if (QVModalDialog* dialog = getDialog(kDialogPlaster)) dialog->close(-1);
        // Closing without a choice drops the copy and sets the real wound's tag back to 0; the
        // wound itself stays in wounds.
        if (woundCopy) {
            if (auto* wound = dynamic_cast<YRSprite*>(woundCopy->getUserRef())) wound->setUserTag(0);
            woundCopy->removeFromParent();
            woundCopy = nullptr;
        }
        if (band) {
            band->setVisible(true);
            band->setMoveAble(true);
            restoreToolAndParentStatus(band, 0.5f);
        }
    }
}

// Makes a stuck plaster removable. The string and the click come first, so it can be pulled off
// even if the sticker picture fails to load.
void P005_Dog::bandClickable(YRSprite* plaster) {
    plaster->setUserString("remove");
    plaster->setClickAble(true);
    YRSprite* sticker = YRSprite::create("game/p005/woundplast/woundplast10.png", true);
    if (!sticker) return;
    sticker->setPosition(22, 12);
    sticker->setRotation(plaster->getRotation());
    // woundplastOnClick finds the sticker by this tag and hides it when the plaster is pulled off.
    sticker->setTag(100);
    plaster->addChild(sticker);
    // One blink takes 0.6 s, so 1000 of them last ten minutes.
    eng::Action* blink = eng::Repeat::create(eng::Sequence::create(eng::FadeIn::create(0.3f), eng::FadeOut::create(0.3f)), 1000);
    blink->setTag(kTagStickerBlink);
    sticker->runAction(blink);
}
