/*
 * Runs the sand castle game from the first load of sand to the photo. The shovel and the bucket
 * build a wet pile; then, layer by layer, a scroll offers castle parts and the scraper removes the
 * sand over the chosen one; last come a flag to paint and the camera. Each step starts the next
 * from a touch handler or the end of an animation, so the order lives in these callbacks. stage
 * picks the canvas and the cells being scraped, while castlePiece picks the part being built. The
 * flag can be repainted until the photo is taken, and the finish runs once.
 */
#include "Classes/game/P006_Sandcastle/P006_Sandcastle.h"

#include <cstdio>

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "Classes/common/TipDialog.h"
#include "Classes/game/P006_Sandcastle/P006_Photo.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRGraphics.h"
#include "framework/drawing/YRPen.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"
#include "framework/widgets/YRScrollLayer.h"

namespace {
// A static object, so the pairing of this game number with createScene is set up before the
// program's main part runs.
PLoader s_sandcastleLoader(GameNumber::Sandcastle, &P006_Sandcastle::createScene);

const eng::Vec2 kDumpPoint(700, 600);  // where shovel and bucket tip over the pile
// Distance from the "sand001" ground to the pile that grows on it.
const eng::Vec2 kPileOffset(5, 67);
const eng::Vec2 kFlagPlace(600, 565);
constexpr float kFlagScale = 0.3f;
constexpr float kToolTravelSeconds = 0.2f;
// Interval of the two jobs that shrink the scroll; each call takes one percent off a bar.
constexpr float kScrollStep = 0.01f;
// Where closeUpdate stops after a choice: the scroll stays partly rolled up until the next one
// opens.
constexpr float kRolledUpPercent = 36.0f;
const eng::Color3B kWetSand(255, 100, 0);
// The stroke is multiplied by the alpha already on the canvas: 0 beside the cloth leaves nothing,
// 1 on it gives a normal stroke. The canvas alpha does not change either: a stroke of 0.5 over 1
// gives 0.5 + 0.5 = 1.
const eng::BlendFunc kClothOnly{GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA};  // strokes stay on the cloth
// The source replaces the target completely, alpha included.
const eng::BlendFunc kOverwrite{GL_ONE, GL_ZERO};

const char* const kShovelPrompt = "shovelPromptUpdate";
const char* const kCloseToZero = "closeToZeroUpdate";
const char* const kCloseUpdate = "closeUpdate";
const char* const kOpenNextReel = "openNextReel";
const char* const kClothFile = "game/p006/colours/colours/flag_1.png";
const char* const kPoleFile = "game/p006/colours/colours/flag_2.png";
// The order matters: the index plus one is the tool number toolPicture expects.
const char* const kFlagTools[] = {"pen", "brush", "paint"};

// Pads to the three digits used in the layout's names: 7 becomes "007". Longer numbers are not
// cut.
std::string threeDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// Look 1 is the plain picture and look 2 the selected one: colour 3 when selected is
// "colours3_2.png". toolPicture follows the same scheme.
std::string colourPicture(int number, int look) {
    return "game/p006/colours/colours/colours" + std::to_string(number) + "_" + std::to_string(look) + ".png";
}

std::string toolPicture(int tool, int look) {
    return "game/p006/colours/pen" + std::to_string(tool) + "_" + std::to_string(look) + ".png";
}

// Draws into whatever target is active, so a caller must have begun one. The identity transform
// leaves the node's own position and scale as the only placement.
void drawNodeInto(eng::Node* node) {
    node->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
}

}  // namespace

P006_Sandcastle::~P006_Sandcastle() = default;

// ---- rules ----

void P006_Sandcastle::separRect(Cells& cells, const eng::Rect& rect, float cellWidth, float cellHeight,
                                const char* maskFile) {
    eng::RefPtr<eng::Image> mask(eng::Image::createFromFile(maskFile ? maskFile : ""));
    // Without a mask no cells are added. A layer with an empty list counts as finished at the
    // first move of the scraper.
    if (!mask) {
        eng::logWarn("YRUtils", "%s: cannot read the sand mask %s", "P006_Sandcastle::separRect",
                     maskFile ? maskFile : "(none)");
        return;
    }
    separRect(cells, rect, cellWidth, cellHeight, mask.get());
}

// Divides rect into cells and keeps those whose centre falls on sand in the mask. The mask is read
// at one pixel per unit, so it should have the size of rect.
void P006_Sandcastle::separRect(Cells& cells, const eng::Rect& rect, float cellWidth, float cellHeight,
                                const eng::Image* mask) {
    // A cell size of zero or less would keep the loops below from ever reaching their end.
    if (!mask || cellWidth <= 0 || cellHeight <= 0) return;
    const float height = rect.size.height;
    for (float y = rect.getMinY(); y < rect.getMaxY(); y += cellHeight) {
        for (float x = rect.getMinX(); x < rect.getMaxX(); x += cellWidth) {
            const float centreX = x + cellWidth / 2, centreY = y + cellHeight / 2;
            // A cell whose centre lies on or past the far edge is dropped. Cells of 30 in a width
            // of 100 start at 0, 30, 60 and 90; the last has its centre at 105 and is left out.
            if (centreX >= rect.getMaxX() || centreY >= rect.getMaxY()) continue;
            eng::Color4B pixel;
            const int column = static_cast<int>(centreX - rect.getMinX());
            // Image rows count from the top while node heights count from the bottom. In a rect
            // 200 high, a centre 15 above the lower edge is read from row 185.
            const int row = static_cast<int>(height - (centreY - rect.getMinY()));
            if (YRGraphics::getImagePointColor(mask, column, row, &pixel) && pixel.a >= kMaskMinAlpha)
                cells.emplace_back(x, y, cellWidth, cellHeight);
        }
    }
}

// The last crumbs need not be hit: one cell left is enough for any stage, and two are enough for
// stage 3.
bool P006_Sandcastle::isStageComplete(int stage, size_t cellsLeft) {
    return cellsLeft < 2 || (stage == 3 && cellsLeft == 2);
}

// Removes at most one cell per call, the first in the list whose middle lies in a square of one
// cell size around the point. It returns right after the erase, which makes the loop's iterator
// invalid.
bool P006_Sandcastle::scrapeCellAt(Cells& cells, const eng::Vec2& point) {
    const eng::Rect square(point.x - kCellSize / 2, point.y - kCellSize / 2, kCellSize, kCellSize);
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        if (!square.containsPoint(eng::Vec2(cell->getMidX(), cell->getMidY()))) continue;
        cells.erase(cell);
        return true;
    }
    return false;
}

eng::Color3B P006_Sandcastle::flagColor(int number) {
    static const eng::Color3B kColours[] = {
        {255, 0, 0}, {255, 192, 0}, {255, 255, 0}, {29, 225, 98}, {0, 176, 240}, {42, 101, 221}, {169, 0, 205},
    };
    // Numbers 1 to 7 pick entries 0 to 6. Anything else gives red, and setFlagCanvas relies on
    // this when it passes 0.
    if (number < 1 || number > 7) return kColours[0];
    return kColours[number - 1];
}

// The first half of an item's name in the layout; with threeDigits, item 3 of list 2 is
// "castleMid003".
std::string P006_Sandcastle::getScrollChildStr(int list) {
    switch (list) {
        case 1: return "castleHead";
        case 2: return "castleMid";
        case 3: return "castleTail";
        default: return "";
    }
}

// ---- set-up ----

bool P006_Sandcastle::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P006.json");
    if (!sceneJson) return true;  // logged by the reader; "back" still leaves
    initScrool();
    YRSprite* arrow = YRSprite::create("game/common/arrowtip.png", true);
    if (arrow) {
        arrow->setPosition(winSize.width / 2, winSize.height / 2 - 100);
        arrow->setVisible(false);
        addChild(arrow, 10);
        // Remembered so that the touch handlers can find the arrow; it is removed for good with
        // the first load of sand.
        arrowTip = arrow;
    }
    people = sceneJson->getSubSkeleton("people001");
    playCharacterAnimWithRandomDelay(people, "aniIdle");
    return true;
}

void P006_Sandcastle::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!sceneJson) return;
    // The lower left anchor at (0, 0), with scale 1, is the resting state. The scene moves away
    // from it during the scraping, and showFlagDialog brings it back.
    sceneJson->setIgnoreAnchorPointForPosition(false);
    sceneJson->setAnchorPoint(eng::Vec2(0, 0));
    sceneJson->setPosition(eng::Vec2(0, 0));
}

// List 2 is the node "castleRollList002". Null comes back if the scene is not loaded or the node
// is of another type, and the callers check for it.
YRScrollLayer* P006_Sandcastle::rollList(int k) const {
    if (!sceneJson) return nullptr;
    return dynamic_cast<YRScrollLayer*>(sceneJson->getSubNode(("castleRollList" + threeDigits(k)).c_str()));
}

void P006_Sandcastle::initScrool() {
    for (int k = 1; k <= kLayers; ++k) {
        YRScrollLayer* list = rollList(k);
        if (!list) continue;
        list->pauseScroll();
        for (int j = 1; j <= list->getItemCount(); ++j) {
            YRSprite* item = sceneJson->getSubSprite((getScrollChildStr(k) + threeDigits(j)).c_str());
            if (!item) continue;
            // The item's number counted from 1. onScrollClick uses it both for the castle picture
            // and to decide which other items to remove.
            item->setTag(j);
            item->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onScrollClick(node, event); });
        }
    }
    camera = sceneJson->getSubButton("photograph");
    if (camera) {
        // The camera stays hidden until onOKDialog has put a flag on the castle.
        camera->setVisible(false);
        camera->noClickMoveEffect();
        camera->setClickAniType(YRButton::ClickAniType::Squash);
        camera->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onPhotoClick(node, event); });
    }
    // prepareSandLayers adds its canvases at 7 minus the layer number, so this order is higher
    // than any of theirs.
    if (YRSprite* scraper = sceneJson->getSubSprite("sandScratch")) scraper->setLocalZOrder(7);
    // Waiting off-screen, the bucket and the scraper take no touch until they slide in.
    for (const char* tool : {"bucket", "sandScratch"})
        if (YRSprite* waiting = sceneJson->getSubSprite(tool)) waiting->setEnabled(false, true);
}

void P006_Sandcastle::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    // The tools begin to move only now, when the intro is over.
    initUI();
}

// Slides a tool to a fixed distance from the right edge at the given world height and then calls
// parked. A tool without a parent is left alone, and parked is not called.
void P006_Sandcastle::parkTool(eng::Node* tool, float worldY, const std::function<void()>& parked) {
    if (!tool || !tool->getParent()) return;
    const eng::Vec2 to = tool->getParent()->convertToNodeSpace(eng::Vec2(winSize.width - kParkFromRight, worldY));
    tool->runAction(eng::Sequence::create(eng::MoveTo::create(kParkSeconds, to), eng::CallFunc::create(parked)));
}

void P006_Sandcastle::initUI() {
    if (!sceneJson) return;
    YRSprite* shovel = sceneJson->getSubSprite("sandShovel");
    if (shovel) {
        // Takes no touch while it slides in; the callback of parkTool enables it again.
        shovel->setEnabled(false, true);
        // The saved place is the one before the slide. The digging skeleton later returns there.
        shovel->saveCurrentPosition();
        shovel->saveCurrentScale();
        shovel->saveCurrentRotation();
        Common::sound.play("General:sfx_02");
        parkTool(shovel, shovel->getSavedPosition().y, [shovel] { shovel->setEnabled(true, true); });
        schedule([this](float dt) { shovelPromptUpdate(dt); }, kShovelPromptSeconds, kShovelPrompt);
        shovel->noClickMoveEffect();
        shovel->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onShovelTouchAble(node, event); });
        shovel->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onShovelWillMoveTo(node, event); });
        shovel->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* event) { onShovelTouchEnded(node, event); });
    }
    if (eng::Node* roll = sceneJson->getSubNode("castleRollLayer")) roll->setVisible(false);
    YRSprite* ground = sceneJson->getSubSprite("sand001");
    sandPile = YRSkeletonAnimation::createWithFile("game/skeleton/p006/sand/sand");
    if (sandPile && ground) {
        sandPile->setPosition(ground->getPosition() + kPileOffset);
        sceneJson->addChild(sandPile, 4);
        sandPile->setVisible(false);
        sandPile->setCompleteListener([this](eng::skel::PlayEntry* entry) {
            // The end of an animation counts only if it belongs to the current load: after the
            // second load, "aniSand2" leads on and anything else is ignored.
            if (entry && sandPile->getPlayingAnimationName(entry->trackIndex()) == "aniSand" + std::to_string(shovelLoads))
                shovelAnimaMove();
        });
    }
}

void P006_Sandcastle::shovelPromptUpdate(float) {
    // The first call after the shovel has been touched ends the reminder for the rest of the game.
    if (shovelTouched) {
        unschedule(kShovelPrompt);
        return;
    }
    playNodeSwingEffect(sceneJson ? sceneJson->getSubSprite("sandShovel") : nullptr, 8, 0.25f);
}

// ---- shovel and bucket ----

bool P006_Sandcastle::onShovelTouchAble(eng::Node* node, YRTouchEvent*) {
    // Also used for the bucket. By then the arrow has been removed, so only the sound and the
    // reset of the swing have an effect.
    shovelTouched = true;
    Common::sound.play("General:sfx_03");
    node->stopActionByTag(kTagSwing);
    // Stopping the swing in the middle would leave the tool tilted, so the angle is set back as
    // well.
    node->setRotation(0);
    if (YRSprite* arrow = arrowTip.get()) {
        arrow->stopAllActions();
        arrow->setVisible(true);
        arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(0.2f, eng::Vec2(0, -10)), eng::MoveBy::create(0.2f, eng::Vec2(0, 10)))));
    }
    return true;
}

void P006_Sandcastle::onShovelTouchEnded(eng::Node*, YRTouchEvent*) {
    if (YRSprite* arrow = arrowTip.get()) arrow->setVisible(false);
}

// Returns true as long as the shovel should follow the finger. Once the finger is inside
// "sandArea" the drag ends, the load is counted, and the pouring runs by itself.
bool P006_Sandcastle::onShovelWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* shovel = dynamic_cast<YRSprite*>(node);
    eng::Node* area = sceneJson ? sceneJson->getSubNode("sandArea") : nullptr;
    if (!shovel || !area || !event || !event->touch) return true;
    if (!area->getBoundingBox().containsPoint(sceneJson->convertToNodeSpace(event->touch->getLocation()))) return true;

    if (YRSprite* arrow = arrowTip.get()) {
        arrow->stopAllActions();
        arrow->removeFromParent();
    }
    ++shovelLoads;
    // The shovel is locked before its touch is ended, so the finger still on the screen cannot
    // pull it out of the pouring.
    shovel->setEnabled(false, true);
    shovel->setMoveAble(false);
    shovel->endThisTouch(event->touch);
    // A copy for the callback, so the animation played there belongs to this load even if the
    // counter changes.
    const int load = shovelLoads;
    shovel->runAction(eng::Sequence::create({
        eng::MoveTo::create(kToolTravelSeconds, kDumpPoint),
        eng::CallFunc::create([this, shovel, load] {
            // A skeleton plays the tipping in place of the sprite. The sprite waits hidden at the
            // dump point until shovelAnimaMove shows it and parks it again.
            YRSkeletonAnimation* dig = YRSkeletonAnimation::createWithFile("game/skeleton/p006/sandShovel/sandShovel");
            if (dig && shovel->getParent()) {
                dig->setPosition(kDumpPoint);
                shovel->getParent()->addChild(dig, 5);
                dig->playAnimation("aniDump", false, 0);
                shovelSkeleton = dig;
            }
            shovel->setVisible(false);
            if (sandPile) {
                sandPile->setVisible(true);
                sandPile->playAnimation("aniSand" + std::to_string(load), false, 0);
            }
            Common::sound.play("P006:topple");
        }),
        eng::DelayTime::create(1.0f),
        eng::CallFunc::create([this, shovel] {
            // Read through its reference after the second of waiting; if the skeleton no longer
            // exists there is nothing to send back.
            if (YRSkeletonAnimation* dig = shovelSkeleton.get())
                dig->runAction(eng::Sequence::create(eng::MoveTo::create(kToolTravelSeconds, shovel->getSavedPosition()),
                                                     eng::RemoveSelf::create(true)));
        }),
    }));
    return false;
}

// Runs when the pile has finished growing. Below kShovelLoads the shovel is parked for another
// load; at that number the bucket takes its place; above it nothing happens.
void P006_Sandcastle::shovelAnimaMove() {
    if (!sceneJson) return;
    if (shovelLoads < kShovelLoads) {
        YRSprite* shovel = sceneJson->getSubSprite("sandShovel");
        if (!shovel) return;
        shovel->setVisible(true);
        Common::sound.play("General:sfx_02");
        parkTool(shovel, shovel->getSavedPosition().y, [shovel] {
            shovel->setEnabled(true, true);
            shovel->setMoveAble(true);
        });
        return;
    }
    if (shovelLoads != kShovelLoads) return;
    // The third load never brings the shovel back: the bucket comes instead.
    YRSprite* bucket = sceneJson->getSubSprite("bucket");
    if (!bucket) return;
    bucket->setEnabled(false, true);
    Common::sound.play("General:sfx_02");
    bucket->saveCurrentPosition();
    parkTool(bucket, bucket->getPositionY(), [bucket] { bucket->setEnabled(true, true); });
    bucket->noClickMoveEffect();
    // The bucket needs no arrow of its own, so the shovel's handler is enough, and its release
    // handler does nothing.
    bucket->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onShovelTouchAble(node, event); });
    bucket->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onBucketWillMoveTo(node, event); });
    bucket->setOnTouchEnded([](eng::Node*, YRTouchEvent*) {});
}

// Works like the shovel's handler, with water instead of sand: the bucket tips, the sand layers
// appear while the pile fades out, and the ground darkens. When the ground has its wet colour the
// first scroll opens.
bool P006_Sandcastle::onBucketWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* bucket = dynamic_cast<YRSprite*>(node);
    eng::Node* area = sceneJson ? sceneJson->getSubNode("sandArea") : nullptr;
    if (!bucket || !area || !event || !event->touch) return true;
    if (!area->getBoundingBox().containsPoint(sceneJson->convertToNodeSpace(event->touch->getLocation()))) return true;

    bucket->setEnabled(false, true);
    bucket->setMoveAble(false);
    bucket->endThisTouch(event->touch);
    bucket->runAction(eng::Sequence::create({
        eng::MoveTo::create(kToolTravelSeconds, kDumpPoint),
        eng::CallFunc::create([this, bucket] {
            bucketSkeleton = YRSkeletonAnimation::createWithFile("game/skeleton/p006/bucket/bucket");
            if (bucketSkeleton && bucket->getParent()) {
                bucketSkeleton->setPosition(kDumpPoint);
                bucket->getParent()->addChild(bucketSkeleton, 5);
                bucketSkeleton->playAnimation("animation", false, 0);
            }
            bucket->setVisible(false);
            Common::sound.play("P006:water");
        }),
        eng::DelayTime::create(1.0f),
        eng::CallFunc::create([this] {
            if (bucketSkeleton) bucketSkeleton->setVisible(false);
            // The layers have to be visible before the pile fades, or the sand would seem to
            // vanish.
            for (int i = 1; i <= kLayers; ++i)
                if (YRSprite* layer = sceneJson->getSubSprite(("sand_" + threeDigits(i)).c_str())) layer->setVisible(true);
            if (sandPile)
                sandPile->runAction(eng::Sequence::create(eng::FadeOut::create(1.0f), eng::Hide::create()));
            YRSprite* ground = sceneJson->getSubSprite("sand001");
            if (!ground) return;
            ground->runAction(eng::Sequence::create(eng::TintTo::create(1.0f, kWetSand), eng::CallFunc::create([this] {
                                                        // There is no earlier scroll to roll up, hence
                                                        // false. The layout grows to 1.1 and sinks by 50 for
                                                        // the scraping.
                                                        setReelOpenAnimation(rollList(1), false);
                                                        sceneJson->runAction(eng::Spawn::create(
                                                            eng::ScaleTo::create(0.5f, 1.1f),
                                                            eng::MoveTo::create(0.5f, eng::Vec2(0, -50))));
                                                    })));
        }),
    }));
    return false;
}

// ---- the scrolls ----

void P006_Sandcastle::setReelOpenAnimation(YRScrollLayer* list, bool fromPrevious) {
    if (!list) return;
    Common::sound.play("P006:scroll");
    // A first scroll, or one with nothing left to roll up, opens straight away. Otherwise the old
    // scroll is rolled up first: 0.6 s for the roller and 0.2 s of rest.
    if (!fromPrevious || !reelTempLayer || !reelBottom) {
        openAnima(list);
        return;
    }
    schedule([this](float dt) { closeToZeroUpdate(dt); }, kScrollStep, kCloseToZero);
    // Keeps the list alive across the animation and the scheduled call after it.
    eng::RefPtr<YRScrollLayer> keep(list);
    reelBottom->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.6f, reelBottom->getSavedPosition()),
        eng::DelayTime::create(0.2f),
        eng::CallFunc::create([this, keep] {
            if (reelTempLayer) reelTempLayer->setVisible(false);
            // Not from inside this action: the new scroll replaces the layer
            // that holds the roller running it.
            scheduleOnce([this, keep](float) { openAnima(keep.get()); }, 0.0f, kOpenNextReel);
        }),
    }));
}

void P006_Sandcastle::closeToZeroUpdate(float) {
    if (!reelPaperBar || !reelContentBar) {
        unschedule(kCloseToZero);
        return;
    }
    // Starting from the 36 percent closeUpdate leaves, the paper needs 35 calls to reach 1 and the
    // picture 32 to reach 4. The job ends itself when both are there.
    if (reelPaperBar->getPercentage() > 1) reelPaperBar->setPercentage(reelPaperBar->getPercentage() - 1);
    if (reelContentBar->getPercentage() > 4) reelContentBar->setPercentage(reelContentBar->getPercentage() - 1);
    if (reelPaperBar->getPercentage() <= 1 && reelContentBar->getPercentage() <= 4) unschedule(kCloseToZero);
}

// Takes a picture of the list and wraps it in a vertical progress bar, so that the list can appear
// or vanish together with the paper. Null comes back if any step fails, and the scroll then runs
// without the picture.
eng::Node* P006_Sandcastle::renderListToTimer(YRScrollLayer* list, const std::string& key, float percent) {
    // The list is drawn with its own scale, so the texture needs the scaled size.
    const eng::Size size(list->getContentSize().width * list->getScaleX(),
                         list->getContentSize().height * list->getScaleY());
    eng::RefPtr<eng::RenderTarget> target(eng::RenderTarget::create(static_cast<int>(size.width),
                                                                    static_cast<int>(size.height)));
    if (!target) {
        eng::logWarn("YRUtils", "%s: %s", "P006_Sandcastle::renderListToTimer", "no render target");
        return nullptr;
    }
    const eng::Vec2 at = list->getPosition();
    // Moved to the origin for the drawing so that it falls inside the texture, and put back right
    // after.
    list->setPosition(0, 0);
    target->setImmediate(true);
    target->beginWithClear(0, 0, 0, 0);
    drawNodeInto(list);
    target->end();
    target->setImmediate(false);
    list->setPosition(at);
    eng::Image* image = target->newImage(true);
    eng::Texture2D* texture = image ? eng::TextureCache::getInstance()->addImage(image, key) : nullptr;
    // The image arrives with a reference that belongs to this function and has to be given up once
    // the texture is made.
    if (image) image->release();
    eng::Sprite* picture = texture ? eng::Sprite::createWithTexture(texture) : nullptr;
    eng::ProgressTimer* bar = picture ? eng::ProgressTimer::create(picture) : nullptr;
    if (!bar) return nullptr;
    bar->setType(eng::ProgressTimer::Type::Bar);
    // Only the height changes with the percentage, and the midpoint at the top makes the picture
    // grow downward like the paper.
    bar->setBarChangeRate(eng::Vec2(0, 1));
    bar->setMidpoint(eng::Vec2(0, 1));
    const eng::Rect box = list->getBoundingBox();
    bar->setPosition(box.getMidX(), box.getMidY());
    bar->setPercentage(percent);
    return bar;
}

// Plays the unrolling on a temporary layer of paper, two rollers and a picture of the list. At the
// end this layer is hidden and the real scroll, which can be touched, appears in its place.
void P006_Sandcastle::openAnima(YRScrollLayer* list) {
    eng::Node* roll = sceneJson ? sceneJson->getSubNode("castleRollLayer") : nullptr;
    YRSprite* up = sceneJson ? sceneJson->getSubSprite("castleRollUp") : nullptr;
    YRSprite* down = sceneJson ? sceneJson->getSubSprite("castleRollDown") : nullptr;
    YRSprite* paperPlace = sceneJson ? sceneJson->getSubSprite("castleRollBG") : nullptr;
    if (!list || !roll || !up || !down || !paperPlace) return;
    // Both jobs would go on shrinking the bars, including the new ones created below.
    unschedule(kCloseToZero);
    unschedule(kCloseUpdate);
    // The old layer takes its rollers and bars with it, which is why the pointers to them are all
    // set again below.
    if (reelTempLayer) reelTempLayer->removeFromParent();
    reelTempLayer = YRLayer::create();
    reelTempLayer->setIgnoreAnchorPointForPosition(false);
    reelTempLayer->setAnchorPoint(eng::Vec2(0, 0));
    reelTempLayer->setContentSize(roll->getContentSize());
    reelTempLayer->setPosition(roll->getPosition());
    sceneJson->addChild(reelTempLayer.get(), 5);

    YRSprite* top = YRSprite::create("game/p006/scroll/scroll_1.png", true);
    if (top) {
        top->setPosition(up->getPosition());
        reelTempLayer->addChild(top, 2);
    }
    reelBottom = YRSprite::create("game/p006/scroll/scroll_2.png", true);
    if (reelBottom) {
        const float topHeight = top ? top->getContentSize().height : up->getContentSize().height;
        // The lower roller starts touching the upper one. With the upper at 600 and heights of 40
        // and 60 it starts at 600 - 20 - 30 = 550.
        reelBottom->setPosition(down->getPositionX(),
                                up->getPositionY() - topHeight / 2 - down->getContentSize().height / 2);
        // setReelOpenAnimation brings the roller back to this closed position before the next
        // scroll opens.
        reelBottom->saveCurrentPosition();
        reelTempLayer->addChild(reelBottom, 2);
        eng::WeakRef<eng::Node> weakRoll(roll);
        reelBottom->runAction(eng::Sequence::create({
            eng::MoveTo::create(1.6f, down->getPosition()),
            eng::DelayTime::create(0.1f),
            eng::CallFunc::create([this, weakRoll] {
                if (reelTempLayer) reelTempLayer->setVisible(false);
                if (eng::Node* shown = weakRoll.get()) shown->setVisible(true);
            }),
        }));
    }

    if (eng::Sprite* paper = eng::Sprite::create("game/p006/scroll/scroll_3.png")) {
        reelPaperBar = eng::ProgressTimer::create(paper);
        reelPaperBar->setType(eng::ProgressTimer::Type::Bar);
        reelPaperBar->setBarChangeRate(eng::Vec2(0, 1));
        reelPaperBar->setMidpoint(eng::Vec2(0.5f, 1));
        reelPaperBar->setPosition(paperPlace->getPosition());
        reelPaperBar->setPercentage(4);
        reelTempLayer->addChild(reelPaperBar);
        reelPaperBar->runAction(eng::ProgressFromTo::create(1.6f, 4, 100));
    } else {
        reelPaperBar = nullptr;
    }
    // Opening and closing use different key prefixes, because one picture shows the full list and
    // the other just the chosen item.
    reelContentBar = dynamic_cast<eng::ProgressTimer*>(renderListToTimer(list, "p006" + threeDigits(stage + 1), 0));
    if (reelContentBar) {
        reelTempLayer->addChild(reelContentBar, 1);
        reelContentBar->runAction(eng::ProgressFromTo::create(1.5f, 0, 100));
    }
}

// Takes the chosen part: the other items leave the list, the castle gets the picture, the scraper
// slides in, and the scroll closes shortly after.
void P006_Sandcastle::onScrollClick(eng::Node* item, YRTouchEvent*) {
    auto* list = item ? dynamic_cast<YRScrollLayer*>(item->getParent()) : nullptr;
    if (!list || !sceneJson) return;  // the list is paused, so only its items take touches
    const int tag = item->getTag();
    // No second part can be chosen while the first choice is being carried out.
    list->setEnabled(false, true);
    const int count = list->getItemCount();
    // Removes all items but the chosen one, with indexes that shift after each removal. With four
    // items and tag 3, index 0 goes twice, which leaves 3 and 4, and then index 1, which leaves 3.
    for (int i = 1; i < count; ++i)
        list->removeItem(i < tag ? 0 : 1, 0.1f, true, [](eng::Node* layer) {
            if (auto* scroll = dynamic_cast<YRScrollLayer*>(layer)) scroll->updateScrollPosition(0, 0);
        });

    // For piece 2 and item 3 the sprite "castle002" gets "sandcastle2_3.png".
    if (YRSprite* piece = sceneJson->getSubSprite(("castle" + threeDigits(castlePiece)).c_str()))
        piece->loadSpriteTexture(("game/p006/sandcastle/sandcastle" + std::to_string(castlePiece) + "_" +
                                  std::to_string(tag) + ".png")
                                     .c_str(),
                                 false, true);

    YRSprite* scraper = sceneJson->getSubSprite("sandScratch");
    if (scraper) {
        scraper->setEnabled(false, true);
        Common::sound.play("General:sfx_02");
        parkTool(scraper, scraper->getPositionWorld().y, [scraper] {
            scraper->setEnabled(true, true);
            scraper->setMoveAble(true);
        });
    }
    // Done at the first choice only, since prepareSandLayers appends to sandCanvases and a second
    // run would add the layers again.
    if (!scraperReady) prepareSandLayers();

    if (eng::Node* castle = sceneJson->getSubNode("sandCastle")) castle->setVisible(true);
    if (eng::Node* ground = sceneJson->getSubNode("sand001")) ground->setVisible(false);
    if (sandPile) sandPile->setVisible(false);
    eng::RefPtr<YRScrollLayer> keep(list);
    // The 0.2 s outlast the 0.1 s removals, so the picture taken for the closing shows the chosen
    // item alone.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                    eng::CallFunc::create([this, keep] { setReelCloseAnimation(keep.get()); })));
}

// Rolls the scroll up around the chosen item. The temporary layer comes back, the picture of the
// full list is replaced with one of the shortened list, and the real scroll is hidden.
void P006_Sandcastle::setReelCloseAnimation(YRScrollLayer* list) {
    if (!list || !reelTempLayer || !sceneJson) return;
    Common::sound.play("P006:scroll");
    reelTempLayer->setVisible(true);
    if (reelBottom) reelBottom->runAction(eng::MoveBy::create(1.1f, eng::Vec2(0, 250)));
    eng::Node* chosen = renderListToTimer(list, "p006Close" + threeDigits(stage + 1), 100);
    if (reelContentBar) reelContentBar->removeFromParent();
    reelContentBar = dynamic_cast<eng::ProgressTimer*>(chosen);
    if (reelContentBar) reelTempLayer->addChild(reelContentBar, 0);
    schedule([this](float dt) { closeUpdate(dt); }, kScrollStep, kCloseUpdate);
    if (eng::Node* roll = sceneJson->getSubNode("castleRollLayer")) roll->setVisible(false);
}

// From 100 percent each bar takes 64 calls to come down to 36. The job stops when both have
// arrived, or at once if either bar is missing.
void P006_Sandcastle::closeUpdate(float) {
    if (!reelPaperBar || !reelContentBar) {
        unschedule(kCloseUpdate);
        return;
    }
    if (reelPaperBar->getPercentage() > kRolledUpPercent) reelPaperBar->setPercentage(reelPaperBar->getPercentage() - 1);
    if (reelContentBar->getPercentage() > kRolledUpPercent)
        reelContentBar->setPercentage(reelContentBar->getPercentage() - 1);
    if (reelPaperBar->getPercentage() <= kRolledUpPercent && reelContentBar->getPercentage() <= kRolledUpPercent)
        unschedule(kCloseUpdate);
}

// ---- scraping ----

void P006_Sandcastle::prepareSandLayers() {
    YRSprite* scraper = sceneJson->getSubSprite("sandScratch");
    if (scraper) {
        // Called right after the slide was started and before it has moved the scraper, so the
        // saved place is the waiting place off to the side.
        scraper->saveCurrentPosition();
        scraper->noClickMoveEffect();
        scraper->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onScratchTouchAble(node, event); });
        scraper->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onScratchWillMoveTo(node, event); });
        scraper->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* event) { onScratchTouchEnded(node, event); });
    }
    // Every layer's picture is drawn into a canvas of the same size and place, which can then be
    // erased. The sprite itself is hidden afterwards, so that erased spots show the castle and not
    // the sprite.
    for (int i = 1; i <= kLayers; ++i) {
        YRSprite* layer = sceneJson->getSubSprite(("sand_" + threeDigits(i)).c_str());
        if (!layer || !layer->getParent()) {
            // An empty entry keeps the numbering intact: stage n always looks at index n - 1.
            sandCanvases.emplace_back(nullptr);
            continue;
        }
        const eng::Size size = layer->getContentSize();
        YRCanvas* canvas = YRCanvas::create(static_cast<int>(size.width), static_cast<int>(size.height));
        if (!canvas) {
            sandCanvases.emplace_back(nullptr);
            continue;
        }
        canvas->setIgnoreAnchorPointForPosition(false);
        canvas->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        canvas->setPosition(layer->getPosition());
        // Layer 1 gets the highest order, 6, and each later one lies below it, which matches the
        // order of scraping.
        layer->getParent()->addChild(canvas, 7 - i);
        canvas->setTouchSwallowsTouches(false);
        // The canvas does not draw from touches by itself; the scraper's handlers pass them on.
        canvas->setTouchDrawEnabled(false);
        canvas->setTouchDrawOutside(true);

        // The sprite must be visible and at the origin to land in the canvas. The canvas took its
        // position from it above, so that has to happen first.
        layer->setVisible(true);
        layer->setPosition(0, 0);
        layer->setAnchorPoint(eng::Vec2(0, 0));
        canvas->beginRenderVisit();
        drawNodeInto(layer);
        canvas->endRenderVisit();
        // Carries out the drawing now, while the sprite is still visible; it is hidden in the next
        // step.
        eng::Renderer::getInstance()->render();
        layer->setVisible(false);

        YRPen* eraser = YRPen::create("pen/solid_brush.png");
        if (eraser) {
            eraser->setPenEraserMode(true);
            eraser->setPenSize(1.0f);
            canvas->setPen(eraser);
        }
        sandCanvases.emplace_back(canvas);
        // The cells are in the coordinates of the canvas's parent. onScratchWillMoveTo compares
        // them with a point in the space of the ground's parent, so both must share one space.
        separRect(sandCells[i - 1], canvas->getBoundingBox(), kCellSize, kCellSize,
                  ("game/p006/sandcastle/sand_" + std::to_string(i) + ".png").c_str());
    }
    scraperReady = true;
}

bool P006_Sandcastle::onScratchTouchAble(eng::Node* node, YRTouchEvent* event) {
    // After the last layer the scraper cannot be picked up any more.
    if (stage > kLayers || !event || !event->touch) return false;
    Common::sound.play("General:sfx_03");
    // Remembers that this drag belongs to the present stage; onScratchTouchEnded needs it to find
    // the right canvas.
    dragBeganInStage = true;
    YRCanvas* canvas = sandCanvases.size() >= static_cast<size_t>(stage) ? sandCanvases[stage - 1].get() : nullptr;
    if (canvas) {
        // The eraser works at the scraper's lower-left corner, not under the finger.
        canvas->setTouchDrawOffset(-node->convertToNodeSpace(event->touch->getLocation()), true);
        canvas->doTouchBegan(event->touch);
    }
    return true;
}

// Feeds the drag to the eraser and removes the cell it passes over. When few enough cells are
// left, it clears the layer, moves on to the next stage and ends the drag.
bool P006_Sandcastle::onScratchWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    if (stage > kLayers || !event || !event->touch || !sceneJson) return false;
    YRCanvas* canvas = sandCanvases.size() >= static_cast<size_t>(stage) ? sandCanvases[stage - 1].get() : nullptr;
    eng::Node* ground = sceneJson->getSubNode("sand001");
    if (!canvas || !ground || !ground->getParent() || !node->getParent()) return true;

    const eng::Vec2 inParent = node->getParent()->convertToNodeSpace(event->touch->getLocation());
    // The offset shifts the point from the finger to where the eraser works, so the cells
    // disappear where the sand does.
    const eng::Vec2 world = node->getParent()->convertToWorldSpace(inParent + canvas->getTouchDrawOffset());
    const eng::Vec2 point = ground->getParent()->convertToNodeSpace(world);
    canvas->doTouchMoved(event->touch);

    Cells& cells = sandCells[stage - 1];
    // Tested before scraping, so the layer is finished by the first move after the last cell
    // needed, not by the move that removes that cell.
    if (!isStageComplete(stage, cells.size())) {
        if (scrapeCellAt(cells, point)) Common::sound.play("P006:spade");
        return true;
    }
    // Wipes what is left of the sand, since the layer is finished before every spot has been
    // erased.
    canvas->clear(0, 0, 0, 0);
    ++stage;
    ++castlePiece;
    if (stage <= kLayers) {
        if (auto* scraper = dynamic_cast<YRSprite*>(node)) {
            scraper->runAction(eng::MoveTo::create(kParkSeconds, scraper->getSavedPosition()));
            // The scraper stays fixed until onScrollClick parks it again after the next choice.
            scraper->setMoveAble(false);
        }
        if (YRScrollLayer* done = rollList(stage - 1)) done->setVisible(false);
        if (YRScrollLayer* next = rollList(stage)) {
            next->setVisible(true);
            setReelOpenAnimation(next, true);
        }
        // The view rises by 20 after each layer except the last, following the work.
        sceneJson->runAction(eng::MoveBy::create(0.5f, eng::Vec2(0, 20)));
    }
    // The stage has already moved on, so the flag has to be cleared before the touch is ended
    // below.
    dragBeganInStage = false;
    if (YRBase* base = YRBase::convertToYRBase(node)) base->endThisTouch(event->touch);
    return false;
}

void P006_Sandcastle::onScratchTouchEnded(eng::Node*, YRTouchEvent* event) {
    Common::sound.stop("P006:spade");
    // A drag that finished layer 1 ends with stage at 2 and the flag cleared, so it closes the
    // stroke on layer 1's canvas. An ordinary drag ends on the canvas of the present stage.
    const int began = dragBeganInStage ? stage : stage - 1;
    if (began >= 1 && began <= static_cast<int>(sandCanvases.size()) && sandCanvases[began - 1] && event)
        sandCanvases[began - 1]->doTouchEnded(event->touch);
    // The scraping is over; the check of flagDialog keeps a later release from opening a second
    // dialog.
    if (stage > kLayers && !flagDialog) showFlagDialog();
}

// ---- the flag ----

void P006_Sandcastle::showFlagDialog() {
    // Sets up the painting dialog once. Dialog and modal are kept in members, so the same painting
    // can be opened again from the castle.
    if (YRSprite* scraper = sceneJson->getSubSprite("sandScratch")) scraper->setVisible(false);
    flagDialog = TipDialog::create("game/json/P006_dialog.json");
    if (!flagDialog) return;
    flagDialog->setOnYesButtonCallBack([this](TipDialog* dialog) { onOKDialog(dialog); });
    // Closing by the back key keeps the painting as it is, like "yes".
    if (YRButton* yes = flagDialog->getSubButton("yes")) yes->setTag(TipDialog::kTagNoButton);
    Common::sound.play("Common:popup");
    flagModal = QVModalDialog::create(flagDialog.get(), false);
    if (!flagModal) return;
    flagModal->setClickOutsideClose(false);  // a brush stroke past the edge must not close it
    addChild(flagModal.get(), kZOrderFlagDialog);
    flagModal->show(QVModalDialogAnimationZoom);
    setFlagCanvas();
    initFlagPen(flagDialog.get());
    // Shows colour 1 and the pen as selected, which matches the pen setFlagCanvas has just
    // prepared.
    if (YRSprite* first = flagDialog->getSubSprite("color001")) first->loadSpriteTexture(colourPicture(1, 2).c_str(), false, true);
    if (YRSprite* pen = flagDialog->getSubSprite("pen")) pen->loadSpriteTexture(toolPicture(1, 2).c_str(), false, true);
    flagDialog->setOnTouchAble([](eng::Node*, YRTouchEvent*) { return true; });
    // The dialog never moves; the handler is used to notice strokes over the flag and play their
    // sound.
    flagDialog->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onSoundWillMoveTo(node, event); });
    flagDialog->setOnTouchEnded([](eng::Node*, YRTouchEvent*) {});
    // The sprite has given the canvas its size and place. Hidden, it still serves
    // onSoundWillMoveTo as the area of the flag.
    if (YRSprite* flag = flagDialog->getSubSprite("flag")) flag->setVisible(false);
    // Stops a move still running from the scraping, then undoes the zoom and the shifts so that
    // the layout is back at rest.
    sceneJson->stopAllActions();
    sceneJson->setPosition(0, 0);
    sceneJson->setScale(1.0f);
    if (eng::Node* roll = sceneJson->getSubNode("castleRollLayer")) roll->setVisible(false);
    if (reelTempLayer) reelTempLayer->setVisible(false);
}

void P006_Sandcastle::drawClothInto(YRCanvas* canvas, const eng::Color3B* tint) {
    YRSprite* cloth = YRSprite::create(kClothFile, true);
    if (!canvas || !cloth) return;
    cloth->setIgnoreAnchorPointForPosition(false);
    cloth->setAnchorPoint(eng::Vec2(0, 0));
    // Writes the cloth's alpha into the canvas unchanged; strokes blended with kClothOnly depend
    // on it.
    cloth->setBlendFunc(kOverwrite);
    if (tint) cloth->setColor(*tint);
    canvas->drawSprite(cloth, eng::Vec2(0, 0));
}

void P006_Sandcastle::setFlagCanvas() {
    if (flagCanvas) flagCanvas->removeFromParent();
    flagCanvas = nullptr;
    YRSprite* flag = flagDialog ? flagDialog->getSubSprite("flag") : nullptr;
    if (!flag || !flag->getParent()) return;
    const eng::Size size = flag->getContentSize();
    flagCanvas = YRCanvas::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!flagCanvas) return;
    flagCanvas->setIgnoreAnchorPointForPosition(false);
    flagCanvas->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The canvas covers the place of the "flag" sprite, with both the size and the position taken
    // from it.
    flagCanvas->setPosition(flag->getPosition());
    flag->getParent()->addChild(flagCanvas, 10);
    flagCanvas->setTouchSwallowsTouches(false);
    flagCanvas->setTouchDrawEnabled(true, false, false, false);
    flagCanvas->setTouchDrawOutside(true);
    if (YRPen* pen = YRPen::create("pen/solid_8.png")) {
        pen->setPenColor(flagColor(0));
        // The same blend as the pen button gives, so strokes stay on the cloth from the first one.
        pen->setPenBlendMode(kClothOnly);
        flagCanvas->setPen(pen);
    }
    // Must be there before the first stroke: on an empty canvas the alpha is 0 and kClothOnly
    // would leave nothing visible.
    drawClothInto(flagCanvas, nullptr);
}

void P006_Sandcastle::initFlagPen(TipDialog* dialog) {
    if (!dialog) return;
    for (int n = 1; n <= 7; ++n) {
        YRSprite* colour = dialog->getSubSprite(("color" + threeDigits(n)).c_str());
        if (!colour) continue;
        colour->setTag(n);
        colour->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onColorClick(node, event); });
    }
    // Attaches a handler to a tool by its name in the layout; a tool the layout lacks is passed
    // over.
    auto wire = [dialog](const char* name, std::function<void(eng::Node*, YRTouchEvent*)> handler) {
        if (YRSprite* tool = dialog->getSubSprite(name)) tool->setOnClick(std::move(handler));
    };
    wire("pen", [this](eng::Node* node, YRTouchEvent* event) { onPenClick(node, event); });
    wire("brush", [this](eng::Node* node, YRTouchEvent* event) { onBrushClick(node, event); });
    wire("paint", [this](eng::Node* node, YRTouchEvent* event) { onPaintClick(node, event); });
    wire("trash", [this](eng::Node* node, YRTouchEvent* event) { onTrashClick(node, event); });
}

void P006_Sandcastle::onColorClick(eng::Node* node, YRTouchEvent*) {
    auto* clicked = dynamic_cast<YRSprite*>(node);
    if (!clicked || !flagDialog) return;
    Common::sound.play("P006:color");
    auto* before = dynamic_cast<YRSprite*>(selectedColorSprite.get());
    // Before the first click no colour is remembered, and "color001" is the one shown as selected.
    if (!before) before = flagDialog->getSubSprite("color001");
    // The old colour is reset before the new one is marked, so a click on the colour already in
    // use leaves it selected.
    if (before) before->loadSpriteTexture(colourPicture(before->getTag(), 1).c_str(), false, true);
    clicked->loadSpriteTexture(colourPicture(clicked->getTag(), 2).c_str(), false, true);
    colorNumber = clicked->getTag();
    selectedColorSprite = clicked;
    setPenColorOrCanvasColor(false);
}

void P006_Sandcastle::cancelPenState() {
    if (!flagDialog) return;
    for (int tool = 1; tool <= 3; ++tool)
        if (YRSprite* button = flagDialog->getSubSprite(kFlagTools[tool - 1]))
            button->loadSpriteTexture(toolPicture(tool, 1).c_str(), false, true);
}

// Changes the brush. The pen object is new each time, so blend and current colour have to be set
// again, or strokes would lose the colour and run past the cloth.
void P006_Sandcastle::usePen(const char* brushFile, const char* selectedPicture, eng::Node* button) {
    Common::sound.play("Common:button2");
    cancelPenState();
    if (auto* sprite = dynamic_cast<YRSprite*>(button)) sprite->loadSpriteTexture(selectedPicture, false, true);
    YRPen* pen = YRPen::create(brushFile);
    if (!pen || !flagCanvas) return;
    pen->setPenBlendMode(kClothOnly);
    pen->setPenColor(flagColor(colorNumber));
    flagCanvas->setPen(pen);
}

void P006_Sandcastle::onPenClick(eng::Node* node, YRTouchEvent*) {
    usePen("pen/solid_8.png", toolPicture(1, 2).c_str(), node);
}

void P006_Sandcastle::onBrushClick(eng::Node* node, YRTouchEvent*) {
    usePen("pen/brush.png", toolPicture(2, 2).c_str(), node);
}

// Paints the whole cloth at once in the current colour. The pen stays as it is, and so does the
// button marked as selected.
void P006_Sandcastle::onPaintClick(eng::Node*, YRTouchEvent*) {
    Common::sound.play("Common:button2");
    setPenColorOrCanvasColor(true);
}

void P006_Sandcastle::onTrashClick(eng::Node*, YRTouchEvent*) {
    if (!flagCanvas) return;
    // The cleared canvas has no alpha, so the plain cloth is drawn again at once to give new
    // strokes something to hold on to.
    flagCanvas->clear(0, 0, 0, 0);
    drawClothInto(flagCanvas, nullptr);
    Common::sound.play("P006:reset");
}

// With false, only the pen's colour changes and the painting stays. With true, the canvas is
// cleared and the cloth drawn in the colour, which removes all strokes.
void P006_Sandcastle::setPenColorOrCanvasColor(bool wholeCloth) {
    if (!flagCanvas) return;
    const eng::Color3B colour = flagColor(colorNumber);
    if (!wholeCloth) {
        if (YRPen* pen = flagCanvas->getPen()) pen->setPenColor(colour);
        return;
    }
    flagCanvas->clear(0, 0, 0, 0);
    drawClothInto(flagCanvas, &colour);
}

bool P006_Sandcastle::onSoundWillMoveTo(eng::Node*, YRTouchEvent* event) {
    YRSprite* flag = flagDialog ? flagDialog->getSubSprite("flag") : nullptr;
    if (flag && flag->getParent() && event && event->touch &&
        flag->getBoundingBox().containsPoint(flag->getParent()->convertToNodeSpace(event->touch->getLocation())))
        Common::sound.play("P006:draw");
    return false;  // the dialog stays put
}

// Runs at every confirmation of the dialog. The touch area and the flag's layer are made the first
// time and kept; the picture of the flag is replaced each time.
void P006_Sandcastle::onOKDialog(TipDialog*) {
    if (!sceneJson) return;
    if (!flagTouchArea) {
        flagTouchArea = YRSprite::create(kClothFile, true);
        if (flagTouchArea) {
            flagTouchArea->setIgnoreAnchorPointForPosition(false);
            flagTouchArea->setAnchorPoint(eng::Vec2(0, 0));
            flagTouchArea->setPosition(kFlagPlace);
            flagTouchArea->setScale(kFlagScale);
            sceneJson->addChild(flagTouchArea.get(), kZOrderFlagTouchArea);
            flagTouchArea->setVisible(false);
            // The area is never drawn but still takes the tap that opens the painting again.
            flagTouchArea->setInvisibleTouchAble(true);
            flagTouchArea->noClickMoveEffect();
            flagTouchArea->setOnClick([this](eng::Node*, YRTouchEvent*) {
                if (photoTaken || !flagModal) return;
                // No second tap while the dialog is open; the next confirmation enables the area
                // again, unless the photo has been taken.
                flagTouchArea->setEnabled(false, true);
                Common::sound.play("Common:popup");
                flagModal->show(QVModalDialogAnimationZoom);  // the painting so far is kept
            });
        }
    }
    if (flagTouchArea) flagTouchArea->setEnabled(!photoTaken, true);
    // One flag on the castle, whatever the number of confirmations.
    if (!flagLayer) {
        flagLayer = YRLayer::create();
        flagLayer->setIgnoreAnchorPointForPosition(false);
        flagLayer->setAnchorPoint(eng::Vec2(0, 0));
        flagLayer->setPosition(kFlagPlace);
        sceneJson->addChild(flagLayer.get(), 1);
        if (YRSprite* pole = YRSprite::create(kPoleFile, true)) {
            pole->setIgnoreAnchorPointForPosition(false);
            pole->setAnchorPoint(eng::Vec2(0, 1));
            pole->setPosition(0, 30);
            flagLayer->addChild(pole, 11);
        }
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
                                        Common::sound.play("P006:P006_tip");
                                        if (flagPicture) flagPicture->removeFromParent();
                                        flagPicture = nullptr;
                                        // A copy, so that later painting in the dialog does not
                                        // change the castle's flag until it is confirmed again.
                                        // Drawing and touches are switched off on it.
                                        YRBase* copy = flagCanvas ? flagCanvas->clone(false, true) : nullptr;
                                        if (copy && flagLayer) {
                                            auto* canvasCopy = dynamic_cast<YRCanvas*>(copy);
                                            if (canvasCopy) canvasCopy->setTouchDrawEnabled(false);
                                            copy->setEnabled(false, true);
                                            flagPicture = copy->nodeInstance();
                                            flagPicture->setAnchorPoint(eng::Vec2(0, 0));
                                            flagPicture->setPosition(0, 0);
                                            flagLayer->addChild(flagPicture.get(), 10);
                                        }
                                        if (flagLayer) flagLayer->setScale(kFlagScale);
                                        // The scraping is over, so its cells and canvases are
                                        // given up. On later confirmations both are already empty
                                        // and nothing happens.
                                        for (Cells& cells : sandCells) cells.clear();
                                        for (const eng::RefPtr<YRCanvas>& canvas : sandCanvases)
                                            if (canvas) canvas->removeFromParentAndCleanup(true);
                                        sandCanvases.clear();
                                        // The camera makes its entrance once; after a repainting
                                        // it is already there.
                                        if (!camera || camera->isVisible() || photoTaken) return;
                                        // Grows from almost nothing to 1.1 and settles at 1. It
                                        // can be tapped after 0.5 + 0.15 + 0.15 = 0.8 s, when its
                                        // bounce begins.
                                        camera->setScale(0.001f);
                                        camera->setVisible(true);
                                        camera->setEnabled(false, true);
                                        camera->runAction(eng::Sequence::create({
                                            eng::DelayTime::create(0.5f),
                                            eng::EaseAction::create(eng::ScaleTo::create(0.15f, 1.1f),
                                                                    eng::EasingType::RateOut, 1.0f),
                                            eng::EaseAction::create(eng::ScaleTo::create(0.15f, 1.0f),
                                                                    eng::EasingType::RateOut, 1.0f),
                                            eng::CallFunc::create([this] {
                                                camera->setNormalAniType(YRButton::NormalAniType::Bounce);
                                                camera->setEnabled(true, true);
                                            }),
                                        }));
                                    })));
}

// ---- photo and finish ----

void P006_Sandcastle::onPhotoClick(eng::Node*, YRTouchEvent*) {
    if (photoTaken || !camera) return;
    // Set at once, so that a second tap, the flag's touch area and a late confirmation all find
    // the photo already taken.
    photoTaken = true;
    camera->setEnabled(false, true);
    // Hidden before the shot, so that the camera button is not in the picture.
    camera->setVisible(false);
    if (flagTouchArea) flagTouchArea->setEnabled(false, true);
    Common::sound.play("Common:camera");
    P006_Photo* photo = P006_Photo::create("game/json/P006_photo.json", GameNumber::Sandcastle);
    if (!photo) {
        onPhotoDialogCallBack(nullptr);  // no frame to show: the castle is still built
        return;
    }
    photo->setOnYesButtonCallBack([this](TipDialog* dialog) { onPhotoDialogCallBack(dialog); });
    // The shot comes before show, which adds the dialog and its cover to this same scene.
    photo->captureScreen(this);
    photo->show(this, kZOrderPhoto);
}

void P006_Sandcastle::onPhotoDialogCallBack(TipDialog*) {
    // The game is finished once, however often the answer arrives. The wait of 0.75 s lets the
    // thanks be heard before onGameFinished.
    if (finishCount > 0) return;
    ++finishCount;
    Common::sound.play("Game:brother_thx");
    runAction(eng::Sequence::create(eng::DelayTime::create(0.75f), eng::CallFunc::create([this] { onGameFinished(); })));
}
