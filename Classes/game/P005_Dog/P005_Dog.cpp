/*
 * Runs a scene in which a dog caught in a net is cut free and then treated with tools dragged from
 * the side bars. The set-up builds the dog, binds wounds and a hidden spot to its bones and leaves
 * the tools locked; cutting the net through afterCut unlocks them. Tool drags then go through the
 * shared onToolTouch handlers, which pass the position to a test such as dealLens or dealGlue, and
 * a hit opens a dialog or feeds the dog. User tags on the tools carry the state between these
 * calls, and addTaskDone counts finished steps until the last one ends the game.
 */
#include "Classes/game/P005_Dog/P005_Dog.h"

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderTarget.h"
#include "framework/nodes/YRButton.h"
#include "engine/platform/SettingsStore.h"
#include "framework/animation/Character.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/animation/YRSpriteShader.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"

namespace {
// Constructed during static initialisation, it ties the game number to the scene factory; nothing
// else here names the object, yet it must stay.
PLoader s_dogLoader(GameNumber::DogHurt, &P005_Dog::createScene);


constexpr float kDogScale = 1.25f;
// How long a released tool takes to glide back; dogAniCompleted adds a hundredth of a second to it
// so that its star comes after the glide.
constexpr float kToolHomeSeconds = 0.2f;
constexpr int kZOrderLifted = 1000;
// These names are the keys of the two timers: schedule and unschedule must use the same one, or
// the timer keeps running.
const char* const kIdleCheck = "checkDoing";
const char* const kLensCheck = "checkBugParticle";

}  // namespace

// A node's position is given in its parent's space, so the parent does the conversion, not the
// node itself.
eng::Vec2 P005_Dog::worldOf(eng::Node* node) {
    return node && node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : eng::Vec2();
}

int P005_Dog::s_finishedTasks = 0;
int P005_Dog::s_bandageStage = 0;

// Defined here and not in the header because the RefPtr members point to types that the header
// only forward-declares and that are complete here.
P005_Dog::~P005_Dog() = default;

int P005_Dog::finishedTaskCount() { return s_finishedTasks; }
int P005_Dog::bandageStage() { return s_bandageStage; }
bool P005_Dog::isGameFinish() const { return s_finishedTasks == kTasks; }

// The order matters: the necklet and the bone-bound wounds need the dog, and the dog and tools
// need the scene layout. Each later step copes with a missing dog by itself.
bool P005_Dog::init() {
    if (!PBase::init()) return false;
    // The counters are static and outlive a scene, so a second visit would start with the old
    // game's tasks without this reset.
    s_finishedTasks = 0;
    s_bandageStage = 0;
    initSceneJson("game/json/P005.json");
    if (!sceneJson) return true;  // logged by the reader; "back" still leaves
    sceneJson->playAnimation("cloudAni", false, true, nullptr, nullptr);
    bandagePanel = sceneJson->getSubLayer("bandage");

    YRSkeletonAnimation* holder = sceneJson->getSubSkeleton("dogAni");
    if (holder && holder->getParent()) {
        // The holder only marks the place and the draw order for the real dog, which is added to
        // the same parent.
        holder->setVisible(false);
        if (Character* character = Character::create("game/skeleton/npc/dog/dog2/dog2.json",
                                                     "game/skeleton/npc/dog/dog2/dog2.atlas", "eyel", "eyer")) {
            // Puts the character half the holder's height lower: a holder at y 400 that is 300
            // high gives y 250.
            character->setPosition(holder->getPositionX(), holder->getPositionY() - holder->getContentSize().height / 2);
            holder->getParent()->addChild(character, holder->getLocalZOrder());
            dog = character->getSkeleton();
            dog->setName("dog");
            dog->setScale(kDogScale);
            dog->playAnimation("aniIdle", true, 0);
            // Reports the end of an animation on any track; dogAniCompleted picks out the eating
            // one by its track number.
            dog->setCompleteListener([this](eng::skel::PlayEntry* entry) {
                if (entry) dogAniCompleted(entry->trackIndex());
            });
        }
    }
    dressBrokenNecklet();
    initDiseases(3, wounds, 5, "wound", "game/p005/hurt.png", 1.0f);
    initDiseases(1, spots, 3, "wound", "game/common/toolbar.png", 1.0f);
    for (YRSprite* wound : wounds) wound->setName("wound");
    for (YRSprite* spot : spots) {
        // The spot starts hidden and fully transparent; its sprite only serves as a position and a
        // visibility switch for the lens checks.
        spot->setName("lensSpot");
        spot->setOpacity(0);
        spot->setVisible(false);
        playParticle("particles/firefly.plist", spot, spot->getPositionWorld(), kZOrderParticle);
    }
    initCut();
    preInitTools();
    if (YRLayer* layer = sceneJson->getSubLayer("dog_layer")) layer->setIgnoreAnchorPointForPosition(false);
    initTime();
    return true;
}

// Slides both tool bars in from outside the screen. With a visible width of 960 from x 0 and a
// right bar 120 wide, that bar runs from 1080 to 840, while the left one ends at 70.
void P005_Dog::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    if (!sceneJson) return;
    if (YRLayer* right = sceneJson->getSubLayer("toolRight")) {
        const float width = right->getContentSize().width;
        right->setPositionX(visibleOrigin.x + visibleSize.width + width);
        right->runAction(eng::MoveTo::create(
            0.3f, eng::Vec2(visibleOrigin.x + visibleSize.width - width, right->getPositionY())));
    }
    if (YRLayer* left = sceneJson->getSubLayer("toolLeft")) {
        left->setPositionX(visibleOrigin.x - left->getContentSize().width);
        left->runAction(eng::MoveTo::create(0.3f, eng::Vec2(visibleOrigin.x + 70, left->getPositionY())));
    }
    Common::sound.play("General:sfx_01");
}

void P005_Dog::onExit() {
    unscheduleUpdate();
    PBase::onExit();
}

// ---- set-up ----

void P005_Dog::dressBrokenNecklet() {
    // The stored value is not taken on faith: the rules may replace it, and afterwards the broken
    // picture must exist as a file. So neckletPath is settled even when there is no dog to wear
    // it.
    const std::string saved = eng::SettingsStore::getInstance()->getStringForKey("necklet", "");
    neckletPath = DogCareRules::neckletPicture(saved);
    if (neckletPath != saved && !saved.empty())
        eng::log(eng::LogLevel::Warn, "P005_Dog", "the saved necklet \"%s\" is no necklet picture; the first one is worn",
                 saved.c_str());
    // A necklet whose broken picture is missing (another game's choice we do not know) falls back too.
    if (!eng::FileUtils::getInstance()->isFileExist(DogCareRules::neckletVariant(neckletPath, "_bad.png")))
        neckletPath = DogCareRules::kFirstNecklet;
    if (!dog) return;
    // The dog carries two necklet slots; only the broken one gets its picture here, and dealGlue
    // later looks for that slot's position.
    dog->setSlotTexture("necklet_bad", DogCareRules::neckletVariant(neckletPath, "_bad.png"), "RGBA8888", false);
    dog->setSlotOpacity("necklet_good", 0);  // the whole one only when it is mended
}

// Draws bones without putting them back, so one call never uses a bone twice: 3 out of wound1 to
// wound5 gives three different places. If there are fewer candidates than asked for, the list
// simply ends up shorter.
void P005_Dog::initDiseases(int count, std::vector<YRSprite*>& list, int candidates, const std::string& prefix,
                            const char* picture, float scale) {
    YRLayer* bg = sceneJson->getSubLayer("bg");
    if (!bg || !dog) return;
    std::vector<std::string> bones;
    for (int n = 1; n <= candidates; ++n) bones.push_back(prefix + std::to_string(n));
    for (int i = 0; i < count && !bones.empty(); ++i) {
        YRSprite* sprite = YRSprite::create(picture, true);
        if (!sprite) return;
        sprite->setScale(scale);
        bg->addChild(sprite, 2);
        // One seeding for the whole game: draws in the same second would repeat otherwise.
        const int drawn = YRUtils::randomInt(static_cast<int>(bones.size()));
        // The name is copied before the erase, which would leave a reference into the vector
        // pointing at another bone or past the end.
        const std::string bone = bones[drawn];
        bones.erase(bones.begin() + drawn);
        sprite->setUserString(bone);
        dog->bindNodeToBone(sprite, bone, eng::Vec2(0, 0), true, 0, false, 1);
        // Tag 0 means untreated; dealBand sets it to 1 and then passes over that wound.
        sprite->setUserTag(0);
        list.push_back(sprite);
    }
}

// Two nodes share the cutting: a sprite dragged from the bar, and a skeleton waiting at the net
// that replaces it. The sprite's tag is 0 until it has arrived there and 2 from then on.
void P005_Dog::initCut() {
    dashed = sceneJson->getSubSprite("dashed");
    if (dashed) dashed->setVisible(false);
    scissors = sceneJson->getSubSprite("scissor");
    scissorsAnimation = sceneJson->getSubSkeleton("scissorAni");
    cutMarker = sceneJson->getSubLayer("cutpos");
    if (scissors) {
        scissors->setUserRef(sceneJson->getSubNode("scissor_0"));
        scissors->noClickMoveEffect();
        scissors->setUserTag(0);
        scissors->saveCurrentPosition();
        scissors->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onScissorTouchAble(n, e); });
        scissors->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onScissorWillMoveTo(n, e); });
        scissors->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onScissorTouchEnded(n, e); });
    }
    if (scissorsAnimation) {
        scissorsAnimation->noClickMoveEffect();
        scissorsAnimation->setHorizontalMove(false);
        scissorsAnimation->saveCurrentPosition();
        scissorsAnimation->setTouchAbleSize(eng::Size(160, 160));
        // The skeleton answers only between the arrival of the sprite and the finished cut, so the
        // net cannot be cut without fetching the scissors first.
        scissorsAnimation->setOnTouchAble(
            [this](eng::Node*, YRTouchEvent*) { return scissors && scissors->getUserTag() == 2 && !cutDone; });
        scissorsAnimation->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onCutWillMoveTo(n, e); });
        scissorsAnimation->setOnTouchEnded([this](eng::Node*, YRTouchEvent*) {
            // During a drag the marker follows the finger; on release it is set to where the
            // scissors really stopped, and the cut is judged once more.
            if (cutMarker && scissorsAnimation) cutMarker->setPositionY(scissorsAnimation->getPositionY());
            checkCut();
        });
        // The position is copied without conversion, so marker and skeleton must share the same
        // coordinate space.
        if (cutMarker) cutMarker->setPosition(scissorsAnimation->getPosition());
    }
}

// Looks the tools up and shows them as locked. Their touch handlers are bound only after the net
// is cut, so the grey look matches what they do.
void P005_Dog::preInitTools() {
    lens = sceneJson->getSubSprite("lens");
    xray = sceneJson->getSubSprite("xray");
    bottle = sceneJson->getSubSprite("bottle");
    glue = sceneJson->getSubSprite("glue");
    band = sceneJson->getSubSprite("band");
    spoon = sceneJson->getSubSprite("spoon");
    for (YRSprite* tool : {lens, bottle, glue, band}) toolToGray(tool);
    if (xray) xray->loadSpriteTextureAddSuffix("_", "1", false);
}

// Covers the tool with a grey twin one step higher in draw order that follows it. The twin is
// stored as the tool's user ref, which is how toolsRemoveGray finds it again.
void P005_Dog::toolToGray(YRSprite* tool) {
    if (!tool || !tool->getParent() || !tool->getTexture()) return;
    YRSpriteShaderGray* gray = YRSpriteShaderGray::createWithTexture(tool->getTexture());
    if (!gray) return;
    gray->setAnchorPoint(tool->getAnchorPoint());
    gray->setPosition(tool->getPosition());
    gray->followNode(tool, eng::Vec2(0, 0), true, true);
    tool->setUserRef(gray);
    tool->getParent()->addChild(gray, tool->getLocalZOrder() + 1);
}

// A see-through layer over everything: a touch stops the idle count, its end
// starts it again until the net is cut.
void P005_Dog::initTime() {
    idleTime = 0;
    // Ticks every 0.1 s, so the tip sounds after about a hundred ticks without a touch.
    schedule([this](float dt) { checkDoing(dt); }, 0.1f, kIdleCheck);
    YRLayer* watch = YRLayer::create();
    if (!watch) return;
    watch->setContentSize(winSize);
    // Touches must pass through: this layer lies above the whole scene and would otherwise keep
    // the tools from getting any.
    watch->setTouchSwallowsTouches(false);
    watch->noClickMoveEffect();
    watch->setOnTouchAble([this](eng::Node*, YRTouchEvent*) {
        unschedule(kIdleCheck);
        return true;
    });
    watch->setOnWillMoveTo([](eng::Node*, YRTouchEvent*) { return false; });
    watch->setOnTouchEnded([this](eng::Node*, YRTouchEvent*) {
        idleTime = 0;
        if (!tipFinished) schedule([this](float dt) { checkDoing(dt); }, 0.1f, kIdleCheck);
    });
    addChild(watch, 10000);
}

// Starting again from 0 after the sound makes the tip repeat at the same interval as long as
// nobody touches the screen and the net is whole.
void P005_Dog::checkDoing(float dt) {
    idleTime += dt;
    if (tipFinished || idleTime < kIdleTipSeconds) return;
    Common::sound.play("P005:P005_tip");
    idleTime = 0;
}

// ---- the net ----

void P005_Dog::raiseToolAndParent(eng::Node* tool) {
    if (auto* base = YRBase::convertToYRBase(tool)) base->saveCurrentZOrder();
    if (auto* parent = YRBase::convertToYRBase(tool->getParent())) parent->saveCurrentZOrder();
    tool->setLocalZOrder(kZOrderLifted);
    if (tool->getParent()) tool->getParent()->setLocalZOrder(kZOrderLifted);
    if (tool->getParent() && tool->getParent()->getParent()) tool->getParent()->getParent()->setLocalZOrder(kZOrderLifted);
}

void P005_Dog::restoreToolAndParentStatus(eng::Node* tool, float duration) {
    auto* base = YRBase::convertToYRBase(tool);
    if (!base) return;
    // Disabled for the way back, so the tool cannot be grabbed again before its position and draw
    // order are restored.
    base->setEnabled(false, false);
    base->restoreSavedPosition(duration);
    // The callback holds the tool weakly and does nothing if the node is gone by the time the
    // delay ends.
    eng::WeakRef<eng::Node> weak(tool);
    tool->runAction(eng::Sequence::create(eng::DelayTime::create(duration), eng::CallFunc::create([weak] {
        eng::Node* node = weak.get();
        auto* restored = YRBase::convertToYRBase(node);
        if (!restored) return;
        restored->restoreSavedZOrder();
        if (auto* parent = YRBase::convertToYRBase(node->getParent())) parent->restoreSavedZOrder();
        // The grandparent's order was not saved when it was raised, so it gets a fixed value here.
        if (node->getParent() && node->getParent()->getParent()) node->getParent()->getParent()->setLocalZOrder(40);
        restored->setEnabled(true, false);
    })));
}

bool P005_Dog::onScissorTouchAble(eng::Node* node, YRTouchEvent*) {
    // While the X-ray examination runs, its tag is 1 and the other tools refuse to be picked up.
    if (xray && xray->getUserTag() == 1) return false;
    Common::sound.play("General:sfx_03");
    scissors->loadSpriteTextureRemoveSuffix("_", false);
    raiseToolAndParent(node);
    if (scissors->getUserTag() == 0 && dashed) {
        // The old blink is stopped first, so picking the scissors up several times does not run
        // several blinks on the same line.
        dashed->stopActionByTag(kTagBlink);
        eng::Action* blink = eng::RepeatForever::create(eng::Sequence::create({
            eng::Show::create(), eng::FadeIn::create(0.2f), eng::DelayTime::create(0.2f), eng::FadeOut::create(0.2f),
            eng::Hide::create(), eng::DelayTime::create(0.2f)}));
        blink->setTag(kTagBlink);
        dashed->runAction(blink);
    }
    return true;
}

// Lets the scissors follow the finger until they overlap the dashed line, then takes them away
// from it and glides them to the skeleton's place.
bool P005_Dog::onScissorWillMoveTo(eng::Node*, YRTouchEvent* event) {
    if (!dashed || scissors->getUserTag() != 0) return true;
    if (!scissors->getContentRectInWorld().intersectsRect(dashed->getContentRectInWorld())) return true;
    // Marks the scissors as taken over: onScissorTouchEnded sees this and does not send them home
    // in the middle of the glide.
    scissors->setMoveAble(false);
    if (event && event->touch) scissors->endThisTouch(event->touch);
    const eng::Vec2 target = scissors->getParent()->convertToNodeSpace(worldOf(scissorsAnimation));
    scissors->runAction(eng::Sequence::create({eng::MoveTo::create(0.3f, target), eng::Hide::create(),
                                               eng::CallFunc::create([this] {
                                                   if (scissorsAnimation) scissorsAnimation->setVisible(true);
                                                   // Set only after the glide and the swap, so the
                                                   // skeleton refuses touches until it is really on
                                                   // screen.
                                                   scissors->setUserTag(2);
                                               })}));
    return false;
}

void P005_Dog::onScissorTouchEnded(eng::Node* node, YRTouchEvent*) {
    if (!scissors->isMoveAble()) return;
    if (dashed) {
        dashed->stopActionByTag(kTagBlink);
        dashed->setVisible(false);
    }
    restoreToolAndParentStatus(node, kToolHomeSeconds);
}

bool P005_Dog::onCutWillMoveTo(eng::Node*, YRTouchEvent* event) {
    if (cutDone || !event) return false;
    // Only the signs of the step count: (0, 5) and (-2, 0) pass, while (0, -1) and (2, 5) are
    // refused and leave the marker where it was.
    if (event->moveDelta.y < 0 || event->moveDelta.x > 0) return false;  // the net is cut upwards only
    Common::sound.play("P005:shear");
    if (cutMarker) cutMarker->setPositionY(event->position.y);
    checkCut();
    return true;
}

void P005_Dog::checkCut() {
    if (cutDone || !cutMarker || !dashed) return;
    if (cutMarker->getPositionY() <= dashed->getContentSize().height - 80) return;
    cutDone = true;
    scissorsAnimation->setUserTag(2);
    scissorsAnimation->setMoveAble(false);
    afterCut();
}

// Plays the net's fall and the dog's joy, sends the scissors home and unlocks the other tools when
// all that is over.
void P005_Dog::afterCut() {
    sceneJson->playAnimation("netAni", false, false, nullptr, nullptr);
    if (dashed) {
        dashed->stopActionByTag(kTagBlink);
        dashed->setVisible(false);
    }
    // Set as well as stopping the timer, because the watch layer would start the timer again at
    // the end of the next touch.
    tipFinished = true;
    unschedule(kIdleCheck);
    if (dog) {
        dog->playAnimation("aniHappy", false, 0);
        const eng::skel::AnimationClip* happy = dog->getAnimation("aniHappy");
        // Idle is queued behind the happy animation with that clip's length as the delay, or 0 if
        // the clip is not found.
        dog->addAnimation("aniIdle", true, 0, happy ? happy->duration : 0);
    }
    Common::sound.play("P003:dog");
    const float netSeconds = sceneJson->getAnimationDuration("netAni");
    // The steps run one after the other: 0.2 s back to the start, the swap to the draggable
    // sprite, then the full length of the net animation before any tool opens.
    scissorsAnimation->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.2f, scissorsAnimation->getSavedPosition()),
        eng::Hide::create(),
        eng::CallFunc::create([this] {
            scissors->setVisible(true);
            restoreToolAndParentStatus(scissors, kToolHomeSeconds);
            scissors->setClickAble(true);
            scissors->setMoveAble(true);
        }),
        eng::DelayTime::create(netSeconds),
        eng::CallFunc::create([this] {
            toolsRemoveGray();
            initTools();
            // Handlers are bound last, so no tool bound here can be picked up before initTools has
            // prepared what it works with.
            addListenTools();
        }),
    }));
}

// Undoes toolToGray by way of the user ref, then clears it so that the removed twin cannot be
// reached again. The freed dog is counted here as the first finished task.
void P005_Dog::toolsRemoveGray() {
    for (YRSprite* tool : {lens, glue, band, bottle}) {
        if (!tool) continue;
        if (auto* gray = dynamic_cast<eng::Node*>(tool->getUserRef())) gray->removeFromParent();
        tool->setUserRef(nullptr);
    }
    if (xray) xray->loadSpriteTextureRemoveSuffix("_", false);
    addTaskDone(scissors ? scissors->getParent() : nullptr);
}

void P005_Dog::initTools() {
    initLens();
    initXray();
    initBottle();
    initBand();
    // Frame updates start only now, so update does nothing while the dog is still in the net.
    scheduleUpdate();
}

// ---- the tools ----

void P005_Dog::addListenTools() {
    // The bottle is left out because initBottle gives it handlers of its own: it is tapped, not
    // dragged.
    for (YRSprite* tool : {lens, xray, spoon, glue, band}) addListenTool(tool);
}

void P005_Dog::addListenTool(YRSprite* tool) {
    if (!tool) return;
    // The resting place and order are saved before any drag; restoreToolAndParentStatus brings the
    // tool back to them.
    tool->saveCurrentPosition();
    tool->saveCurrentZOrder();
    tool->noClickMoveEffect();
    tool->setUserTag(0);
    tool->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onToolTouchAble(n, e); });
    tool->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onToolTouchWillMoveTo(n, e); });
    tool->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onToolToucheEnd(n, e); });
}

// Picking up the X-ray starts the examination at once, while the other tools are raised and begin
// a drag. Tag 1 on the X-ray then locks them all, itself included.
bool P005_Dog::onToolTouchAble(eng::Node* node, YRTouchEvent*) {
    if (xray && xray->getUserTag() == 1) return false;
    if (node == xray) {
        if (xray->getUserTag() != 0 || !YRUtils::canClick("xray", 1200)) return false;
        xray->setUserTag(1);
        xray->setVisible(false);
        if (xrayClose) xrayClose->setVisible(true);
        xRayMoveIn();
        return true;  // the examination takes over; the tool stays in its bar
    }
    raiseToolAndParent(node);
    Common::sound.play("General:sfx_03");
    if (node == lens) {
        lens->loadSpriteTextureAddSuffix("_", "1", false);
        // The lens check runs on its own timer, so a spot also shows while the lens is held still.
        schedule([this](float dt) { checkBugParticle(dt); }, 0.01f, kLensCheck);
    } else if (node == glue) {
        glue->loadSpriteTextureAddSuffix("_", "1", false);
    }
    return true;
}

// Returning true lets the tool follow the finger. When a test takes the tool over, the touch is
// ended and false keeps this last step from moving it away again.
bool P005_Dog::onToolTouchWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    if (node == xray) return false;
    if (node == lens) {
        if (lens->getUserTag() == 2) return true;
        const eng::Vec2 world = lens->getParent()->convertToWorldSpace(event->position);
        if (lensView) {
            // The event is in the space of the lens's bar but the view hangs in the scene, so the
            // point goes through world coordinates and is then shifted by (-12, 13).
            const eng::Vec2 at = sceneJson->convertToNodeSpace(world) + eng::Vec2(-12, 13);
            lensView->setPosition(at);
            lensView->setVisible(true);
            visitModel(world);
        }
        dealLens(world);
        // dealLens returns nothing; it reports a find by making the lens immovable.
        if (!lens->isMoveAble() && event->touch) {
            lens->endThisTouch(event->touch);
            return false;
        }
        return true;
    }
    // Judge drops where the finger puts the tool now, not one step behind.
    if (node == spoon || node == glue || node == band) node->setPosition(event->position);
    if (node == spoon) {
        if (spoon->getUserTag() == 1) return false;
        feedWithSpoon(spoon);
        if (spoon->getUserTag() == 1) {
            if (event->touch) spoon->endThisTouch(event->touch);
            return false;
        }
        return true;
    }
    if (node == glue) {
        if (dealGlue(glue)) {
            if (event->touch) glue->endThisTouch(event->touch);
            return false;
        }
        return true;
    }
    if (node == band) {
        if (dealBand(band)) {
            if (event->touch) band->endThisTouch(event->touch);
            return false;
        }
        return true;
    }
    return true;
}

// Sends a dropped tool home unless a hit has already taken it over: those tags are set by
// feedWithSpoon, dealGlue and dealBand. The X-ray was never raised, so there is nothing to restore
// for it.
void P005_Dog::onToolToucheEnd(eng::Node* node, YRTouchEvent*) {
    if (node == xray) return;
    if (node == spoon && spoon->getUserTag() != 0) return;
    if (node == band && band->getUserTag() == 1) return;
    if (node == glue && glue->getUserTag() == 1) return;
    auto* tool = dynamic_cast<YRSprite*>(node);
    if (!tool) return;
    restoreToolAndParentStatus(tool, kToolHomeSeconds);
    tool->loadSpriteTextureRemoveSuffix("_", false);
    if (node == lens) {
        if (lensView) lensView->setVisible(false);
        unschedule(kLensCheck);
    }
}

// Per-frame work for the X-ray window and the insect hunt, each part switched by its own flag.
void P005_Dog::update(float) {
    // The window's shape goes where the cover goes, by the stick or by its slides.
    if (xrayStencil && xrayCover) xrayStencil->setPosition(xrayCover->getPosition());
    if (joyStickActive) stateCheck();
    else Common::sound.stop("P005:xRay");
    if (insectHunt && !insects.empty()) insectsJump();
}

// Counts a task even when there is no node to star. The end is compared for equality, so it starts
// exactly when the sixth task is reported, after 0.3 s.
void P005_Dog::addTaskDone(eng::Node* starred) {
    if (starred) addStarOnFinishedTool(starred);
    ++s_finishedTasks;
    if (!isGameFinish()) return;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] { gameFinished(); })));
}

void P005_Dog::gameFinished() { onGameFinished(); }

// ---- the lens ----

void P005_Dog::initLens() {
    initRenderModel();
    if (lens) lens->setUserTag(0);
}

// A spot shows within 60 units of the lens but counts as found only within 50: at 55 it is visible
// and the search goes on.
void P005_Dog::checkBugParticle(float) {
    if (!lens) return;
    const eng::Vec2 at = lens->getPositionWorld();
    for (YRSprite* spot : spots) spot->setVisible(spot->getPositionWorld().distance(at) < 60);
}

// Tests the new finger position, which the lens itself has not reached yet. Once a spot is found
// the lens is immovable, so a further call finds nothing.
void P005_Dog::dealLens(eng::Vec2 lensWorld) {
    for (auto it = spots.begin(); it != spots.end(); ++it) {
        YRSprite* spot = *it;
        if (spot->getPositionWorld().distance(lensWorld) >= 50 || !lens->isMoveAble()) continue;
        spot->setVisible(false);
        lens->setEnabled(false, true);
        lens->setMoveAble(false);
        lens->setClickAble(true);
        lens->setVisible(false);
        if (lensView) lensView->setVisible(false);
        unschedule(kLensCheck);
        lens->setPosition(lens->getParent()->convertToNodeSpace(eng::Vec2(winSize.width / 2, winSize.height / 2)));
        // The erase makes the loop's iterator invalid, so the function must leave right after it
        // and not go on to the next spot.
        spots.erase(it);
        showDialog(kDialogLens);
        return;
    }
}

// ---- medicine and feeding ----

void P005_Dog::initBottle() {
    // The template stays outside the scene and only its clone is used, bound to a bone so that the
    // mouth area follows the dog's head movement.
    mouthTemplate = YRSprite::create("game/common/toolbar.png", true);
    if (mouthTemplate) {
        mouthTemplate->setPosition(-500, -500);
        mouthTemplate->setScale(0.5f);
        mouthTemplate->setVisible(false);
        mouthTarget = dynamic_cast<YRSprite*>(mouthTemplate->clone(false, false));
    }
    if (mouthTarget && dog) {
        mouthTarget->setName("mouth");
        mouthTarget->setScale(0.8f);
        mouthTarget->setVisible(true);
        // Transparent but visible: it is only a target area whose rectangle feedWithSpoon tests.
        mouthTarget->setOpacity(0);
        sceneJson->addChild(mouthTarget, 4);
        dog->bindNodeToBone(mouthTarget, "box", eng::Vec2(0, 0), false, 0, false, 1);
    }
    if (!bottle) return;
    bottle->setVisible(true);
    bottle->noClickMoveEffect();
    bottle->setOnTouchAble([this](eng::Node*, YRTouchEvent*) {
        if (!bottle->isVisible() || (xray && xray->getUserTag() == 1)) return false;
        showDialog(kDialogMedicine);
        return true;
    });
    bottle->setOnWillMoveTo([](eng::Node*, YRTouchEvent*) { return false; });
}

// Tests a point (-25, -50) from the spoon's position: a spoon at (500, 400) is judged at (475,
// 350). A hit sets tag 1, which holds the spoon at the mouth until the eating animation ends.
void P005_Dog::feedWithSpoon(YRSprite* tool) {
    if (!mouthTarget || !dog || !tool->isMoveAble() || tool->getUserTag() == 2) return;
    const eng::Vec2 tip = tool->getPositionWorld() + eng::Vec2(-25, -50);
    if (!mouthTarget->getContentRectInWorld().containsPoint(tip)) return;
    tool->setUserTag(1);
    tool->setEnabled(false, true);
    tool->setMoveAble(false);
    tool->setClickAble(true);
    tool->setPosition(tool->getParent()->convertToNodeSpace(mouthTarget->getPositionWorld()) + eng::Vec2(20, 0));
    // Track 2 must match the number tested in dogAniCompleted, or the spoon would never go home
    // and the task would not count.
    dog->playAnimation("aniEat", false, 2);
    Common::sound.play("P005:drink");
    tool->loadSpriteTextureAddSuffix("_", "1", false);
}

// Moves the spoon from tag 1, feeding, to tag 2, done. Other tracks and a repeated end are
// ignored, so the medicine counts once.
void P005_Dog::dogAniCompleted(int trackIndex) {
    if (trackIndex != 2 || !spoon || spoon->getUserTag() != 1) return;
    spoon->setUserTag(2);
    spoon->setMoveAble(false);
    restoreToolAndParentStatus(spoon, kToolHomeSeconds);
    eng::WeakRef<YRSprite> weak(spoon);
    spoon->runAction(eng::Sequence::create(eng::DelayTime::create(kToolHomeSeconds + 0.01f), eng::CallFunc::create([this, weak] {
        if (YRSprite* s = weak.get()) addTaskDone(s->getParent());
    })));
}

// ---- necklet and plasters ----

bool P005_Dog::dealGlue(YRSprite* tool) {
    if (!dog || tool->getUserTag() != 0) return false;
    if (!tool->getContentRectInWorld().containsPoint(dog->getSlotWorldPosition("necklet_bad"))) return false;
    tool->setUserTag(1);
    tool->setVisible(false);
    restoreToolAndParentStatus(tool, 0);
    showDialog(kDialogNecklet);
    return true;
}

void P005_Dog::initBand() {
    plate = sceneJson->getSubSprite("plate");
    if (plate) {
        plate->setUserTag(0);
        plate->saveCurrentPosition();
    }
}

// Takes the first untreated wound under the plaster and handles one per drop, even when two lie
// within reach.
bool P005_Dog::dealBand(YRSprite* tool) {
    for (YRSprite* wound : wounds) {
        if (wound->getUserTag() == 1 || !tool->getContentRectInWorld().containsPoint(wound->getPositionWorld())) continue;
        showDialog(kDialogPlaster);
        // The dialog is opened before the copy is made, so code that showDialog runs at once still
        // sees the former woundCopy.
        woundCopy = dynamic_cast<YRSprite*>(wound->clone(false, false));
        if (woundCopy) {
            // The hidden copy lies exactly on the wound and keeps a link back to it through its
            // user ref.
            woundCopy->setUserRef(wound);
            woundCopy->setPosition(wound->getPosition());
            wound->getParent()->addChild(woundCopy, wound->getLocalZOrder());
            woundCopy->setVisible(false);
        }
        // Both tags are needed: the wound's keeps it from being chosen again, and the tool's stops
        // onToolToucheEnd from sending the plaster home.
        wound->setUserTag(1);
        tool->setUserTag(1);
        tool->setVisible(false);
        tool->setMoveAble(false);
        tool->setClickAble(true);
        return true;
    }
    return false;
}
