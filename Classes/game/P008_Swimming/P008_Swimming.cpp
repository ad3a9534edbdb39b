/*
 * Runs a touch scene in which six draggable tools treat a boy: seaweed is cut, animals are stunned
 * and dropped into a bucket, spines go onto a plate, grazes fade under ointment and swellings are
 * bandaged. A touch passes through onToolTouchAble, then onToolWillMoveTo, which picks a handler
 * by the tool's user tag, then onToolTouchEnded. Handlers clear a tool's moveAble flag while it
 * travels by itself, so that moves and releases leave it alone. A trip normally ends with sendHome
 * and then toolsBack, which wakes the other tools. The progress counters and animalStatus drive
 * the stars, the idle tip and checkGameFinished.
 */
#include "Classes/game/P008_Swimming/P008_Swimming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/animation/Character.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/layout/YRLayerJsonPreload.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
PLoader s_swimmingLoader(GameNumber::BoySwimming, &P008_Swimming::createScene, &P008_Swimming::asyncLoadSceneResource);

const char* const kLayoutFile = "game/json/P008.json";
const char* const kBoyJson = "game/skeleton/npc/brother/brother.json";
const char* const kBoyAtlas = "game/skeleton/npc/brother/brother.atlas";
const char* const kScissorsJson = "game/skeleton/p005/scissor/scissor.json";
const char* const kScissorsAtlas = "game/skeleton/p005/scissor/scissor.atlas";
const char* const kAnimals[] = {"octopus", "crab", "fish"};
const char* const kUpdateKey = "P008_update";
constexpr int kZOrderTip = 200;

struct ToolName {
    const char* icon;
    const char* working;
    int tag;
};
// Pairs the picture lying in the tool tray with the sprite that is really dragged. The bandage
// uses one sprite for both, so code that hides one of the pair and shows the other has to leave it
// out.
const ToolName kToolNames[] = {
    {"scissors", "scissors2", P008_Swimming::kTagScissors}, {"ointment", "ointment2", P008_Swimming::kTagOintment},
    {"hammer", "hammer2", P008_Swimming::kTagHammer},       {"pliers", "pliers2", P008_Swimming::kTagPliers},
    {"bandage", "bandage", P008_Swimming::kTagBandage},     {"tweezers", "tweezers2", P008_Swimming::kTagTweezers},
};

// Pads the number to three digits, so ("seaweed", 2, "_001") gives "seaweed002_001". The buffer
// holds 63 characters plus the terminator, and snprintf cuts off anything longer.
std::string threeDigits(const char* prefix, int n, const char* suffix) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%03d%s", prefix, n, suffix);
    return buffer;
}

// Indexed by swelling number minus one, because swellings are counted from 1.
const char* const kBandageFolders[] = {"game/p008/mass/", "game/p008/swellhand_1/", "game/p008/swellhand_2/"};

}  // namespace

// Uses the same path constants as the scene set-up, so what is loaded ahead is what the scene
// later asks for. The result is true whatever becomes of the loads.
bool P008_Swimming::asyncLoadSceneResource() {
    YRLayerJsonPreload* preloader = YRLayerJsonPreload::getInstance();
    preloader->asyncPreload(kLayoutFile, nullptr, nullptr);
    preloader->asyncPreloadSpine(kBoyJson, kBoyAtlas, nullptr, nullptr);
    preloader->asyncPreloadSpine(kScissorsJson, kScissorsAtlas, nullptr, nullptr);
    return true;
}

// Shuffles six pictures and strings them together so that no picture follows itself. With the
// shuffle 3 1 6 2 5 4 the result is 3 1 6 2 5 4, then 1 6 2 5 4, then 3, then 1. The second round
// starts from the second picture and puts the first one last.
std::vector<int> P008_Swimming::randomOintmentSequence() {
    std::vector<int> pictures = {1, 2, 3, 4, 5, 6};
    // Fisher-Yates shuffle: position i swaps with a random position from 0 to i, which gives each
    // order the same chance. Index 0 needs no turn of its own.
    for (int i = 5; i > 0; --i) std::swap(pictures[i], pictures[YRUtils::randomInt(i + 1)]);
    std::vector<int> sequence = pictures;
    for (int i = 1; i < 6; ++i) sequence.push_back(pictures[i]);
    sequence.push_back(pictures[0]);
    // That is twelve; the tube shows a picture before each of its 13 steps,
    // so the round goes on by one more.
    sequence.push_back(pictures[1]);
    return sequence;
}

// Points are fractions of a swelling's width and height, not pixels, so they hold at whatever size
// the picture is shown. Swellings count from 1 and points from 0.
eng::Vec2 P008_Swimming::swellingPathFraction(int swelling, int point) {
    static const eng::Vec2 kPaths[3][4] = {
        {{0.1f, 0.9f}, {0.9f, 0.6f}, {0.1f, 0.3f}, {0.9f, 0.1f}},
        {{0.667f, 0.197f}, {0.903f, 0.244f}, {0.667f, 0.295f}, {0.853f, 0.418f}},
        {{0.326f, 0.188f}, {0.092f, 0.219f}, {0.333f, 0.289f}, {0.143f, 0.379f}},
    };
    // Numbers outside the table give the middle of the swelling instead of reading past the array.
    if (swelling < 1 || swelling > 3 || point < 0 || point > 3) return eng::Vec2(0.5f, 0.5f);
    return kPaths[swelling - 1][point];
}

std::string P008_Swimming::bandagePicture(int swelling, int roll, int step) {
    if (swelling < 1 || swelling > 3) return "";
    // The letters run on from one swelling to the next, three for each. Step 1 gives 1 + 3 + 93 =
    // 97, 'a', for swelling 1, 'd' for swelling 2 and 'g' for swelling 3. Roll 1, step 1 of
    // swelling 2 is therefore "game/p008/swellhand_1/bandage1d.png".
    const char letter = char(step + 3 * swelling + 93);
    return std::string(kBandageFolders[swelling - 1]) + "bandage" + std::to_string(roll) + letter + ".png";
}

// The layout has to be read before the tools are wired, because initToolEvents looks its sprites
// up in it. A layout that cannot be read still counts as success, and the scene then simply has no
// tools.
bool P008_Swimming::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!sceneJson) return true;  // logged by the reader; "back" still leaves
    initToolEvents();
    return true;
}

// Gives null when the layout is absent or has no such sprite, so callers test the result before
// using it.
YRSprite* P008_Swimming::sprite(const std::string& name) const {
    return sceneJson ? sceneJson->getSubSprite(name) : nullptr;
}

YRSprite* P008_Swimming::numbered(const char* prefix, int n, const char* suffix) const {
    return sprite(threeDigits(prefix, n, suffix));
}

YRSkeletonAnimation* P008_Swimming::animal(int index) const {
    return sceneJson && index >= 0 && index < 3 ? sceneJson->getSubSkeleton(kAnimals[index]) : nullptr;
}

// A node's position is relative to its parent, so the parent does the conversion. Without a node
// or a parent the result is the zero point.
eng::Vec2 P008_Swimming::worldOf(eng::Node* node) const {
    return node && node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : eng::Vec2();
}

// Gives an empty rectangle for a node that is not a YRBase.
eng::Rect P008_Swimming::rectOf(eng::Node* node) const {
    YRBase* base = YRBase::convertToYRBase(node);
    return base ? base->getContentRectInWorld() : eng::Rect();
}

// ---- set-up ----

void P008_Swimming::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!sceneJson) return;
    sceneJson->saveCurrentPosition();
    sceneJson->saveCurrentScale();

    // Draws distinct numbers from 1 to 8 by throwing away repeats. The loop ends only if kSpines
    // is at most 8; a larger value would leave it searching for ever.
    std::vector<int> spines;
    while (spines.size() < size_t(kSpines)) {
        const int n = YRUtils::randomInt(8) + 1;
        if (std::find(spines.begin(), spines.end(), n) == spines.end()) spines.push_back(n);
    }
    for (int n = 1; n <= 8; ++n) {
        YRSprite* spine = numbered("urchin", n);
        if (!spine) continue;
        // The resting scale is saved before the pulse starts, since both the pulse and the
        // tweezers return the spine to it.
        spine->saveCurrentScale();
        const bool shown = std::find(spines.begin(), spines.end(), n) != spines.end();
        spine->setVisible(shown);
        if (!shown) continue;
        // Shrinks to 85 percent, grows back, then rests for 0.35 to 0.65 seconds. The rest is
        // drawn separately for each spine, so they do not all beat in time. The tag lets the
        // tweezers stop this action alone.
        auto* pulse = eng::RepeatForever::create(eng::Sequence::create(
            {eng::ScaleTo::create(0.25f, 0.85f * spine->getSavedScale()), eng::ScaleTo::create(0.25f, spine->getSavedScale()),
             eng::DelayTime::create(0.35f + 0.01f * YRUtils::randomInt(31))}));
        pulse->setTag(kTagPulse);
        spine->runAction(pulse);
    }

    // The same draw as for the spines, here from 1 to 6, so kGrazes must not exceed 6.
    std::vector<int> grazes;
    while (grazes.size() < size_t(kGrazes)) {
        const int n = YRUtils::randomInt(6) + 1;
        if (std::find(grazes.begin(), grazes.end(), n) == grazes.end()) grazes.push_back(n);
    }
    for (int n = 1; n <= 6; ++n) {
        YRSprite* graze = numbered("wound", n);
        if (!graze || std::find(grazes.begin(), grazes.end(), n) != grazes.end()) continue;
        // Grazes that were not drawn are hidden and also tagged as healed. The tag is what
        // moveOintment tests, so without it the ointment would be used up on grazes nobody can
        // see.
        graze->setVisible(false);
        graze->setTag(kTagHealed);
    }

    // The skeleton in the layout only marks the place. It is hidden, and a Character takes over
    // its scale, parent and drawing order.
    YRSkeletonAnimation* holder = sceneJson->getSubSkeleton("boy");
    if (holder && holder->getParent()) {
        holder->setVisible(false);
        boy = Character::create(kBoyJson, kBoyAtlas, "eyel", "eyer");
        if (boy) {
            // Moves down by half the holder's height, which takes the boy from the middle of the
            // holder to its lower edge when the holder is anchored at its centre.
            boy->setPosition(holder->getPositionX(), holder->getPositionY() - holder->getContentSize().height / 2);
            boy->setScale(holder->getScaleX());
            holder->getParent()->addChild(boy, holder->getLocalZOrder());
            boySkeleton = boy->getSkeleton();
            boySkeleton->setName("boySkeleton");
            if (eng::skel::RigSlot* cloth = boySkeleton->getSkeleton().findSlot("cloth")) cloth->setAttachment(nullptr);
            YRSkeletonAnimation* self = boySkeleton;
            // The pain animation is played once, so when it completes the boy has to be put back
            // into his usual mood. After the game is finished this must not happen, or it would
            // replace the happy animation.
            boySkeleton->setCompleteListener([this, self](eng::skel::PlayEntry* entry) {
                if (entry && entry->animation() && entry->animation()->name == "aniPain" && !finished)
                    playCharacterAnimWithRandomDelay(self, "anidispirited");
            });
        }
    }

    YRSprite* bucket = sprite("bucket");
    // The offset is taken from the positions in the layout, so the top keeps its place relative to
    // the bucket as the bucket slides in and out.
    if (YRSprite* top = sprite("bucket_top"); top && bucket) top->followNode(bucket, top->getPosition() - bucket->getPosition(), false, false);
    for (const char* name : {"bucket", "plate"})
        if (YRSprite* container = sprite(name)) {
            // The user tag holds the container's state, and the saved position is the resting
            // place moveOutContainer returns to. Both must be set before the first slide.
            container->setUserTag(kContainerOut);
            container->saveCurrentPosition();
        }

    for (int k = 1; k <= kSwellings; ++k)
        if (YRSprite* swelling = numbered("swelling", k)) swelling->setUserTag(float(k));
    // Small shifts that fit these pictures to the artwork. They come before onMangaIntroFinish
    // saves the animals' positions, so an animal that is dropped goes back to its shifted place.
    if (YRSprite* s = numbered("swelling", 2)) s->setPosition(s->getPosition() + eng::Vec2(-1.2f, 0.25f));
    if (YRSkeletonAnimation* crab = animal(1)) crab->setPosition(crab->getPosition() + eng::Vec2(-3.5f, 0));
    if (YRSprite* s = numbered("swelling", 3)) s->setPosition(s->getPosition() + eng::Vec2(-0.15f, 0.8f));
    if (YRSkeletonAnimation* fish = animal(2)) fish->setPosition(fish->getPosition() + eng::Vec2(-0.15f, 0.8f));
}

void P008_Swimming::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    schedule([this](float dt) { update(dt); }, kUpdateKey);
}

void P008_Swimming::onExit() {
    // Matches the schedule made in onEnterTransitionDidFinish through the same key, so no update
    // reaches the scene once it has left.
    unschedule(kUpdateKey);
    PBase::onExit();
}

void P008_Swimming::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    if (boySkeleton) playCharacterAnimWithRandomDelay(boySkeleton, "anidispirited");
    for (int i = 0; i < 3; ++i) {
        YRSkeletonAnimation* a = animal(i);
        if (!a) continue;
        // This is where releasePliers sends an animal that was let go before it reached the
        // bucket.
        a->saveCurrentPosition();
        a->setCompleteListener([this, i](eng::skel::PlayEntry* entry) {
            if (entry && entry->animation()) onAnimalAnimComplete(i, entry->animation()->name);
        });
        a->playAnimation("animation1", true);
    }
    Common::sound.play("General:sfx_01");
    for (const ToolName& tool : kToolNames) moveInTool(tool.icon);
    beginTipTiming();
}

// ---- tools ----

void P008_Swimming::initToolEvents() {
    for (const ToolName& tool : kToolNames) initToolEvent(tool.working, tool.tag);
    if (YRSprite* scissors = sprite("scissors2")) scissors->setScale(0.75f);
    if (YRSprite* tube = sprite("ointment2")) {
        const eng::Size size = tube->getContentSize();
        // Widens the touch area to twice the tube's size, centred on it. A tube 100 wide and 60
        // high takes touches from -50 to 150 across and from -30 to 90 upwards in its own
        // coordinates.
        tube->setCustomizeTouchRect(eng::Rect(-size.width / 2, -size.height / 2, size.width * 2, size.height * 2), true);
        tube->saveCurrentScale();
    }
}

void P008_Swimming::initToolEvent(const char* name, int tag) {
    YRSprite* tool = sprite(name);
    if (!tool) return;
    tool->noClickMoveEffect();
    // The working sprites are hidden while the tool rests, and only the icon is seen. They still
    // have to receive the touch that picks the tool up.
    tool->setInvisibleTouchAble(true);
    tool->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onToolTouchAble(n, e); });
    tool->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onToolWillMoveTo(n, e); });
    tool->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onToolTouchEnded(n, e); });
    // Touch handlers receive only a node, and this tag tells them which tool it is. User tags are
    // floats, so they are cast back to int when read.
    tool->setUserTag(float(tag));
    // The home position that sendHome moves back to.
    tool->saveCurrentPosition();
    tool->setEnabled(false, false);  // until the tools slide in
}

void P008_Swimming::moveInTool(const char* name) {
    YRLayer* layer = sceneJson->getSubLayer(std::string(name) + "_layer");
    if (!layer) return;
    layer->setEnabled(false, true);
    // The layers wait off to one side and slide towards the middle. One at a negative x moves 450
    // to the right, any other moves 450 to the left.
    const float by = worldOf(layer).x < 0 ? 450.0f : -450.0f;
    eng::WeakRef<YRLayer> weak(layer);
    layer->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(by, 0)), eng::CallFunc::create([this, weak] {
                                               if (YRLayer* l = weak.get()) l->setEnabled(true, true);
                                               // Enabling goes through controlTool, so the rule
                                               // about finished tools is applied here as well.
                                               controlTool(true, nullptr);
                                           })));
}

void P008_Swimming::adjustToolZOrder(eng::Node* tool, bool raise) {
    // Changes the parent's order, not the tool's, so the icon and the working sprite rise together
    // if they share that parent. The change is relative: a raise of 100 must be matched by one
    // lowering, or the order drifts with repeated use.
    if (tool && tool->getParent()) tool->getParent()->setLocalZOrder(tool->getParent()->getLocalZOrder() + (raise ? 100 : -100));
}

// Switching off spares the tool passed as except, which lets the one in the hand go on working.
// Switching on leaves out tools whose icon carries a star, apart from the ointment, which can
// still be picked up after its work is done.
void P008_Swimming::controlTool(bool enable, eng::Node* except) {
    for (const ToolName& names : kToolNames) {
        YRSprite* tool = sprite(names.working);
        YRSprite* icon = sprite(names.icon);
        if (!tool || tool == except) continue;
        if (!enable) {
            tool->setEnabled(false, false);
            continue;
        }
        const bool starred = icon && icon->getUserString() == "star";
        tool->setEnabled(!starred || names.tag == kTagOintment, false);
    }
}

void P008_Swimming::addStarOnFinishedTool(const char* name) {
    YRSprite* icon = sprite(name);
    if (!icon) return;
    // The string is what controlTool reads to keep a finished tool switched off; the star drawn by
    // the base class plays no part in that test.
    icon->setUserString("star");
    PBase::addStarOnFinishedTool(icon);
}

// Whatever the tool was doing is stopped first, so that no older move competes with the trip home.
// The tool stays disabled on the way and after arriving; the arrived callback has to enable it
// again, normally through toolsBack. If the tool is gone by then, the callback is skipped.
void P008_Swimming::sendHome(YRSprite* tool, float seconds, std::function<void()> arrived) {
    if (!tool) return;
    tool->stopAllActions();
    tool->setEnabled(false, false);
    eng::WeakRef<YRSprite> weak(tool);
    tool->runAction(eng::Sequence::create(eng::MoveTo::create(seconds, tool->getSavedPosition()),
                                          eng::CallFunc::create([weak, arrived] {
                                              if (!weak.get()) return;
                                              if (arrived) arrived();
                                          })));
}

// Back in its place: the icon shows again and the other tools wake up.
void P008_Swimming::toolsBack() {
    controlTool(true, nullptr);
    // The idle tip starts counting again only while there is still something to do.
    if (!finished) beginTipTiming();
}

bool P008_Swimming::onToolTouchAble(eng::Node* node, YRTouchEvent* event) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    // Returning false refuses the touch before anything has changed. Past this point the tool is
    // raised and the others are switched off, and both have to be undone when the touch ends.
    if (!tool || !tool->isEnabled() || finished) return false;
    const int tag = int(tool->getUserTag());
    hideTip();
    adjustToolZOrder(tool, true);
    // Only one tool can be in use at a time, since the handlers share fields such as heldAnimal
    // and urchinHeld.
    controlTool(false, tool);
    const ToolName* names = nullptr;
    for (const ToolName& n : kToolNames)
        if (n.tag == tag) names = &n;
    YRSprite* icon = names ? sprite(names->icon) : nullptr;
    switch (tag) {
        case kTagScissors:
            // Once engaged, the scissors rest beside the hint and a new touch goes on with the
            // cutting. The still sprite is hidden and an animated skeleton takes its place.
            if (scissorsEngaged) {
                tool->setVisible(false);
                if (!scissorsSkeleton && tool->getParent()) {
                    scissorsSkeleton = YRSkeletonAnimation::createWithFile(kScissorsJson, kScissorsAtlas);
                    if (scissorsSkeleton) {
                        scissorsSkeleton->setScale(0.6f);
                        scissorsSkeleton->setPosition(tool->getPosition());
                        tool->getParent()->addChild(scissorsSkeleton, tool->getLocalZOrder() + 1);
                        // The hidden sprite remains the thing that is dragged and tested, and the
                        // skeleton merely follows it. Moving the sprite is therefore enough to
                        // move both.
                        scissorsSkeleton->followNode(tool, eng::Vec2(0, 0), false, false);
                    }
                }
                if (scissorsSkeleton) {
                    scissorsSkeleton->setVisible(true);
                    scissorsSkeleton->playAnimation("aniScissor", true);
                }
                Common::sound.play("P008:shear");
            } else {
                Common::sound.play("General:sfx_03");
                if (icon) icon->setVisible(false);
                tool->setVisible(true);
                if (YRSprite* hint = sprite("hint")) {
                    // An older blink is removed first, so that picking the scissors up repeatedly
                    // does not stack blinks on top of one another.
                    hint->stopActionByTag(kTagBlink);
                    auto* blink = eng::RepeatForever::create(eng::Sequence::create(
                        {eng::Show::create(), eng::DelayTime::create(0.2f), eng::Hide::create(), eng::DelayTime::create(0.2f)}));
                    blink->setTag(kTagBlink);
                    hint->runAction(blink);
                }
            }
            break;
        case kTagOintment: takeOintment(tool, event); break;
        case kTagBandage: Common::sound.play("General:sfx_03"); break;
        default:  // hammer, pliers, tweezers
            Common::sound.play("General:sfx_03");
            if (icon) icon->setVisible(false);
            tool->setVisible(true);
            break;
    }
    return true;
}

// Handlers that return false have either set the tool's position themselves or want it to stay
// where it is. True leaves the move to the touch code.
bool P008_Swimming::onToolWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    if (!tool || !event) return false;
    switch (int(tool->getUserTag())) {
        case kTagScissors: return moveScissors(tool, event);
        case kTagOintment: return moveOintment(tool, event);
        case kTagHammer: return moveHammer(tool, event);
        case kTagPliers: return movePliers(tool, event);
        case kTagBandage: return moveBandage(tool, event);
        case kTagTweezers: return moveTweezers(tool, event);
        default: return true;
    }
}

void P008_Swimming::onToolTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    if (!tool) return;
    adjustToolZOrder(tool, false);
    const int tag = int(tool->getUserTag());
    eng::WeakRef<YRSprite> weak(tool);
    // The closing step for a plain trip home: the icon reappears, the working sprite is hidden and
    // the other tools wake. The bandage is excluded because its icon and its working sprite are
    // the same node, which would end up hidden.
    auto iconBack = [this, weak, tag] {
        for (const ToolName& n : kToolNames)
            if (n.tag == tag && tag != kTagBandage) {
                if (YRSprite* icon = sprite(n.icon)) icon->setVisible(true);
                if (YRSprite* t = weak.get()) t->setVisible(false);
            }
        toolsBack();
    };
    switch (tag) {
        case kTagScissors: releaseScissors(tool); return;
        case kTagPliers: releasePliers(tool); return;
        case kTagTweezers: releaseTweezers(tool); return;
        case kTagOintment:
            // A tube that ran empty has already been hidden and reset by onOintmentFinish, so only
            // a tube still in use is sent home from here.
            if (tool->isMoveAble() && tool->isVisible()) sendHome(tool, 0.5f, [this] { onOintmentFinish(); });
            return;
        case kTagBandage:
            if (swellingBeingBandaged) return;  // it is being wound round a swelling
            sendHome(tool, 0.5f, [this] { toolsBack(); });
            return;
        case kTagHammer:
            if (!tool->isMoveAble()) return;  // hitting: it comes home by itself
            sendHome(tool, 0.5f, iconBack);
            return;
        default: sendHome(tool, 0.5f, iconBack); return;
    }
}

// ---- seaweed ----

bool P008_Swimming::moveScissors(YRSprite* scissors, YRTouchEvent* event) {
    // Works in two stages. Until scissorsEngaged is set, the scissors move freely and wait to
    // touch the hint. After that this method places them itself and cuts the seaweed in order from
    // number 1.
    YRSprite* hint = sprite("hint");
    if (!hint) return true;
    const eng::Rect hintRect = rectOf(hint);
    if (!scissorsEngaged) {
        if (!rectOf(scissors).intersectsRect(hintRect)) return true;
        // Cleared before the touch is ended, so that releaseScissors sees a tool on its own way
        // and does not send it home.
        scissors->setMoveAble(false);
        scissors->endThisTouch(event->touch);
        // The resting point lies 30 to the right of the hint's right edge and 25 below its bottom
        // edge, so the cutting starts from below.
        const eng::Vec2 to = scissors->getParent()->convertToNodeSpace(
            eng::Vec2(hintRect.getMaxX() + 30, hintRect.getMinY() - 25));
        eng::WeakRef<YRSprite> weak(scissors);
        scissors->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, to), eng::CallFunc::create([this, weak] {
                                                      // Set only on arrival. Until then a new touch is not
                                                      // taken as the start of cutting.
                                                      scissorsEngaged = true;
                                                      if (YRSprite* s = weak.get()) s->setMoveAble(true);
                                                  })));
        return false;
    }
    // The finger may stray 50 to either side of the hint and 100 above or below it. A hint from 0
    // to 200 across accepts touches from -50 to 250. Outside this area the scissors stand still.
    const eng::Rect area(hintRect.getMinX() - 50, hintRect.getMinY() - 100, hintRect.size.width + 100,
                         hintRect.size.height + 200);
    const eng::Vec2 touch = event->touch ? event->touch->getLocation() : worldOf(scissors);
    if (!area.containsPoint(touch)) return false;
    const eng::Vec2 proposed = scissors->getParent()->convertToWorldSpace(event->position);
    if (proposed.y < worldOf(scissors).y) return false;  // only upwards
    scissors->setPosition(event->position);
    const int n = seaweedCut + 1;
    YRSprite* half = numbered("seaweed", n, "_001");
    // A seaweed is cut when the scissors rise past the bottom edge of its first half. At most one
    // is cut for each move, so a quick stroke needs further moves for the next one.
    if (half && n <= kSeaweeds && worldOf(scissors).y > rectOf(half).getMinY()) cutSeaweed(n);
    if (seaweedCut >= kSeaweeds) {
        scissors->endThisTouch(event->touch);
        if (YRSprite* h = sprite("hint")) {
            h->stopActionByTag(kTagBlink);
            h->setVisible(false);
        }
        Common::sound.stop("P008:shear");
        if (scissorsSkeleton) {
            scissorsSkeleton->removeFromParentAndCleanup(true);
            scissorsSkeleton = nullptr;
        }
        // The scissors take themselves home from here. releaseScissors returns early once all the
        // seaweed is cut, so a finger lifted now does not start a second trip.
        scissors->setMoveAble(false);
        scissors->setVisible(true);
        eng::WeakRef<YRSprite> weak(scissors);
        sendHome(scissors, 0.5f, [this, weak] {
            if (YRSprite* s = weak.get()) s->setVisible(false);
            if (YRSprite* icon = sprite("scissors")) icon->setVisible(true);
            addStarOnFinishedTool("scissors");
            toolsBack();
            checkGameFinished();
        });
    }
    return false;
}

void P008_Swimming::cutSeaweed(int n) {
    // The number doubles as the progress counter, which is why seaweeds must be cut in order
    // without gaps.
    seaweedCut = n;
    for (int part = 1; part <= 2; ++part) {
        YRSprite* half = numbered("seaweed", n, part == 1 ? "_001" : "_002");
        if (!half) continue;
        const float turn = part == 1 ? -45.0f : 45.0f;
        const eng::Vec2 by(part == 1 ? -60.0f : 60.0f, -100.0f);
        // The halves part in half a second, the first turning and drifting left, the second right.
        // They then fall another 500 and are hidden.
        half->runAction(eng::Sequence::create(
            {eng::Spawn::create(eng::RotateBy::create(0.5f, turn), eng::MoveBy::create(0.5f, by)),
             eng::MoveBy::create(2.0f, eng::Vec2(0, -500)), eng::Hide::create()}));
    }
    beginTipTiming();
}

void P008_Swimming::releaseScissors(YRSprite* scissors) {
    Common::sound.stop("P008:shear");
    if (seaweedCut >= kSeaweeds) return;
    // Letting go in the middle of the work leaves the scissors where they are, still engaged. Only
    // the animation is put away, and the next touch carries on from the same seaweed.
    if (scissorsEngaged) {
        if (scissorsSkeleton) {
            scissorsSkeleton->stopAllAnimation();
            scissorsSkeleton->setVisible(false);
        }
        scissors->setVisible(true);
        controlTool(true, nullptr);
        return;
    }
    if (!scissors->isMoveAble()) return;  // on its way to the hint
    eng::WeakRef<YRSprite> weak(scissors);
    // The hint was never reached, so its blink is ended and the icon takes the place of the
    // working sprite.
    sendHome(scissors, 0.5f, [this, weak] {
        if (YRSprite* h = sprite("hint")) {
            h->stopActionByTag(kTagBlink);
            h->setVisible(false);
        }
        if (YRSprite* icon = sprite("scissors")) icon->setVisible(true);
        if (YRSprite* s = weak.get()) s->setVisible(false);
        toolsBack();
    });
}

// ---- animals: hammer, pliers, bucket ----

bool P008_Swimming::moveHammer(YRSprite* hammer, YRTouchEvent* event) {
    const eng::Rect rect = rectOf(hammer);
    for (int i = 0; i < 3; ++i) {
        YRSkeletonAnimation* a = animal(i);
        // Only animals that still cling can be hit, and the first match in index order is taken. A
        // stunned one is passed over even if the hammer covers it.
        if (!a || animalStatus[i] != kClinging || !rect.intersectsRect(rectOf(a))) continue;
        hammer->setEnabled(false, false);
        hammer->setMoveAble(false);
        hammer->endThisTouch(event->touch);
        // The hammer stops up and to the right of the animal, a little farther away for the
        // octopus than for the other two.
        const eng::Vec2 hit = worldOf(a) + (i == 0 ? eng::Vec2(100, 100) : eng::Vec2(70, 85));
        eng::WeakRef<YRSprite> weak(hammer);
        // The blow is timed in steps: 0.5 seconds to glide, 0.05 until the animal reacts, 0.25 for
        // the rest of the swing and 0.5 for the way home. During this the hammer is not moveable,
        // so a release of the finger changes nothing.
        hammer->runAction(eng::Sequence::create({
            eng::MoveTo::create(0.5f, hammer->getParent()->convertToNodeSpace(hit)),
            eng::CallFunc::create([this, weak] {
                YRSprite* h = weak.get();
                if (!h) return;
                h->setVisible(false);
                if (!hammerSkeleton && h->getParent()) {
                    hammerSkeleton = YRSkeletonAnimation::createWithFile("game/skeleton/p008/cz.json", "game/skeleton/p008/cz.atlas");
                    if (hammerSkeleton) {
                        hammerSkeleton->setScale(0.5f);
                        h->getParent()->addChild(hammerSkeleton, h->getLocalZOrder() + 1);
                    }
                }
                if (hammerSkeleton) {
                    hammerSkeleton->setPosition(h->getPosition());
                    hammerSkeleton->setVisible(true);
                    hammerSkeleton->playAnimation("animation", false);
                }
            }),
            eng::DelayTime::create(0.05f),
            eng::CallFunc::create([this, i] { onAnimalHammered(i); }),
            eng::DelayTime::create(0.25f),
            eng::CallFunc::create([this, weak] {
                YRSprite* h = weak.get();
                if (!h) return;
                if (hammerSkeleton) hammerSkeleton->setVisible(false);
                h->setVisible(true);
                sendHome(h, 0.5f, [this, weak] {
                    YRSprite* back = weak.get();
                    if (back) back->setMoveAble(true);
                    if (back) back->setVisible(false);
                    if (YRSprite* icon = sprite("hammer")) icon->setVisible(true);
                    // An animal already in the bucket counts as stunned too. The comparison relies
                    // on kInBucket being numbered above kStunned.
                    const bool allStunned = std::all_of(animalStatus.begin(), animalStatus.end(),
                                                        [](int s) { return s >= kStunned; });
                    if (allStunned) addStarOnFinishedTool("hammer");
                    toolsBack();
                });
            }),
        }));
        return false;
    }
    return true;
}

void P008_Swimming::onAnimalHammered(int index) {
    YRSkeletonAnimation* a = animal(index);
    Common::sound.play("P008:hammer");
    if (!a) return;
    // Squashes the animal to 90 percent of its height and back. Both scales are read here, before
    // the squash begins, so the second step returns to the original size.
    a->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, a->getScaleX(), a->getScaleY() * 0.9f),
                                       eng::ScaleTo::create(0.2f, a->getScaleX(), a->getScaleY())));
    // One reaction, then a looping dazed state that lasts until the pliers take hold.
    a->playAnimation("animation2", false);
    a->addAnimation("animation3", true, 0, 0);
    animalStatus[index] = kStunned;
    Common::sound.play("P008:dizzy");
}

void P008_Swimming::onAnimalAnimComplete(int, const std::string& name) {
    // animation4 is played once when the pliers grip an animal, so the struggling sound is heard
    // as that animation ends.
    if (name == "animation4") Common::sound.play("P008:struggle");
}

bool P008_Swimming::movePliers(YRSprite* pliers, YRTouchEvent* event) {
    YRSprite* bucket = sprite("bucket");
    // Two flags describe the pliers. Moveable and not holding means searching; holding but not
    // moveable means closing on an animal; both set means carrying; neither means the animal is
    // dropping into the bucket. releasePliers reads the same pairs, so keep them in step.
    if (!pliersHolding) {
        if (!pliers->isMoveAble()) return false;
        const eng::Rect rect = rectOf(pliers);
        for (int i = 0; i < 3; ++i) {
            YRSkeletonAnimation* a = animal(i);
            // Only a stunned animal lets go: one that still clings is not taken.
            if (!a || animalStatus[i] != kStunned || !rect.intersectsRect(rectOf(a))) continue;
            heldAnimal = i;
            pliers->setMoveAble(false);
            pliersHolding = true;
            // The same offset of (35, 50) is subtracted while carrying, so the animal does not
            // jump when the grip ends and the drag begins.
            const eng::Vec2 grip = worldOf(a) + eng::Vec2(35, 50);
            eng::WeakRef<YRSprite> weak(pliers);
            pliers->runAction(eng::Sequence::create(
                eng::MoveTo::create(0.25f, pliers->getParent()->convertToNodeSpace(grip)), eng::CallFunc::create([this, weak, i] {
                    YRSprite* p = weak.get();
                    if (!p) return;
                    p->setMoveAble(true);
                    p->setVisible(false);
                    if (YRSkeletonAnimation* held = animal(i)) {
                        held->playAnimation("animation4", false);
                        held->addAnimation("animation5", true, 0, 0);
                    }
                    moveInContainer(sprite("bucket"));
                    Common::sound.play("P008:drag");
                    // A finger lifted during the grip was ignored by releasePliers, because the
                    // pliers were not moveable then. That release is carried out here instead, so
                    // the animal is not left hanging.
                    if (!p->isTouching()) releasePliers(p);  // let go on the way
                })));
            return false;
        }
        return true;
    }
    if (!pliers->isMoveAble()) return false;
    pliers->setPosition(event->position);
    YRSkeletonAnimation* a = animal(heldAnimal);
    if (a && a->getParent()) a->setPosition(a->getParent()->convertToNodeSpace(worldOf(pliers) - eng::Vec2(35, 50)));
    if (!bucket) return false;
    // The bucket may still have been sliding out when the grip ended, and that call then did
    // nothing. Asking again on later moves brings it in as soon as it is back at rest.
    if (int(bucket->getUserTag()) == kContainerOut) moveInContainer(bucket);
    const eng::Rect b = rectOf(bucket);
    // The drop zone starts at three quarters of the bucket's height and is one full height tall. A
    // bucket from 0 to 200 accepts the pliers between 150 and 350, so the animal has to come in
    // from above.
    const eng::Rect top(b.getMinX(), b.getMinY() + 0.75f * b.size.height, b.size.width, b.size.height);
    if (int(bucket->getUserTag()) != kContainerIn || !a || !rectOf(pliers).intersectsRect(top)) return false;

    const int i = heldAnimal;
    animalStatus[i] = kInBucket;
    pliersHolding = false;
    heldAnimal = -1;
    // Holds a reference while the animal has no parent. Without it, removal from the old parent
    // could free the animal before it is added to the new one.
    eng::RefPtr<YRSkeletonAnimation> keep(a);
    const eng::Vec2 world = worldOf(a);
    a->removeFromParentAndCleanup(false);
    bucket->getParent()->addChild(a, bucket->getLocalZOrder());
    // The world position is taken before the change of parent and converted back afterwards, so
    // the animal stays where it was on the screen.
    a->setPosition(bucket->getParent()->convertToNodeSpace(world));
    const float height = b.size.height;
    // With the bucket anchored at its middle, the last term takes off half the height. At a height
    // of 200 the octopus goes to 450 - 100 = 350 above the bucket's position and the others to 350
    // - 100 = 250.
    const eng::Vec2 into = bucket->getPosition() + eng::Vec2(30, (i == 0 ? 2.25f : 1.75f) * height) -
                           eng::Vec2(0, height * 0.5f * (1 - bucket->getAnchorPoint().y) * 2);
    const eng::skel::AnimationClip* put = a->getAnimation("animation6");
    // The waits below depend on the length of this animation; half a second stands in when it is
    // not found.
    const float putSeconds = put ? put->duration : 0.5f;
    eng::WeakRef<YRSkeletonAnimation> weakAnimal(a);
    a->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.25f, into),
        eng::CallFunc::create([weakAnimal] {
            if (YRSkeletonAnimation* an = weakAnimal.get()) an->playAnimation("animation6", false);
            Common::sound.play("P008:put");
        }),
        eng::DelayTime::create(putSeconds),
        eng::CallFunc::create([this, weakAnimal] {
            YRSkeletonAnimation* an = weakAnimal.get();
            YRSprite* bk = sprite("bucket");
            if (!an || !bk) return;
            // The animal is tied to the bucket before the bucket leaves, so they slide out
            // together. It is hidden half a second later, which is how long the slide takes.
            an->followNode(bk, an->getPosition() - bk->getPosition(), false, false);
            an->playAnimation("animation3", true);
            moveOutContainer(bk);
        }),
        eng::DelayTime::create(0.5f),
        eng::Hide::create(),
    }));
    pliers->setMoveAble(false);
    pliers->endThisTouch(event->touch);
    eng::WeakRef<YRSprite> weak(pliers);
    pliers->runAction(eng::Sequence::create(
        eng::DelayTime::create(putSeconds + 0.25f), eng::CallFunc::create([this, weak] {
            YRSprite* p = weak.get();
            if (!p) return;
            p->setVisible(true);
            sendHome(p, 0.5f, [this, weak] {
                if (YRSprite* back = weak.get()) {
                    back->setVisible(false);
                    back->setMoveAble(true);
                }
                if (YRSprite* icon = sprite("pliers")) icon->setVisible(true);
                if (std::all_of(animalStatus.begin(), animalStatus.end(), [](int s) { return s == kInBucket; }))
                    addStarOnFinishedTool("pliers");
                toolsBack();
            });
        })));
    return false;
}

void P008_Swimming::releasePliers(YRSprite* pliers) {
    if (!pliers->isMoveAble() && !pliersHolding) return;  // dropping into the bucket: it comes home by itself
    if (!pliers->isMoveAble()) return;                    // still gripping: settled when the grip ends
    // Let go while carrying: the animal slides back to its saved place. Its status remains
    // kStunned, so it can be picked up again without another blow.
    if (pliersHolding) {
        if (YRSkeletonAnimation* a = animal(heldAnimal)) {
            a->playAnimation("animation3", true);
            a->stopAllActions();
            a->runAction(eng::MoveTo::create(0.5f, a->getSavedPosition()));
        }
        pliersHolding = false;
        heldAnimal = -1;
        moveOutContainer(sprite("bucket"));
    }
    pliers->setVisible(true);
    eng::WeakRef<YRSprite> weak(pliers);
    sendHome(pliers, 0.5f, [this, weak] {
        if (YRSprite* p = weak.get()) p->setVisible(false);
        if (YRSprite* icon = sprite("pliers")) icon->setVisible(true);
        toolsBack();
    });
}

// ---- containers ----

void P008_Swimming::moveInContainer(eng::Node* container) {
    // A container goes round four states: out, coming in, in, going out. Sliding in starts only
    // from out, so the drag handlers may call this on each move without adding a second slide.
    YRBase* base = YRBase::convertToYRBase(container);
    if (!base || int(base->getUserTag()) != kContainerOut) return;
    base->setUserTag(kContainerComingIn);
    container->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(700, 0)), eng::CallFunc::create([base] {
                                                   base->setUserTag(kContainerIn);
                                               })));
}

void P008_Swimming::moveOutContainer(eng::Node* container) {
    YRBase* base = YRBase::convertToYRBase(container);
    if (!base || int(base->getUserTag()) != kContainerIn) return;
    base->setUserTag(kContainerGoingOut);
    // Returns to the saved position instead of moving back by 700, so repeated trips cannot add up
    // to a drift.
    container->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, base->getSavedPosition()),
                                               eng::CallFunc::create([base] { base->setUserTag(kContainerOut); })));
}

// ---- spines: tweezers, plate ----

bool P008_Swimming::moveTweezers(YRSprite* tweezers, YRTouchEvent* event) {
    // The string "mov" marks the short glides to a spine or to the plate. Moves of the finger are
    // ignored during them, or they would pull the tweezers off their path.
    if (tweezers->getUserString() == "mov" || !tweezers->isMoveAble()) return false;
    YRSprite* plate = sprite("plate");
    // Zero means that nothing is held, which works because spines are numbered from 1.
    if (urchinHeld == 0) {
        tweezers->setPosition(event->position);
        const eng::Rect rect = rectOf(tweezers);
        for (int n = 1; n <= 8; ++n) {
            YRSprite* spine = numbered("urchin", n);
            // Visibility is the record of which spines remain: those not drawn at the start and
            // those already pulled are hidden alike.
            if (!spine || !spine->isVisible() || !rect.intersectsRect(rectOf(spine))) continue;
            tweezers->setMoveAble(false);
            spine->stopActionByTag(kTagPulse);
            // The pulse may be stopped halfway through a shrink, so the resting scale is put back
            // by hand.
            spine->setScale(spine->getSavedScale());
            tweezers->setUserString("mov");
            const eng::Vec2 by = worldOf(spine) + eng::Vec2(40, 25) - worldOf(tweezers);
            eng::WeakRef<YRSprite> weak(tweezers);
            tweezers->runAction(eng::Sequence::create(eng::MoveBy::create(0.25f, by), eng::CallFunc::create([this, weak, n] {
                                                          YRSprite* t = weak.get();
                                                          if (!t) return;
                                                          Common::sound.play("General:pickup");
                                                          t->setUserString("");
                                                          t->setMoveAble(true);
                                                          // The spine's own sprite is hidden and the tweezers
                                                          // change to a picture that includes it. Nothing has
                                                          // to be carried along, and urchinHeld remembers
                                                          // which spine to bring back if it is dropped.
                                                          if (YRSprite* s = numbered("urchin", n)) s->setVisible(false);
                                                          urchinHeld = n;
                                                          t->loadSpriteTexture("game/p008/tweezers/tweezerur.png", false, true);
                                                          moveInContainer(sprite("plate"));
                                                          if (boySkeleton) {
                                                              boySkeleton->stopAllActions();
                                                              boySkeleton->playAnimation("aniPain", false);
                                                          }
                                                          Common::sound.play("P008:brother_cry");
                                                          // The release that came during the glide was put off
                                                          // by the "mov" mark, and it is dealt with now.
                                                          if (!t->isTouching()) releaseTweezers(t);
                                                      })));
            return false;
        }
        return false;
    }
    tweezers->setPosition(event->position);
    if (!plate) return false;
    if (int(plate->getUserTag()) == kContainerOut) moveInContainer(plate);
    if (int(plate->getUserTag()) != kContainerIn || !rectOf(tweezers).intersectsRect(rectOf(plate))) return false;
    tweezers->setMoveAble(false);
    tweezers->setUserString("mov");
    const eng::Vec2 by = worldOf(plate) + eng::Vec2(60, 60) - worldOf(tweezers);
    eng::WeakRef<YRSprite> weak(tweezers);
    tweezers->runAction(eng::Sequence::create(eng::MoveBy::create(0.25f, by), eng::CallFunc::create([this, weak, by] {
        YRSprite* t = weak.get();
        YRSprite* p = sprite("plate");
        if (!t) return;
        t->setUserString("");
        t->setMoveAble(true);
        t->loadSpriteTexture("game/p008/tweezers/tweezers_1.png", false, true);
        urchinHeld = 0;
        Common::sound.play("Game:tray");
        if (p) {
            auto* onPlate = dynamic_cast<YRSprite*>(p->getChildByTag(kTagPlateSpine));
            // The spine shown on the plate is made once and found again by its tag on later
            // visits. It is hidden after half a second, the time the plate needs to slide out.
            if (!onPlate && (onPlate = YRSprite::create("game/p008/urchin_1.png", true))) {
                onPlate->setTag(kTagPlateSpine);
                onPlate->setPosition(p->getContentSize().width / 2, p->getContentSize().height / 2);
                p->addChild(onPlate, 10);
            }
            if (onPlate) {
                onPlate->stopAllActions();
                onPlate->setVisible(true);
                onPlate->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::Hide::create()));
            }
            moveOutContainer(p);
        }
        ++spinesRemoved;
        if (spinesRemoved >= kSpines) {
            // Together with the full count this tells releaseTweezers that the final trip home is
            // already under way.
            t->setMoveAble(false);
            sendHome(t, 0.5f, [this, weak] {
                if (YRSprite* back = weak.get()) back->setVisible(false);
                if (YRSprite* icon = sprite("tweezers")) icon->setVisible(true);
                addStarOnFinishedTool("tweezers");
                toolsBack();
                checkGameFinished();
            });
            return;
        }
        if (!t->isTouching()) {
            releaseTweezers(t);
            return;
        }
        // The finger is still down, so the tweezers undo the glide to the plate and return to
        // where they were being held, ready for the next spine.
        t->runAction(eng::MoveBy::create(0.1f, -by));
    })));
    return false;
}

void P008_Swimming::releaseTweezers(YRSprite* tweezers) {
    if (tweezers->getUserString() == "mov") return;  // settled when the move ends
    if (!tweezers->isMoveAble() && spinesRemoved >= kSpines) return;
    if (urchinHeld > 0) {
        // Dropped before reaching the plate: the spine shows again at its old place and pulses as
        // before, now with a fixed rest of 0.4 seconds. It was never counted, so spinesRemoved
        // needs no correction.
        if (YRSprite* spine = numbered("urchin", urchinHeld)) {
            spine->setVisible(true);
            auto* pulse = eng::RepeatForever::create(eng::Sequence::create(
                {eng::ScaleTo::create(0.25f, 0.85f * spine->getSavedScale()),
                 eng::ScaleTo::create(0.25f, spine->getSavedScale()), eng::DelayTime::create(0.4f)}));
            pulse->setTag(kTagPulse);
            spine->runAction(pulse);
        }
        tweezers->loadSpriteTexture("game/p008/tweezers/tweezers_1.png", false, true);
        urchinHeld = 0;
        moveOutContainer(sprite("plate"));
    }
    tweezers->setMoveAble(true);
    eng::WeakRef<YRSprite> weak(tweezers);
    sendHome(tweezers, 0.5f, [this, weak] {
        if (YRSprite* t = weak.get()) t->setVisible(false);
        if (YRSprite* icon = sprite("tweezers")) icon->setVisible(true);
        toolsBack();
    });
}

// ---- grazes: ointment ----

void P008_Swimming::takeOintment(YRSprite* tube, YRTouchEvent* event) {
    // Each time the tube is picked up it is full again, with a new picture order and both counters
    // at zero.
    ointmentSequence = randomOintmentSequence();
    ointmentUsed = 0;
    ointmentMoves = 0;
    if (YRSprite* icon = sprite("ointment")) icon->loadSpriteTexture("game/p008/unguenton.png", false, true);
    char picture[64];
    std::snprintf(picture, sizeof picture, "game/p008/unguent/unguent%02d.png", ointmentSequence[0]);
    tube->loadSpriteTexture(picture, false, true);
    tube->setVisible(true);
    tube->setMoveAble(true);
    if (event && event->touch && tube->getParent()) {
        const eng::Rect rect = rectOf(tube);
        // The finger holds a point a quarter of the tube's size beyond its lower right corner, so
        // the tube stays visible beside the finger. For a tube from 100 to 200 both ways this is
        // (225, 75).
        const eng::Vec2 grip(rect.getMinX() + 1.25f * rect.size.width, rect.getMinY() - 0.25f * rect.size.height);
        const eng::Vec2 by = event->touch->getLocation() - grip;
        tube->runAction(eng::MoveBy::create(0.1f, by));
    }
    Common::sound.play("P008:unguent");
}

bool P008_Swimming::moveOintment(YRSprite* tube, YRTouchEvent* event) {
    // An empty tube does nothing more, even for the moves of the finger that
    // arrive before its touch has ended.
    if (!tube->isMoveAble() || !tube->isVisible() || ointmentUsed >= kOintmentSteps ||
        ointmentSequence.size() < size_t(kOintmentSteps))
        return false;
    // The short slide to the finger may still be running and would work against the position set
    // next.
    tube->stopAllActions();
    tube->setPosition(event->position);
    // The test uses the tube's position as a single point, not its rectangle, so merely brushing a
    // graze with the edge of the picture does nothing.
    const eng::Vec2 at = worldOf(tube);
    for (int n = 1; n <= 6; ++n) {
        YRSprite* graze = numbered("wound", n);
        if (!graze || graze->getTag() == kTagHealed || !rectOf(graze).containsPoint(at)) continue;
        // Only every kMovesPerStep-th move over a graze uses ointment. The count is shared by the
        // grazes and carries over when the tube passes from one to another.
        if (++ointmentMoves < kMovesPerStep) continue;
        ointmentMoves = 0;
        Common::sound.play("P008:unguent");
        ++ointmentUsed;
        // An emptied tube is reset and hidden at once, but the step that emptied it still counts
        // for the graze below.
        if (ointmentUsed >= kOintmentSteps) {
            tube->endThisTouch(event->touch);
            onOintmentFinish();
        } else {
            char picture[64];
            std::snprintf(picture, sizeof picture, "game/p008/unguent/unguent%02d.png", ointmentSequence[ointmentUsed]);
            tube->loadSpriteTexture(picture, false, true);
            // Dividing by the current scale makes each step take about 0.025 off it: from 1.0 the
            // factor is 0.975, from 0.5 it is 0.95, giving 0.475. The lower limit of 0.05 keeps
            // the division away from zero.
            tube->runAction(eng::ScaleBy::create(0.05f, 1.0f - 0.025f / std::max(0.05f, tube->getScaleX())));
        }
        // A fully opaque graze goes 255, 215, 175, 135, 95, and the fifth step finds 95 and heals
        // it. The tube's 13 steps are thus enough for two such grazes, with three steps left over.
        if (graze->getOpacity() > 103) {
            graze->setOpacity(uint8_t(graze->getOpacity() - 40));
        } else {
            Common::sound.play("P008:bind");
            // Tagged before the fade begins, so moves arriving during the fade no longer find this
            // graze.
            graze->setTag(kTagHealed);
            graze->runAction(eng::Sequence::create(eng::FadeOut::create(0.25f), eng::Hide::create()));
            ++grazesHealed;
            if (grazesHealed >= kGrazes) {
                tube->setMoveAble(false);
                tube->endThisTouch(event->touch);
                auto done = [this] {
                    addStarOnFinishedTool("ointment");
                    onOintmentFinish();
                    checkGameFinished();
                };
                // If the last step also emptied the tube, it is already hidden and back in place,
                // and the closing work runs straight away. Otherwise it waits for the trip home.
                if (tube->isVisible()) sendHome(tube, 0.5f, done);
                else done();
            }
        }
        // One move treats one graze at most, even where two overlap.
        break;
    }
    return false;
}

void P008_Swimming::onOintmentFinish() {
    YRSprite* tube = sprite("ointment2");
    if (tube) {
        tube->stopAllActions();
        tube->setVisible(false);
        // Put back directly, because the tube may have run empty far from home. The scale is
        // restored as well, since squeezing has shrunk it.
        tube->setPosition(tube->getSavedPosition());
        tube->setScale(tube->getSavedScale());
        tube->setMoveAble(true);
    }
    if (YRSprite* icon = sprite("ointment")) icon->loadSpriteTexture("game/p008/jar.png", false, true);
    toolsBack();
}

// ---- the end ----

void P008_Swimming::checkGameFinished() {
    // The tasks may be completed in any order, so this is asked after each of those that end in a
    // counter. The animals have no test of their own here.
    if (finished || seaweedCut < kSeaweeds || grazesHealed < kGrazes || swellingsBandaged < kSwellings ||
        spinesRemoved < kSpines)
        return;
    onGameFinished();
}

void P008_Swimming::onGameFinished() {
    if (finished) return;
    // Set before anything else: it refuses further touches, stops new tips and keeps the pain
    // animation from leading back to the sad one.
    finished = true;
    hideTip();
    if (boySkeleton) {
        boySkeleton->stopAllActions();
        boySkeleton->playAnimation("aniHappy", true);
    }
    Common::sound.play("Game:brother_thx");
    PBase::onGameFinished();
}

// ---- idle tip ----

void P008_Swimming::beginTipTiming() {
    tipTimer = 0;
    tipTimerRunning = true;
}

void P008_Swimming::update(float dt) {
    // The glow is updated on every frame, even while the tip timer is stopped.
    updateGlow(dt);
    if (!tipTimerRunning) return;
    tipTimer += dt;
    if (tipTimer > kTipSeconds) showTip();
}

// Walks through the work in a fixed order and returns the tool for the first task that is
// unfinished, with the thing to use it on in target. The target can stay null, in which case
// showTip points at nothing.
YRSprite* P008_Swimming::findTipToolSprite(eng::Node** target) const {
    *target = nullptr;
    if (seaweedCut < kSeaweeds) {
        *target = numbered("seaweed", 2, "_001");
        return sprite("scissors");
    }
    if (grazesHealed < kGrazes) {
        for (int n = 1; n <= 6 && !*target; ++n)
            if (YRSprite* g = numbered("wound", n); g && g->isVisible() && g->getOpacity() > 0 && g->getTag() != kTagHealed)
                *target = g;
        return sprite("ointment");
    }
    // The status is the outer loop, so clinging animals come before stunned ones. With the octopus
    // stunned and the crab still clinging, the tip is the hammer on the crab, not the pliers on
    // the octopus.
    for (int status : {kClinging, kStunned})
        for (int i = 0; i < 3; ++i)
            if (animalStatus[i] == status) {
                *target = animal(i);
                return sprite(status == kClinging ? "hammer" : "pliers");
            }
    if (swellingsBandaged < kSwellings) {
        for (int k = 1; k <= kSwellings && !*target; ++k)
            if (canBandage(k)) *target = numbered("swelling", k);
        return sprite("bandage");
    }
    if (spinesRemoved < kSpines) {
        for (int n = 1; n <= 8 && !*target; ++n)
            if (YRSprite* s = numbered("urchin", n); s && s->isVisible()) *target = s;
        return sprite("tweezers");
    }
    return nullptr;
}

void P008_Swimming::showTip() {
    // One tip for each quiet spell: the timer stays off until beginTipTiming starts it again.
    tipTimerRunning = false;
    if (finished || swellingBeingBandaged) return;
    Common::sound.play("P008:P008_tip");
    eng::Node* target = nullptr;
    YRSprite* tool = findTipToolSprite(&target);
    if (!tool || !target) return;
    // The finger is created at the first tip and then kept; hideTip only hides it.
    if (!tipFinger) {
        tipFinger = YRSprite::create("game/common/shouzhi.png", true);
        if (!tipFinger) return;
        tipFinger->setName("tipFinger");
        // Anchored at its top left corner, so that corner of the picture is what lies on the tool
        // and on the target.
        tipFinger->setAnchorPoint(eng::Vec2(0, 1));
        addChild(tipFinger, kZOrderTip);
    }
    showFingerTip(tipFinger, worldOf(tool), worldOf(target), 200);
}

void P008_Swimming::hideTip() {
    // Stopping the timer here keeps a tip from appearing while a tool has just been picked up. The
    // sound and the finger's movement are cut off as well, in case a tip is already running.
    tipTimerRunning = false;
    Common::sound.stop("P008:P008_tip");
    if (tipFinger) {
        tipFinger->stopActionByTag(kTagTip);
        tipFinger->setVisible(false);
    }
}
