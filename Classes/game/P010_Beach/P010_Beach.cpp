/*
 * Plays a five-job beach clean-up, from building the scene to the yacht sailing off. initSceneJson
 * loads the layout and sets up each job, and the tools stay disabled until onMangaIntroFinish.
 * From then on a tool's touch runs through onUITouchAble, onUIWillMoveTo and onUITouchEnded, which
 * choose by the button's tag. The handlers share returnOnRelease, which settles how a released
 * item goes back, and a set of progress counters. Every finished job ends in gameOverJudge, which
 * starts yachtLeaves once all flags in jobsDone are set.
 */
#include "Classes/game/P010_Beach/P010_Beach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Classes/common/RubCells.h"
#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "Classes/common/TouchWatch.h"
#include "Classes/game/P010_Beach/P010_Dialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRGraphics.h"
#include "framework/drawing/YRPen.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
// A static object, so its constructor runs during static initialisation and hands over the game
// number with the function that creates the scene.
PLoader s_beachLoader(GameNumber::BeachClean, &P010_Beach::createScene);

// onMangaIntroFinish schedules under this key and onExit unschedules by it, so both must use the
// same text.
const char* const kPromptKey = "P010_prompt";
constexpr float kHomeSeconds = 0.2f;
constexpr float kPushSeconds = 0.2f;
constexpr float kPushDistance = 100.0f;
// Added to a piece's position before sweeping tests it against the heap's box, so the tested point
// lies up and to the right of the piece's own.
const eng::Vec2 kHeapJoinOffset(50, 50);
const eng::Vec2 kHeapIntoBin(-18, 276);  // the bin's mouth, in the heap's parent
const eng::Vec2 kIntoBin(100, 100);      // in the bin's layer
const eng::Vec2 kBinAt(80, -30);

// lrand48() / 2^31 * n, cut to an int: the game's draw of 0 .. n-1.
int drawIndex(int n) { return static_cast<int>(static_cast<double>(lrand48()) / 2147483648.0 * n); }

YRSkeletonAnimation* skeleton(const std::string& base) {
    return YRSkeletonAnimation::createWithFile(base + ".json", base + ".atlas");
}

// A node's position is given in its parent's space, so the parent does the conversion. A node with
// no parent has its position taken as world space already.
eng::Vec2 worldOf(eng::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The lower-left corner of a node's box, in world space.
eng::Vec2 lowerLeftInWorld(eng::Node* node) {
    // The bounding box is in the parent's space too, so its origin goes through the parent and not
    // through the node itself.
    const eng::Rect box = node->getBoundingBox();
    return node->getParent() ? node->getParent()->convertToWorldSpace(box.origin) : box.origin;
}

// Moves a node to another parent, keeping where it shows.
void reparentKeepingWorld(eng::Node* node, eng::Node* parent, int zOrder) {
    // Leaving the old parent drops that parent's reference, and this one keeps the node alive
    // until the new parent takes it. The world position must be read before the removal, while
    // there is still a parent to convert with. Only the position is carried over; a parent with
    // another scale or rotation still changes the look.
    eng::RefPtr<eng::Node> keep(node);
    const eng::Vec2 world = worldOf(node);
    node->removeFromParentAndCleanup(false);
    parent->addChild(node, zOrder);
    node->setPosition(parent->convertToNodeSpace(world));
}

}  // namespace

// Draws without repeats by removing each number taken from the free list. With count 2 and of 4,
// the list is 1, 2, 3, 4; index 1 takes 2 and leaves 1, 3, 4; index 2 then takes 4, giving 2, 4.
// When count is larger than of, the loop stops at the empty list and the result is shorter than
// asked.
std::vector<int> P010_Beach::drawPlaces(int count, int of) {
    std::vector<int> free;
    for (int place = 1; place <= of; ++place) free.push_back(place);
    std::vector<int> drawn;
    for (int i = 0; i < count && !free.empty(); ++i) {
        int k = drawIndex(static_cast<int>(free.size()));
        if (k >= static_cast<int>(free.size())) k = static_cast<int>(free.size()) - 1;
        drawn.push_back(free[k]);
        free.erase(free.begin() + k);
    }
    return drawn;
}

float P010_Beach::pushRise(eng::Vec2 place, eng::Vec2 deposit) {
    const float dx = place.x - deposit.x;
    if (std::fabs(dx) < 1e-3f) return 0.0f;
    return -kPushDistance * (place.y - deposit.y) / dx;
}

std::vector<eng::Rect> P010_Beach::separRect(const eng::Rect& rect, float cw, float ch, const std::string& maskFile) {
    std::vector<eng::Rect> cells;  // cut the way every rubbing game cuts its picture
    RubCells::separRect(cells, rect, cw, ch, maskFile);
    return cells;
}

// Fails only when the base class does. A layout that did not load still gives true, because
// initSceneJson then returns early and leaves the jobs without their set-up.
bool P010_Beach::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P010.json");
    return true;
}

void P010_Beach::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!sceneJson) return;  // logged by the reader; "back" still leaves
    sceneJson->setIgnoreAnchorPointForPosition(false);
    sceneJson->setAnchorPoint(eng::Vec2(0, 0));
    sceneJson->setPosition(eng::Vec2(0, 0));
    // Has to run before the other set-up steps: it fills tools, which initRubbish and
    // initWindowsUI read through tool(), and finds the bin, heap and yacht that the drag handlers
    // use later.
    initScrollUI();
    initRubbish();
    initWindowsUI();
    initWindowCanvas();
    initGarbage();
    initFloating();
    initCloudMoved();
    initPrompt();
}

// Undoes the disabling done in initScrollUI. The idle time is cleared before the schedule starts,
// so the first prompt comes a full kPromptSeconds after the story.
void P010_Beach::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    for (YRSprite* button : tools)
        if (button) button->setEnabled(true, false);
    promptIdleTime = 0;
    schedule([this](float dt) { updatePrompt(dt); }, kPromptKey);
}

// The scheduled lambda captures this, so it is taken off before the base class leaves the scene.
void P010_Beach::onExit() {
    unschedule(kPromptKey);
    PBase::onExit();
}

// ---- the prompt ----

void P010_Beach::initPrompt() {
    // The watcher covers the window at z order 1000 and keeps touchHeld up to date for touches
    // that land on no tool. The tool and heap handlers set the flag to true themselves as well.
    promptLayer = createTouchWatch(winSize, [this] { touchHeld = true; }, [this] { touchHeld = false; });
    if (promptLayer) addChild(promptLayer, 1000);
}

// Adds up the time without a touch; a held finger keeps it at zero. After the sound plays the
// count starts again, so the prompt repeats for as long as nobody touches the screen.
void P010_Beach::updatePrompt(float dt) {
    if (touchHeld) {
        promptIdleTime = 0;
        return;
    }
    promptIdleTime += dt;
    if (promptIdleTime < kPromptSeconds) return;
    Common::sound.play("P010:P010_tip");
    promptIdleTime = 0;
}

// The clouds drift 2000 units left in 30 seconds, then Place puts them back at home in one step
// and the loop starts over. Home must be read before the action runs, or the return point would be
// wrong.
void P010_Beach::initCloudMoved() {
    YRLayer* clouds = sceneJson->getSubLayer("cloudLayer");
    if (!clouds) return;
    clouds->saveCurrentPosition();
    const eng::Vec2 home = clouds->getPosition();
    clouds->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(30, eng::Vec2(-2000, 0)), eng::Place::create(home))));
}

// ---- the tools ----

void P010_Beach::initScrollUI() {
    for (int tag = 1; tag <= kJobs; ++tag) {
        YRSprite* button = sceneJson->getSubSprite(YRUtils::stringAddInt("scrollProp", tag, 3).c_str());
        // Stored even when null, so a tool absent from the layout is an empty slot that later code
        // can test. Tags count from 1 and the array from 0.
        tools[tag - 1] = button;
        if (!button) continue;
        button->setTag(tag);
        button->saveCurrentPosition();
        button->noClickMoveEffect();
        button->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onUITouchAble(node, event); });
        button->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onUIWillMoveTo(node, event); });
        button->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* event) { onUITouchEnded(node, event); });
        // A cancelled touch takes the same path as a normal release; otherwise a tool could be
        // left lying where the touch broke off, with its catch or its changed picture.
        button->setOnTouchCancelled([this](eng::Node* node, YRTouchEvent* event) { onUITouchEnded(node, event); });
        button->setEnabled(false, false);  // until the story has been told
    }
    clamp = sceneJson->getSubSprite("clickLater");
    clampClip = sceneJson->getSubSprite("clickLaterClip");
    // The picker is a separate sprite that follows the fifth button with no offset, so clampMove
    // can measure the sprite while the button takes the touch.
    if (clamp && tool(5)) clamp->followNode(tool(5), eng::Vec2(0, 0), true, true);
    trash = sceneJson->getSubLayer("trash");
    bin = skeleton("game/skeleton/p010/ashbin/ashbin");
    if (bin && trash) {
        bin->setPosition(kBinAt);
        trash->addChild(bin);
        bin->playAnimation("aniClose", false);
    }
    heap = sceneJson->getSubLayer("garbageDeposit");
    garbageArea = sceneJson->getSubLayer("garbageArea");
    yacht = sceneJson->getSubSprite("yacht");
}

void P010_Beach::starOnBox(int job) {
    if (YRSprite* box = sceneJson->getSubSprite(YRUtils::stringAddInt("UIBox", job, 3).c_str()))
        addStarOnFinishedTool(box);
}

// Refuses the touch once the yacht is sailing. Otherwise it starts from the normal case,
// returnOnRelease true, and dresses the tool for dragging; the move handlers clear the flag when a
// job is finished or the picker holds something.
bool P010_Beach::onUITouchAble(eng::Node* node, YRTouchEvent* event) {
    auto* button = dynamic_cast<YRSprite*>(node);
    if (!button || yachtSailing) return false;
    touchHeld = true;
    returnOnRelease = true;
    switch (button->getTag()) {
        case 1:
            Common::sound.play("General:sfx_03");
            if (broom) broom->setVisible(true);
            button->setVisible(false);
            break;
        case 2:
            Common::sound.play("General:sfx_03");
            if (windowCanvas && event && event->touch) windowCanvas->doTouchBegan(event->touch);
            button->loadSpriteTexture("game/p010/duster_1.png", false, true);
            break;
        case 3: Common::sound.play("P010:window_pick"); break;
        case 4: {
            Common::sound.play("General:sfx_03");
            netHolding = false;
            const eng::Size size = button->getContentSize();
            if (event && event->touch && size.width > 0 && size.height > 0) {
                const eng::Vec2 at = button->convertToNodeSpace(event->touch->getLocation());
                // Moves the anchor to the finger, so the tilt in netMove turns the net around the
                // touched point. A touch at (60, 20) on a button of 120 by 80 gives the anchor
                // (0.5, 0.25). The size test above keeps the division away from zero.
                YRUtils::setNodeAnchorPoint(button, eng::Vec2(at.x / size.width, at.y / size.height));
            }
            break;
        }
        case 5:
            Common::sound.play("General:sfx_03");
            button->setVisible(false);
            if (clamp) clamp->setVisible(true);
            // False when the picker still holds an earlier catch, which makes clampMove go
            // straight to looking for the bin instead of for another piece.
            returnOnRelease = !(clamp && clamp->getChildByTag(kTagCatch));
            break;
        default: break;
    }
    return true;
}

// Only passes the move on to the job's own handler. The answer is true in every case; a job that
// wants to stop the drag calls endThisTouch instead.
bool P010_Beach::onUIWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* button = dynamic_cast<YRSprite*>(node);
    if (!button) return true;
    switch (button->getTag()) {
        case 1: sweeping(button, event); break;
        case 2: wiping(button, event); break;
        case 3: windowMove(button, event); break;
        case 4: netMove(button, event); break;
        case 5: clampMove(button, event); break;
        default: break;
    }
    return true;
}

// Puts the tool's look back and sends it home. It does not test yachtSailing, so a touch that ends
// after the last job is still tidied up.
void P010_Beach::onUITouchEnded(eng::Node* node, YRTouchEvent* event) {
    auto* button = dynamic_cast<YRSprite*>(node);
    if (!button) return;
    const int tag = button->getTag();
    switch (tag) {
        case 1:
            if (broom) broom->setVisible(false);
            button->setVisible(true);
            break;
        case 2:
            if (windowCanvas && event && event->touch) windowCanvas->doTouchEnded(event->touch);
            button->loadSpriteTexture("game/p010/duster.png", false, true);
            break;
        case 4:
            // The star for the net is given here on release, while netMove marks the job as done
            // at the moment the last piece is netted.
            if (nettedCount > 4) starOnBox(4);
            // The centre anchor and zero rotation come back before the trip home, as the touch had
            // moved the one and a catch may have changed the other.
            YRUtils::setNodeAnchorPoint(button, eng::Vec2(0.5f, 0.5f));
            button->stopAllActions();
            button->setRotation(0);
            // Finding a catch here means the net was let go before the bin. The original piece was
            // only hidden, so it is shown again at its place and the copy is thrown away. A piece
            // already handed to the bin is no longer a child of the net and is not found.
            if (eng::Node* caught = button->getChildByTag(kTagCatch)) {
                if (YRBase* held = YRBase::convertToYRBase(caught)) {
                    if (auto* source = dynamic_cast<eng::Node*>(held->getUserRef())) source->setVisible(true);
                    held->setUserRef(nullptr);
                }
                caught->removeFromParent();
            }
            netHolding = false;
            break;
        case 5:
            if (clampedCount > 5) starOnBox(5);
            if (clamp && clamp->getChildByTag(kTagCatch)) {
                // The picker keeps its catch where it was let go; the other
                // tools wait until it is picked up again and emptied.
                button->setVisible(true);
                button->setOpacity(0);
                for (int other = 1; other <= 4; ++other)
                    if (YRSprite* t = tool(other)) t->setEnabled(false, false);
                return;
            }
            button->setOpacity(255);
            for (int other = 1; other <= 4; ++other) {
                YRSprite* t = tool(other);
                // Finished tools stay off. The heap needs its own test below because job 1 is
                // marked done only when the heap lands in the bin, well after the broom has been
                // put away.
                if (!t || jobsDone[other - 1]) continue;
                if (other == 1 && heapFormed) continue;  // the heap waits for the finger, not the broom
                if (other == 4 && nettedCount >= kFloating) continue;
                t->setEnabled(true, false);
            }
            button->setVisible(true);
            if (clamp) clamp->setVisible(false);
            break;
        default: break;
    }
    button->stopActionByTag(0);
    if (returnOnRelease) {
        // The net and the picker can finish with returnOnRelease still true, so their counters are
        // checked as well. Both then pass the same false that the other branch gives to tools
        // whose work is over.
        const bool stayOff = (tag == 4 && nettedCount >= kFloating) || (tag == 5 && clampedCount >= kGarbage);
        button->restoreSavedPosition(kHomeSeconds, false, !stayOff, false, 0, nullptr);
    } else {
        button->restoreSavedPosition(kHomeSeconds, false, false, false, 0, nullptr);
    }
}

// ---- 1. the broom ----

void P010_Beach::initRubbish() {
    // The i-th picture goes to the i-th drawn place: with places 7 and 2, rubbish1 lies at point 7
    // and rubbish2 at point 2. Tag 1 is how sweeping finds the piece inside its place.
    rubbishPlaces = drawPlaces(kRubbish, kPlaces);
    freePlaces.clear();
    for (int place = 1; place <= kPlaces; ++place)
        if (std::find(rubbishPlaces.begin(), rubbishPlaces.end(), place) == rubbishPlaces.end())
            freePlaces.push_back(place);
    for (int i = 1; i <= static_cast<int>(rubbishPlaces.size()); ++i) {
        YRLayer* place = sceneJson->getSubLayer(YRUtils::stringAddInt("garbagePoint", rubbishPlaces[i - 1], 3).c_str());
        YRSprite* piece = YRSprite::create(("game/p010/rubbish/rubbish" + std::to_string(i) + ".png").c_str(), true);
        if (!place || !piece) continue;
        piece->setTag(1);
        place->addChild(piece);
    }
    YRSprite* button = tool(1);
    broom = skeleton("game/skeleton/p010/broom/broom");
    if (!broom || !button || !button->getParent()) return;
    const eng::Rect box = button->getBoundingBox();
    // The broom starts at the bottom centre of the button and keeps that offset while following
    // it. For a button of 60 by 80 with its anchor in the centre, the offset is (0, -40).
    broom->setPosition(box.getMidX(), box.getMinY());
    button->getParent()->addChild(broom, button->getLocalZOrder());
    broom->followNode(button, broom->getPosition() - button->getPosition(), false, false);
    broom->setVisible(false);
}

// Pushes one piece of rubbish towards the heap on each move of the broom, and forms the heap once
// enough pieces have joined it. After that heapFormed makes further calls return at once.
void P010_Beach::sweeping(YRSprite* button, YRTouchEvent* event) {
    if (heapFormed || !heap || !garbageArea || !button->getParent()) return;
    const eng::Rect reach = button->getBoundingBox();
    for (int p = 1; p <= kPlaces; ++p) {
        YRLayer* place = sceneJson->getSubLayer(YRUtils::stringAddInt("garbagePoint", p, 3).c_str());
        auto* piece = place ? dynamic_cast<YRSprite*>(place->getChildByTag(1)) : nullptr;
        // A piece still sliding from the last push is passed over, so pushes do not pile up on it
        // while the broom stays in contact.
        if (!piece || piece->getNumberOfRunningActions() > 0 || !piece->getUserString().empty()) continue;
        // The piece is measured in its place and the broom button in its own parent, so the
        // piece's centre goes through world space to make the two boxes comparable.
        const eng::Vec2 centre = button->getParent()->convertToNodeSpace(place->convertToWorldSpace(piece->getPosition()));
        const eng::Size size = piece->getContentSize();
        const eng::Rect area(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
        if (!area.intersectsRect(reach)) continue;
        if (broom) broom->playAnimation("aniRight", false);
        Common::sound.play("P010:sweep");
        piece->runAction(eng::MoveBy::create(
            kPushSeconds, eng::Vec2(-kPushDistance, pushRise(place->getPosition(), heap->getPosition()))));
        const eng::Vec2 near = place->getParent()->convertToNodeSpace(
            place->convertToWorldSpace(piece->getPosition() + kHeapJoinOffset));
        // The action only starts moving the piece on later frames, so this tests where it stood
        // before the push. A piece that joins has the new push stopped and stays where it was.
        if (heap->getBoundingBox().containsPoint(near)) {
            reparentKeepingWorld(piece, heap, 1);
            piece->stopAllActions();
            piece->setUserString("swept");
            ++sweptCount;
        }
        break;  // one piece a move
    }
    if (sweptCount > kRubbish - 1) formHeap(button, event);
}

// Swaps the broom for a heap that can be dragged. heapFormed is set first so that sweeping cannot
// come here twice, and the heap's resting position is saved before any touch can move it.
void P010_Beach::formHeap(YRSprite* button, YRTouchEvent* event) {
    heapFormed = true;
    heap->saveCurrentPosition();
    heap->noClickMoveEffect();
    heap->setOnTouchAble([this](eng::Node* node, YRTouchEvent* e) { return onHeapTouchAble(node, e); });
    heap->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* e) { return onHeapWillMoveTo(node, e); });
    heap->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* e) { onHeapTouchEnded(node, e); });
    heap->setOnTouchCancelled([this](eng::Node* node, YRTouchEvent* e) { onHeapTouchEnded(node, e); });
    auto ease = [](float scale, eng::EasingType type) {
        return eng::EaseAction::create(eng::ScaleTo::create(0.25f, scale), type);
    };
    // One round lasts 4.5 seconds: a wait of 3 and six steps of 0.25. It ends at scale 1, where it
    // began, so the repeat shows no jump. The tag lets a touch stop this action alone.
    eng::Action* pulse = eng::RepeatForever::create(eng::Sequence::create({
        eng::DelayTime::create(3.0f),
        ease(0.8f, eng::EasingType::SineOut),
        ease(1.0f, eng::EasingType::SineOut),
        ease(0.9f, eng::EasingType::SineOut),
        ease(0.8f, eng::EasingType::SineIn),
        ease(14.0f / 15.0f, eng::EasingType::SineOut),
        ease(1.0f, eng::EasingType::SineIn),
    }));
    pulse->setTag(kTagHeapPulse);
    heap->runAction(pulse);
    Common::sound.play("P010:garbage");
    playParticle("particles/magic.plist", this, worldOf(heap) + eng::Vec2(75, 75), kZOrderParticle);
    // Cleared before the touch is ended, so the release sends the broom home through the branch
    // for finished tools instead of switching it on again.
    returnOnRelease = false;
    button->setEnabled(false, false);
    if (event && event->touch) button->endThisTouch(event->touch);
}

// Stops the pulse, which may be caught halfway at a scale such as 0.8, and therefore sets the size
// back to 1 before the drag begins.
bool P010_Beach::onHeapTouchAble(eng::Node*, YRTouchEvent*) {
    if (yachtSailing) return false;
    touchHeld = true;
    if (garbageArea) {
        garbageArea->setScale(1);
        garbageArea->setLocalZOrder(6);  // over the bin while it is carried
    }
    heap->stopActionByTag(kTagHeapPulse);
    heap->setScale(1);
    heap->setOpacity(255);
    Common::sound.play("General:sfx_03");
    returnOnRelease = true;
    return true;
}

// Lets the heap follow the finger until the finger is inside the bin's box. The finger's position
// decides, not the heap's own box.
bool P010_Beach::onHeapWillMoveTo(eng::Node*, YRTouchEvent* event) {
    if (!event || !event->touch || !trash) return true;
    const eng::Vec2 at = sceneJson->convertToNodeSpace(event->touch->getLocation());
    if (!trash->getBoundingBox().containsPoint(at)) return true;
    if (bin) bin->playAnimation("aniOpen", false);
    Common::sound.play("P010:open");
    // The flag must be false before the touch ends; otherwise the release handler would send the
    // heap home while it is dropping into the bin. Disabling it also keeps a new touch from
    // catching it on the way.
    returnOnRelease = false;
    heap->setEnabled(false, false);
    heap->endThisTouch(event->touch);
    heap->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.1f, kHeapIntoBin),
        eng::ScaleTo::create(0.5f, 0.1f),
        eng::Hide::create(),
        eng::CallFunc::create([this] {
            if (bin) bin->playAnimation("aniClose", false);
            Common::sound.play("Game:throw");
            starOnBox(1);
            gameOverJudge(1);
        }),
    }));
    return false;
}

// Runs for every release, so the drawing order goes back to 3 even when the heap went into the
// bin. Only a heap let go elsewhere returns to its saved position.
void P010_Beach::onHeapTouchEnded(eng::Node*, YRTouchEvent*) {
    if (garbageArea) garbageArea->setLocalZOrder(3);
    if (returnOnRelease) heap->restoreSavedPosition(kHomeSeconds);
}

// ---- 2. the sponge ----

void P010_Beach::initWindowCanvas() {
    YRSprite* surface = sceneJson->getSubSprite("yachtSurface");
    if (!surface || !surface->getParent()) return;
    const eng::Size size = surface->getContentSize();
    windowCanvas = YRCanvas::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!windowCanvas) return;
    windowCanvas->setIgnoreAnchorPointForPosition(false);
    windowCanvas->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    windowCanvas->setPosition(surface->getPosition());
    windowCanvas->setTouchSwallowsTouches(false);
    // The canvas takes no strokes straight from touches; the sponge's handlers pass them on
    // through doTouchBegan, doTouchMoved and doTouchEnded.
    windowCanvas->setTouchDrawEnabled(false);
    windowCanvas->setTouchDrawOutside(true);
    windowCanvas->setVisible(true);
    surface->getParent()->addChild(windowCanvas, 1);

    // The surface's picture, drawn by a copy of its own: the surface itself
    // would bring the yacht's transform with it.
    if (eng::RefPtr<YRSprite> copy = YRSprite::create(surface->getSpriteFileName().c_str(), true)) {
        copy->setAnchorPoint(eng::Vec2(0, 0));
        windowCanvas->drawSprite(copy.get(), eng::Vec2(0, 0));
    }
    surface->setVisible(false);

    if (YRPen* pen = YRPen::create("pen/solid_brush.png")) {
        // In eraser mode a stroke takes the painted picture away instead of adding colour, which
        // is what makes the wiping visible.
        pen->setPenEraserMode(true);
        pen->setPenSize(1);
        windowCanvas->setPen(pen);
    }
    // The cells are cut from the canvas's box in its parent's space, so wiping must bring its
    // point into that same space. The starting number is kept because the list shrinks.
    windowCells = separRect(windowCanvas->getBoundingBox(), 50, 50, "game/p010/blotted.png");
    windowCellTotal = static_cast<int>(windowCells.size());
}

// Erases along the stroke and, next to that, removes grid cells to measure how much has been
// wiped. The canvas is what the player sees; the cells alone decide when the job is done.
void P010_Beach::wiping(YRSprite* button, YRTouchEvent* event) {
    if (!windowCanvas || jobsDone[1] || !event || !event->touch) return;
    windowCanvas->doTouchMoved(event->touch);
    const eng::Vec2 point =
        windowCanvas->getParent()->convertToNodeSpace(event->touch->getLocation()) + windowCanvas->getTouchDrawOffset();
    if (windowCanvas->getBoundingBox().containsPoint(point)) Common::sound.play("P010:wipe");
    // Done when a tenth of the cells or fewer are left. With 45 cells, 45 / 10 is cut to 4, so the
    // job ends with 4 left; with fewer than ten cells, all must go. The test comes before this
    // move's removal, so the end comes on the next move after the limit is reached.
    if (windowCellTotal / 10 >= static_cast<int>(windowCells.size())) {
        returnOnRelease = false;
        windowCanvas->setVisible(false);
        button->endThisTouch(event->touch);
        starOnBox(2);
        gameOverJudge(2);
        return;
    }
    const eng::Rect square(point.x - 25, point.y - 25, 50, 50);
    for (auto cell = windowCells.begin(); cell != windowCells.end(); ++cell) {
        if (!square.containsPoint(cell->center())) continue;
        // Erasing makes the iterator invalid, so the loop has to leave at once and not step on.
        windowCells.erase(cell);
        break;  // one cell a move
    }
}

// ---- 3. the windows ----

void P010_Beach::initWindowsUI() {
    // Starts at a random window from 1 to 3. The window before it in the order counts as whole:
    // its overlay is hidden and it adds no glass, so two windows need mending.
    firstWindow = currentWindow = 1 + drawIndex(3);
    if (YRSprite* button = tool(3))
        button->loadSpriteTexture(("game/p010/window" + std::to_string(currentWindow) + "/window" +
                                   std::to_string(currentWindow) + "_3.png").c_str(),
                                  false, true);
    const int whole = previousWindow(currentWindow);
    if (eng::Node* window = sceneJson->getSubSprite(YRUtils::stringAddInt("yachtWindow", whole, 3).c_str()))
        window->setVisible(false);
    pieceCounts.clear();
    glassCodes.clear();
    for (int w = 1; w <= 3; ++w) {
        // Gives 3, 4 or 5 pieces: a draw of exactly half makes 0.5 * 3 + 3 = 4.5, cut to 4. The
        // number is stored for the whole window too, so pieceCounts can be read at window number
        // minus one.
        const int n = static_cast<int>(static_cast<double>(lrand48()) / 2147483648.0 * 3 + 3);
        pieceCounts.push_back(n);
        if (w == whole) continue;
        for (int j = 1; j <= n; ++j) glassCodes.push_back(P010_Dialog::pieceCode(w, n, j));
    }
    glassDialog = P010_Dialog::create("game/json/P010_Dialog.json", currentWindow);
    if (!glassDialog) return;
    // The dialog gets the pieces of both broken windows at once, so glass that does not belong to
    // the window being mended is among them.
    glassDialog->setFragment(glassCodes);
    // Closing the dialog is what moves this job forward; windowMove only opens it.
    glassDialog->setcloseCallBack([this] { repairWindow(); });
}

// Opens the dialog when the finger reaches the window now due. The finger is converted to the
// yacht's space to match the window's box, and other windows are ignored, which keeps the fixed
// order.
void P010_Beach::windowMove(YRSprite*, YRTouchEvent* event) {
    if (!glassDialog || !yacht || !event || !event->touch || glassDialog->isShowing()) return;
    eng::Node* window = sceneJson->getSubSprite(YRUtils::stringAddInt("yachtWindow", currentWindow, 3).c_str());
    if (!window) return;
    const eng::Vec2 at = yacht->convertToNodeSpace(event->touch->getLocation());
    if (!window->getBoundingBox().containsPoint(at)) return;
    // Window 2 with 4 pieces gives 200 + 40 - 20 = 220. With counts of 3 to 5 the added part is
    // 10, 20 or 30, so the hundreds still tell the window.
    glassDialog->setWindowsVisible(currentWindow * 100 + pieceCounts[currentWindow - 1] * 10 - 20);
    glassDialog->show(this, 200);
    if (YRSprite* button = tool(3)) button->endThisTouch(event->touch);
}

// Hides the broken overlay, then either moves on to the next window or ends the job. The sparkle
// is placed before the overlay is hidden, at the same position.
void P010_Beach::repairWindow() {
    Common::sound.play("P010:garbage");
    eng::Node* window = sceneJson->getSubSprite(YRUtils::stringAddInt("yachtWindow", currentWindow, 3).c_str());
    if (window) {
        playParticle("particles/magic.plist", this, worldOf(window), kZOrderParticle);
        window->setVisible(false);
    }
    currentWindow = nextWindow(currentWindow);
    // The job ends when the window now reached is the one just before the first, the one that was
    // whole from the start. If the order runs 1, 2, 3 and back to 1, starting at 2 means mending 2
    // and 3; the step then lands on 1, whose next is 2.
    if (nextWindow(currentWindow) == firstWindow) {
        Common::sound.play("General:finish01");
        if (YRSprite* button = tool(3)) button->setEnabled(false, false);
        starOnBox(3);
        gameOverJudge(3);
        return;
    }
    if (YRSprite* button = tool(3))
        button->loadSpriteTexture(("game/p010/window" + std::to_string(currentWindow) + "/window" +
                                   std::to_string(currentWindow) + "_3.png").c_str(),
                                  false, true);
}

// ---- 4. the net ----

void P010_Beach::initFloating() {
    floatingPlaces = drawPlaces(kFloating, kFloatingPlaces);
    freePlaces.clear();
    for (int e = 0; e < static_cast<int>(floatingPlaces.size()); ++e) {
        YRLayer* place = sceneJson->getSubLayer(YRUtils::stringAddInt("floatingPoint", floatingPlaces[e], 3).c_str());
        YRSprite* piece = YRSprite::create(("game/p010/floating/floating" + std::to_string(e + 1) + ".png").c_str(), true);
        if (!place || !piece) continue;
        piece->setTag(1);
        place->addChild(piece);
        // Each piece starts 0.2 seconds after the one before, so the fourth waits 0.6 and they do
        // not bob in step. The endless loop is started from a callback because a sequence needs
        // actions that end.
        piece->runAction(eng::Sequence::create(
            eng::DelayTime::create(e * 0.2f), eng::CallFunc::create([](eng::Node* bobbing) {
                bobbing->runAction(eng::RepeatForever::create(eng::Sequence::create(
                    eng::MoveBy::create(1.2f, eng::Vec2(0, -10)), eng::MoveBy::create(1.2f, eng::Vec2(0, 10)))));
            })));
    }
    YRLayer* area = sceneJson->getSubLayer("floatingArea");
    if (!area) return;
    const struct {
        eng::Vec2 at;
        int z;
    } waves[] = {{{240, 165}, 2}, {{240, 105}, 4}};
    for (const auto& w : waves) {
        YRSkeletonAnimation* wave = skeleton("game/skeleton/p010/wave/wave");
        if (!wave) continue;
        wave->setPosition(w.at);
        wave->setOpacity(100);
        area->addChild(wave, w.z);
        wave->playAnimation("aniWave", true);
    }
}

// Works in two stages set by netHolding: an empty net looks for a floating piece, a full one looks
// for the bin.
void P010_Beach::netMove(YRSprite* net, YRTouchEvent* event) {
    if (!net->getParent()) return;
    const eng::Vec2 p = lowerLeftInWorld(net);
    // Only the lower-left quarter of the net catches. For a net of 200 by 160 that is a box of 100
    // by 80 from the lower-left corner.
    const eng::Size half(net->getContentSize().width / 2, net->getContentSize().height / 2);
    if (!netHolding) {
        for (int n = 1; n <= kFloatingPlaces; ++n) {
            YRLayer* place = sceneJson->getSubLayer(YRUtils::stringAddInt("floatingPoint", n, 3).c_str());
            auto* piece = place ? dynamic_cast<YRSprite*>(place->getChildByTag(1)) : nullptr;
            // The original of a piece in the net is hidden, not removed, so hidden ones do not
            // count as a catch.
            if (!piece || !piece->isVisible()) continue;
            const eng::Vec2 corner = place->convertToNodeSpace(p);
            if (!piece->getBoundingBox().intersectsRect(eng::Rect(corner.x, corner.y, half.width, half.height))) continue;
            // The net carries a copy and leaves the original in place, which makes letting go
            // cheap to undo. The user reference leads from the copy back to its original, for
            // showing it again or removing it.
            YRBase* copy = piece->clone(false, true);
            if (!copy) return;
            Common::sound.play("P010:drag");
            netHolding = true;
            eng::Node* caught = copy->nodeInstance();
            caught->stopAllActions();
            caught->setPosition(50, 50);
            caught->setTag(kTagCatch);
            copy->setUserRef(piece);
            net->addChild(caught);
            piece->setVisible(false);
            net->runAction(eng::RotateTo::create(0.2f, 45));
            return;
        }
        return;
    }
    eng::Node* caught = net->getChildByTag(kTagCatch);
    if (!caught || !trash) return;  // still going into the bin
    const eng::Vec2 corner = sceneJson->convertToNodeSpace(p);
    if (!eng::Rect(corner.x, corner.y, half.width, half.height).intersectsRect(trash->getBoundingBox())) return;
    if (YRBase* held = YRBase::convertToYRBase(caught)) {
        // Only now is the catch final, so the hidden original goes for good and the link to it is
        // cleared. The copy is what falls into the bin.
        if (auto* source = dynamic_cast<eng::Node*>(held->getUserRef())) source->removeFromParent();
        held->setUserRef(nullptr);
    }
    reparentKeepingWorld(caught, trash, 1);
    caught->setTag(0);
    net->stopAllActions();
    net->setRotation(0);
    ++nettedCount;
    // netHolding stays true until the drop's callback clears it, so during the same drag the net
    // picks up nothing new while the piece is falling.
    throwIntoBin(caught, true);
    if (nettedCount > kFloating - 1) {
        if (event && event->touch) net->endThisTouch(event->touch);
        gameOverJudge(4);
    }
}

// Into the bin's layer already: it drops in, the lid shuts, it is gone.
void P010_Beach::throwIntoBin(eng::Node* thing, bool spin) {
    // The thing moves for 0.2 seconds and shrinks for 0.5, so the lid shuts after 0.7. The caller
    // must have put it in the bin's layer first, since the target point is given in that space.
    // The spin flag also marks the net's catch: it adds two full turns and frees the net at the
    // end.
    if (bin) bin->playAnimation("aniOpen", false);
    Common::sound.play("P010:open");
    eng::FiniteTimeAction* shrink = eng::ScaleTo::create(0.5f, 0.1f);
    if (spin) shrink = eng::Spawn::create(shrink, eng::RotateBy::create(0.5f, 720));
    thing->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.2f, kIntoBin),
        shrink,
        eng::CallFunc::create([this, spin] {
            if (bin) bin->playAnimation("aniClose", false);
            Common::sound.play("Game:throw");
            if (spin) netHolding = false;
        }),
        eng::RemoveSelf::create(),
    }));
}

// ---- 5. the litter picker ----

void P010_Beach::initGarbage() {
    garbagePlaces = drawPlaces(kGarbage, kPlaces);  // a list of its own: the rubbish used the other one
    for (int i = 1; i <= static_cast<int>(garbagePlaces.size()); ++i) {
        const int at = garbagePlaces[i - 1];
        YRLayer* place = sceneJson->getSubLayer(YRUtils::stringAddInt("trashPoint", at, 3).c_str());
        YRSprite* piece = YRSprite::create(("game/p010/garbage/garbage" + std::to_string(i) + ".png").c_str(), true);
        if (!place || !piece) continue;
        piece->setTag(1);
        place->addChild(piece);
        // The sand patch has the same number as the place, so it appears only where a piece was
        // put.
        if (eng::Node* sand = sceneJson->getSubSprite(YRUtils::stringAddInt("sand", at, 3).c_str()))
            sand->setVisible(true);
    }
}

// Here returnOnRelease doubles as the sign that the picker is empty: true means look for litter,
// false means carry the catch to the bin.
void P010_Beach::clampMove(YRSprite* button, YRTouchEvent* event) {
    if (!clamp || !clamp->getParent()) return;
    const eng::Vec2 t = lowerLeftInWorld(clamp);
    if (returnOnRelease) {
        for (int n = 1; n <= kPlaces; ++n) {
            YRLayer* place = sceneJson->getSubLayer(YRUtils::stringAddInt("trashPoint", n, 3).c_str());
            // A picked place is hidden together with its piece, so the visibility test keeps the
            // same piece from being taken twice.
            auto* piece = place && place->isVisible() ? dynamic_cast<YRSprite*>(place->getChildByTag(1)) : nullptr;
            if (!piece) continue;
            const eng::Vec2 corner = place->convertToNodeSpace(t);
            // The reach is a strip of 100 by 20 from the picker's lower-left corner, turned into
            // the place's space so it can meet the piece's box.
            if (!piece->getBoundingBox().intersectsRect(eng::Rect(corner.x, corner.y, 100, 20))) continue;
            YRBase* copy = piece->clone(false, true);
            if (!copy) return;
            Common::sound.play("P010:pick");
            clamp->loadSpriteTexture("game/p010/clamp_4.png", false, true);
            if (clampClip) {
                clampClip->loadSpriteTexture("game/p010/clamp_3.png", false, true);
                // The clip is raised to 1 while the catch is added at 0, and goes back to 0 once
                // the picker is empty.
                clampClip->setLocalZOrder(1);
            }
            eng::Node* caught = copy->nodeInstance();
            caught->setPosition(50, 0);
            caught->setTag(kTagCatch);
            clamp->addChild(caught, 0);
            place->setVisible(false);
            returnOnRelease = false;
            return;
        }
        return;
    }
    eng::Node* caught = clamp->getChildByTag(kTagCatch);
    if (!caught || !trash || !trash->getParent()) return;
    // The bin is met by a single point, the picker's lower-left corner, whereas the net uses a
    // box. That corner has to be inside the bin's bounds.
    if (!trash->getBoundingBox().containsPoint(trash->getParent()->convertToNodeSpace(t))) return;
    reparentKeepingWorld(caught, trash, 1);
    caught->setTag(0);
    clamp->loadSpriteTexture("game/p010/clamp_1.png", false, true);
    if (clampClip) {
        clampClip->loadSpriteTexture("game/p010/clamp_2.png", false, true);
        clampClip->setLocalZOrder(0);
    }
    ++clampedCount;
    throwIntoBin(caught, false);
    // The picker counts as empty again, so the same drag can go on to another piece, and a release
    // now sends it home.
    returnOnRelease = true;
    if (clampedCount > kGarbage - 1) {
        if (event && event->touch) button->endThisTouch(event->touch);
        gameOverJudge(5);
    }
}

// ---- the end ----

void P010_Beach::gameOverJudge(int job) {
    // Takes job numbers from 1 and ignores others. Calling it again for a finished job changes
    // nothing in jobsDone, and the guard in yachtLeaves keeps the ending from starting twice.
    if (job < 1 || job > kJobs) return;
    jobsDone[job - 1] = true;
    for (bool done : jobsDone)
        if (!done) return;
    yachtLeaves();
}

// Replaces the still yacht with an animated ship and leaves the game once it has gone. Setting
// yachtSailing first also makes the tools and the heap refuse new touches.
void P010_Beach::yachtLeaves() {
    if (yachtSailing || !yacht) return;
    yachtSailing = true;
    Common::sound.play("P010:ship");
    const eng::Rect box = yacht->getBoundingBox();
    YRSkeletonAnimation* ship = skeleton("game/skeleton/p010/ship/ship");
    if (ship) {
        ship->setPosition(box.getMidX(), box.getMinY() - 50);
        sceneJson->addChild(ship, 9);
        ship->setSlotOpacity("2", 0);
        ship->playAnimation("aniOpen", false);
    }
    yacht->setVisible(false);
    // Shared by both endings: with a ship it runs after the voyage, and without one at once, so a
    // skeleton that failed to load cannot hold the game up.
    auto leave = [this] {
        glassDialog = nullptr;
        Common::sound.stop("P010:P010_tip");
        onGameFinished();
    };
    if (!ship) {
        leave();
        return;
    }
    // The ship moves 700 units right and shrinks to 0.4 over the same kShipSeconds, which makes it
    // seem to sail into the distance; the callback waits for both.
    ship->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(kShipSeconds, eng::Vec2(700, 0)), eng::ScaleTo::create(kShipSeconds, 0.4f)),
        eng::CallFunc::create(leave)));
}
