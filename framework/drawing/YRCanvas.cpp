/*
 * Paints pen strokes into off-screen targets and shows the main one as the picture. A touch runs
 * through strokeBegan, strokeMoved and strokeEnded, which put pen calls between beginDraw and
 * endDraw; these two choose the target. Smoothed, discarded and double-pen strokes collect in a
 * temporary target, which endContinuousLine stamps onto the picture or just hides. Undo keeps
 * images of the main target, taken before a stroke's first mark. Code that draws lines itself
 * follows the same order: beginContinuousLine, beginDraw, pen calls, endDraw, endContinuousLine.
 */
#include "framework/drawing/YRCanvas.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/math/Mat4.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "framework/drawing/YRGraphics.h"
#include "framework/drawing/YRPen.h"
#include "framework/platform/YRUtils.h"

using eng::Vec2;

namespace {
// Stacking order of the canvas's own children: a stroke still in the temporary or pen targets
// shows above the picture.
constexpr int kMainZ = 0;
constexpr int kTempZ = 10;
constexpr int kPenAZ = 98;
constexpr int kPenBZ = 99;
constexpr int kPenZ = 100;
constexpr float kSmoothMinMove = 5.0f;

// Wipes a target to fully transparent in the current mode: at once, or queued so that it keeps its
// place among the queued drawing.
void clearTarget(eng::RenderTarget* target) {
    if (!YRCanvas::isUseRenderQueueMode()) target->setImmediate(true);
    target->clear(0, 0, 0, 0);
    if (!YRCanvas::isUseRenderQueueMode()) target->setImmediate(false);
}

// Runs what is queued so far. Needed before pixels are read back, and before a node or texture
// that was just visited may go away.
void flushRenderer() { eng::Renderer::getInstance()->render(); }

// Call between beginTarget and endTarget. The identity parent transform makes the node's position
// count in target pixels, and the dirty flag has its transform worked out anew instead of reusing
// the one from the screen.
void visitInto(eng::Node* node) {
    node->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
}
}  // namespace

// Defined here because the RefPtr members point to types the header only declares; here those
// types are complete.
YRCanvas::YRCanvas() = default;
YRCanvas::~YRCanvas() = default;

YRCanvas* YRCanvas::create() { return eng::createWith<YRCanvas>(); }
YRCanvas* YRCanvas::create(int width, int height) { return eng::createWith<YRCanvas>(width, height); }

// Makes no targets: without a size the canvas ignores drawing until setCanvasSize is called.
bool YRCanvas::init() {
    if (!YRLayer::init()) return false;
    YRUtils::randomize();
    // Click-able so the touch behaviour takes the finger; no pressed look on a picture.
    setClickEffect(false);
    setClickAble(true);
    setTouchSwallowsTouches(true);
    return true;
}

bool YRCanvas::init(int width, int height) {
    if (!init()) return false;
    if (width <= 0 || height <= 0) {
        eng::logError("YRCanvas", "init: bad canvas size %d x %d", width, height);
        return false;
    }
    setCanvasSize(width, height);
    // setCanvasSize reports no failure itself, so a missing main target is how creation learns of
    // it.
    return mainRender_ != nullptr;
}

// ---- targets ----

eng::RenderTarget* YRCanvas::newRender(int z) {
    eng::RenderTarget* target = eng::RenderTarget::create(width_, height_);
    if (!target) {
        eng::logError("YRCanvas", "newRender: cannot make a %d x %d target", width_, height_);
        return nullptr;
    }
    target->getTexture()->setAntiAliasTexParameters();
    // A new target's pixels are undefined until cleared.
    if (!draw_targets::isQueued()) target->setImmediate(true);
    target->clear(0, 0, 0, 0);
    if (!draw_targets::isQueued()) target->setImmediate(false);
    target->setIgnoreAnchorPointForPosition(false);
    target->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Whole-number halves, so a width of 101 centres at 50. Pictures are centred the same way on a
    // resize, and fittedToCanvas depends on that.
    target->setPosition(Vec2(float(width_ / 2), float(height_ / 2)));
    addChild(target, z);
    return target;
}

void YRCanvas::setCanvasSize(int width, int height) {
    // An unchanged size keeps the targets and any custom touch rectangle; a real change resets
    // that rectangle to the whole canvas, so set a custom one afterwards.
    if (width == width_ && height == height_) return;
    if (width <= 0 || height <= 0) {
        eng::logError("YRCanvas", "setCanvasSize: bad size %d x %d", width, height);
        return;
    }
    width_ = width;
    height_ = height;
    touchRect_ = eng::Rect(0, 0, float(width), float(height));
    setContentSize(eng::Size(float(width), float(height)));
    recreateRender(true);
}

// Replaces the main target and redraws the old picture centred in it. Going from 100 to 60 wide,
// the old sprite is centred at 30 and loses 20 pixels on either side. If no new target can be
// made, mainRender_ stays null and the drawing methods do nothing.
void YRCanvas::recreateRender(bool flip) {
    eng::RefPtr<eng::Texture2D> oldTexture;
    if (mainRender_) {
        // Holds the texture, which removing its target could otherwise free before it is redrawn.
        oldTexture = mainRender_->getTexture();
        mainRender_->removeFromParentAndCleanup(true);
        mainRender_ = nullptr;
    }
    mainRender_ = newRender(kMainZ);
    if (mainRender_ && oldTexture) {
        eng::Sprite* old = eng::Sprite::createWithTexture(oldTexture.get());
        if (old) {
            // A target's texture is stored bottom row first, so a sprite showing it needs the flip
            // to come out upright.
            old->setFlippedY(flip);
            old->setPosition(Vec2(float(width_ / 2), float(height_ / 2)));
            beginTarget(mainRender_.get());
            visitInto(old);
            endTarget(mainRender_.get());
            // The old texture is let go when this function returns, so its drawing has to be
            // finished here.
            flushRenderer();
        }
    }
    // Helper targets are replaced only if they exist, to match the new size; what they held is
    // dropped.
    if (tempRender_) recreateTempRender();
    if (penRenderA_) recreatePenRender();
}

// Made on first need and then reused by later strokes, which is why beginContinuousLine clears it.
void YRCanvas::createTempRender() {
    if (tempRender_) return;
    tempRender_ = newRender(kTempZ);
    if (tempRender_) tempRender_->setVisible(false);
}

void YRCanvas::recreateTempRender() {
    if (tempRender_) tempRender_->removeFromParentAndCleanup(true);
    tempRender_ = nullptr;
    createTempRender();
}

// The two are made independently, so if one fails the next call tries it again. Callers check both
// before use.
void YRCanvas::createPenRender() {
    if (!penRenderA_) {
        penRenderA_ = newRender(kPenAZ);
        if (penRenderA_) penRenderA_->setVisible(false);
    }
    if (!penRenderB_) {
        penRenderB_ = newRender(kPenBZ);
        if (penRenderB_) penRenderB_->setVisible(false);
    }
}

void YRCanvas::recreatePenRender() {
    if (penRenderA_) penRenderA_->removeFromParentAndCleanup(true);
    if (penRenderB_) penRenderB_->removeFromParentAndCleanup(true);
    // Without this reset createPenRender would take the removed targets for valid ones and make
    // nothing.
    penRenderA_ = penRenderB_ = nullptr;
    createPenRender();
}

// ---- pen ----

void YRCanvas::setPen(YRPen* pen) {
    if (pen == pen_.get()) return;
    if (pen_) pen_->removeFromParentAndCleanup(true);
    pen_ = pen;
    if (pen_) {
        // pen_ already holds a reference, so taking the pen from a former parent cannot free it.
        // It must have no parent when addChild runs.
        pen_->removeFromParentAndCleanup(false);
        addChild(pen_.get(), kPenZ);
    }
}

// ---- drawing by code ----

eng::RenderTarget* YRCanvas::currentTarget() const {
    // Raw marks of a discarded or smoothed stroke must not reach the picture, since they are
    // thrown away or repainted at the end. Other strokes of a single pen go straight to the main
    // target.
    if (pen_ && pen_->isDrawContinuousLine() && (discardStroke_ || smoothStroke_) && tempRender_)
        return tempRender_.get();
    return mainRender_.get();
}

void YRCanvas::beginDraw() {
    if (!pen_ || !mainRender_) return;
    // A double pen has its two targets from setPenRender, so none is opened here; they are only
    // made visible.
    if (pen_->isDoublePen() && pen_->isDrawContinuousLine()) {
        if (penRenderA_) penRenderA_->setVisible(true);
        if (penRenderB_) penRenderB_->setVisible(true);
        return;
    }
    beginTarget(currentTarget());
}

void YRCanvas::endDraw() {
    if (!pen_ || !mainRender_) return;
    if (pen_->isDoublePen() && pen_->isDrawContinuousLine()) {
        if (tempRender_ && penRenderA_ && penRenderB_) {
            penRenderA_->setVisible(true);
            penRenderB_->setVisible(true);
            tempRender_->setVisible(true);
            // The pen targets hold the whole stroke so far, so the merge starts from empty each
            // time. Otherwise half-transparent marks would grow denser with every endDraw. A is
            // drawn first and B over it.
            clearTarget(tempRender_.get());
            beginTarget(tempRender_.get());
            visitInto(penRenderA_.get());
            visitInto(penRenderB_.get());
            endTarget(tempRender_.get());
        }
        if (penRenderA_) penRenderA_->setVisible(false);
        if (penRenderB_) penRenderB_->setVisible(false);
    } else {
        endTarget(currentTarget());
    }
    if (draw_targets::isQueued()) {
        // In queued mode the pen's commands run now, and only then does its batch index start
        // over.
        flushRenderer();
        pen_->resetBatchIndex();
    }
}

// A point is a line of zero length, so its look is left to the pen. Like the other pen calls
// below, it belongs between beginDraw and endDraw.
void YRCanvas::drawPoint(const Vec2& p) {
    if (pen_) pen_->drawLine(p, p);
}

void YRCanvas::drawLine(const Vec2& a, const Vec2& b) {
    if (pen_) pen_->drawLine(a, b);
}

void YRCanvas::drawBezier(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
    if (pen_) pen_->drawBezier(a, b, c, d);
}

void YRCanvas::drawSmoothLine(const std::vector<Vec2>& points, float tension) {
    if (pen_) pen_->drawSmoothLine(points, tension);
}

void YRCanvas::beginDrawWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    beginDraw();
}

// Paints into the main target even during a stroke. The sprite keeps the new position, and the
// flush completes the drawing before the caller can change or release it.
void YRCanvas::drawSprite(eng::Sprite* sprite, const Vec2& position) {
    if (!sprite || !mainRender_) return;
    sprite->setPosition(position);
    beginTarget(mainRender_.get());
    visitInto(sprite);
    endTarget(mainRender_.get());
    flushRenderer();
}

// Opens the picture for callers that visit their own nodes. endRenderVisit closes it without a
// flush, unlike drawSprite.
void YRCanvas::beginRenderVisit() {
    if (mainRender_) beginTarget(mainRender_.get());
}

void YRCanvas::endRenderVisit() {
    if (mainRender_) endTarget(mainRender_.get());
}

void YRCanvas::clear(float r, float g, float b, float a) {
    if (!mainRender_) return;
    if (!draw_targets::isQueued()) {
        // Drawing queued earlier must run before an immediate clear, or it would land on the
        // freshly cleared picture. In queued mode the clear simply takes its turn.
        flushRenderer();
        mainRender_->setImmediate(true);
    }
    mainRender_->clear(r, g, b, a);
    if (!draw_targets::isQueued()) mainRender_->setImmediate(false);
}

void YRCanvas::clearWithRandomColor() {
    // Picks one of the listed colours, scaling its bytes to 0..1, so 51 becomes 0.2. With no list
    // each channel is random. The result is opaque either way.
    if (!randomColors_.empty()) {
        const eng::Color3B c = randomColors_[size_t(YRUtils::randomInt(int(randomColors_.size())))];
        clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
    } else {
        clear(float(drand48()), float(drand48()), float(drand48()), 1.0f);
    }
}

// ---- continuous lines ----

void YRCanvas::beginContinuousLine(bool fromTouch) {
    if (!pen_) return;
    const bool doublePen = pen_->isDoublePen();
    if (doublePen) {
        createPenRender();
        if (penRenderA_ && penRenderB_) {
            clearTarget(penRenderA_.get());
            clearTarget(penRenderB_.get());
            // The cast relies on isDoublePen() being true for YRPenDouble alone. The targets are
            // cleared and handed over before the pen starts its line.
            static_cast<YRPenDouble*>(pen_.get())->setPenRender(penRenderA_.get(), penRenderB_.get());
        }
    }
    // A plain finger stroke with a single pen skips this and paints the picture directly.
    if (doublePen || !fromTouch || discardStroke_ || smoothStroke_) {
        createTempRender();
        if (tempRender_) {
            clearTarget(tempRender_.get());
            tempRender_->setVisible(true);
        }
    }
    pen_->beginDrawContinuousLine();
}

void YRCanvas::endContinuousLine(bool fromTouch) {
    if (!pen_) return;
    // A visible temporary target is the sign that this stroke uses one.
    if (tempRender_ && tempRender_->isVisible()) {
        if (fromTouch && smoothStroke_ && !discardStroke_) {
            // The repaint starts from the colour that strokeBegan backed up, so a pen whose colour
            // changes along the line begins as the finger stroke did.
            pen_->restorePenColor();
            computeBezierCurveKeyPoint(touchPoints_, smoothPoints_);
            // A pending turning stamp lands in the temporary target, cleared just below.
            beginDraw();
            pen_->endDrawContinuousLine();
            endDraw();
            // Starts the line afresh, so the smooth repaint does not continue from the last raw
            // point. The raw marks are cleared before it is painted.
            pen_->beginDrawContinuousLine();
            if (pen_->isDoublePen() && penRenderA_ && penRenderB_) {
                clearTarget(penRenderA_.get());
                clearTarget(penRenderB_.get());
            }
            clearTarget(tempRender_.get());
            beginDraw();
            pen_->drawSmoothLine(smoothPoints_, 0.0f);
            endDraw();
        }
        // Discarding wins over smoothing when both are set. The pixels stay in the hidden target
        // until the next stroke clears it.
        if (fromTouch && discardStroke_) {
            tempRender_->setVisible(false);
        } else {
            beginTarget(mainRender_.get());
            visitInto(tempRender_.get());
            endTarget(mainRender_.get());
            // The stamp must be finished before the temporary target is hidden and reused.
            flushRenderer();
            tempRender_->setVisible(false);
        }
    }
    if (pen_->isPenAutoRotate()) {
        beginDraw();
        pen_->endDrawContinuousLine();
        endDraw();
    } else {
        pen_->endDrawContinuousLine();
    }
    // Takes the targets back from the pen, so it keeps no pointer to ones that a later resize
    // replaces.
    if (pen_->isDoublePen()) static_cast<YRPenDouble*>(pen_.get())->setPenRender(nullptr, nullptr);
}

// ---- finger drawing ----

void YRCanvas::setTouchDrawEnabled(bool enabled, bool discardStroke, bool smoothStroke, bool beganOnly) {
    // With beganOnly a touch leaves only its first dot. Switching drawing off during a stroke
    // stops new segments, but the stroke still ends properly.
    touchDrawEnabled_ = enabled;
    discardStroke_ = discardStroke;
    smoothStroke_ = smoothStroke;
    beganOnly_ = beganOnly;
}

void YRCanvas::setTouchDrawOffset(const Vec2& offset, bool offsetInNodeSpace) {
    touchDrawOffset_ = offset;
    offsetInNodeSpace_ = offsetInNodeSpace;
}

Vec2 YRCanvas::touchToCanvas(eng::Touch* touch) const {
    // An offset in node space scales with the canvas, one in screen space does not. On a canvas
    // shown at double size, an offset of 40 means 40 canvas pixels in the first case and 20 in the
    // second.
    Vec2 p = offsetInNodeSpace_ ? convertToNodeSpace(touch->getLocation()) + touchDrawOffset_
                                : convertToNodeSpace(touch->getLocation() + touchDrawOffset_);
    // Flipped after the offset, so the offset is mirrored too: with a height of 100, y 30 becomes
    // 70.
    if (flipY_) p.y = float(height_) - p.y;
    return p;
}

bool YRCanvas::containsTouchLocation(eng::Touch*) {
    return true;  // touchBegan has already applied touchRect and drawOutside
}

bool YRCanvas::touchBegan(eng::Touch* touch, eng::Event* event) {
    // drawing_ turns away a second finger while a stroke is running, as lastPoint_ and the targets
    // serve one stroke at a time.
    if (!touchDrawEnabled_ || !isEnabled() || drawing_) return false;
    const Vec2 p = touchToCanvas(touch);
    if (!drawOutside_ && !touchRect_.containsPoint(p)) return false;
    // The base class is asked last, so a touch refused above starts no click handling. Without a
    // pen the touch is still taken, but strokeBegan leaves drawing_ false.
    if (!YRBase::touchBegan(touch, event)) return false;
    strokeBegan(touch, p);
    return true;
}

void YRCanvas::touchMoved(eng::Touch* touch, eng::Event* event) {
    if (!touchDrawEnabled_) return;
    YRBase::touchMoved(touch, event);
    // drawing_ is false if there was no pen at touch down, so a pen set during the touch does not
    // draw a line without a start.
    if (!pen_ || beganOnly_ || !drawing_) return;
    strokeMoved(touch, touchToCanvas(touch));
}

void YRCanvas::touchEnded(eng::Touch* touch, eng::Event* event) {
    YRBase::touchEnded(touch, event);
    if (pen_ && drawing_) strokeEnded(touch);
    // Reset even if the pen was removed during the stroke; otherwise touchBegan would refuse every
    // later touch.
    drawing_ = false;
}

void YRCanvas::touchCancelled(eng::Touch* touch, eng::Event* event) {
    // A lost finger still finishes its stroke so the canvas is ready for the next.
    YRBase::touchCancelled(touch, event);
    if (pen_ && drawing_) strokeEnded(touch);
    drawing_ = false;
}

// Skips the enabled, touch rectangle and second finger checks. The caller must keep the order: a
// move without a begin would draw from the previous stroke's last point.
void YRCanvas::doTouchBegan(eng::Touch* touch) {
    if (!pen_) return;
    strokeBegan(touch, touchToCanvas(touch));
}

void YRCanvas::doTouchMoved(eng::Touch* touch) {
    if (!pen_ || beganOnly_) return;
    strokeMoved(touch, touchToCanvas(touch));
}

void YRCanvas::doTouchEnded(eng::Touch* touch) {
    if (!pen_) return;
    strokeEnded(touch);
    drawing_ = false;
}

void YRCanvas::strokeBegan(eng::Touch* touch, const Vec2& p) {
    if (!pen_) return;
    drawing_ = true;
    if (onTouchDrawBegan_) onTouchDrawBegan_(this, touch);
    // The snapshot comes before the first mark, so undo takes back the whole stroke including its
    // dot.
    if (isEnableUndo()) pushUndo();
    lastPoint_ = p;
    if (smoothStroke_) {
        touchPoints_.clear();
        smoothPoints_.clear();
        touchPoints_.push_back(p);
        pen_->backupPenColor();
    }
    beginContinuousLine(true);
    beginDraw();
    // Gives a tap without movement a visible dot.
    drawPoint(p);
    endDraw();
    if (onTouchDrawBeganAfter_) onTouchDrawBeganAfter_(this, touch);
}

void YRCanvas::strokeMoved(eng::Touch* touch, const Vec2& p) {
    if (smoothStroke_) {
        // lastPoint_ stays put on a short move, so slow movement adds up: after steps of 3 and 3
        // pixels, the second is 6 away and is accepted. Dropping near points keeps finger jitter
        // out of the direction test in computeBezierCurveKeyPoint.
        if (p.distance(lastPoint_) < kSmoothMinMove) return;
        touchPoints_.push_back(p);
    }
    beginDraw();
    drawLine(lastPoint_, p);
    endDraw();
    lastPoint_ = p;
    if (onTouchDrawing_) onTouchDrawing_(this, touch);
}

void YRCanvas::strokeEnded(eng::Touch* touch) {
    endContinuousLine(true);
    // The callback sees the finished picture, but isTouchDrawing() is still true while it runs.
    if (onTouchDrawEnd_) onTouchDrawEnd_(this, touch);
    drawing_ = false;
}

// ---- smooth stroke key points ----

void YRCanvas::computeBezierCurveKeyPoint(const std::vector<Vec2>& points, std::vector<Vec2>& keyPoints) {
    // Reduces a path to its ends and turning points. The path (0,0), (10,0), (20,0), (20,10),
    // (20,20) becomes (0,0), (20,0), (20,20). The two arguments must be different vectors, as the
    // output is emptied first.
    keyPoints.clear();
    if (points.size() <= 2) {
        keyPoints = points;
        return;
    }
    keyPoints.push_back(points.front());
    Vec2 reference = points.front();
    float travelled = 0.0f;
    bool hasBase = false;
    float base = 0.0f;
    size_t runStart = 0;
    auto degreesFrom = [](const Vec2& a, const Vec2& b) {
        return YRUtils::radianToDegree(YRUtils::twoPointRadianNormal(a, b));
    };
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        travelled += points[i - 1].distance(points[i]);
        const float d = degreesFrom(reference, points[i]);
        // The first point after a key point sets the direction that later ones are compared with.
        if (!hasBase) {
            base = d;
            hasBase = true;
            runStart = i;
            continue;
        }
        // A turn counts only if it exceeds 5 degrees and the path since the last key point is
        // longer than 10 pixels, so small wobbles add nothing.
        if (YRUtils::subDegree(d, base) > 5.0f && travelled > 10.0f) {
            size_t sharpest = i;
            float smallest = 999.0f;
            // Looks for the sharpest corner of the run: the angle between the directions to both
            // neighbours is near 180 on a straight piece and smaller at a bend. j + 1 is at most
            // i, so the index stays in range; if no point lies between, point i itself is used.
            for (size_t j = runStart + 1; j < i; ++j) {
                const float angle = YRUtils::subDegree(degreesFrom(points[j], points[j - 1]),
                                                       degreesFrom(points[j], points[j + 1]));
                if (angle < smallest) {
                    smallest = angle;
                    sharpest = j;
                }
            }
            keyPoints.push_back(points[sharpest]);
            // The next run is measured from the point where the turn was noticed, not from the
            // corner just stored.
            reference = points[i];
            travelled = 0.0f;
            hasBase = false;
        }
    }
    // The loop leaves out the last point, so the stroke's true end is added here in any case.
    keyPoints.push_back(points.back());
}

// ---- undo ----

void YRCanvas::setEnableUndo(bool enabled, int maxCount, std::shared_ptr<UndoList> shared) {
    if (!enabled) {
        undoImages_.reset();
        maxUndo_ = 0;
        return;
    }
    if (shared) {
        undoImages_ = std::move(shared);
    } else if (undoImages_ && undoImages_.use_count() == 1) {
        undoImages_->clear();
    } else {
        undoImages_ = std::make_shared<UndoList>();
        undoImages_->reserve(size_t(std::max(0, maxCount)));
    }
    // At least 1, so there is room for the newest snapshot. Each canvas applies its own limit,
    // even to a shared list.
    maxUndo_ = std::max(1, maxCount);
}

void YRCanvas::pushUndo() {
    if (!undoImages_ || !mainRender_) return;
    bool dropped = false;
    // Makes room before adding: with a limit of 3 and 3 stored, the oldest goes and the new one
    // brings the count back to 3.
    while (int(undoImages_->size()) >= maxUndo_ && !undoImages_->empty()) {
        undoImages_->erase(undoImages_->begin());
        dropped = true;
        eng::logDebug("YRUtils", "%s: %s %d", "pushUndo", "pop first:", int(undoImages_->size()));
    }
    eng::Image* image = mainRender_->newImage(true);
    if (!image) {
        eng::logDebug("YRUtils", "%s: %s", "pushUndo", "get render image failed.");
        return;
    }
    undoImages_->push_back(eng::RefPtr<eng::Image>(image));
    image->release();  // newImage hands over one reference
    notifyUndo(dropped ? CanvasUndoType::PushedDroppingOldest : CanvasUndoType::Pushed);
    eng::logDebug("YRUtils", "%s: %s %d", "pushUndo", "push undo:", int(undoImages_->size()));
}

bool YRCanvas::undo() {
    if (!undoImages_ || undoImages_->empty() || !mainRender_) return false;
    eng::logDebug("YRUtils", "%s: %s %d", "undo", "undo:", int(undoImages_->size()));
    // Drawing still queued would otherwise land on top of the restored picture.
    flushRenderer();
    const eng::RefPtr<eng::Image> newest = fittedToCanvas(undoImages_->back().get());
    if (!mainRender_->replaceTexture(newest.get())) {
        eng::logError("YRCanvas", "undo: cannot restore the picture");
        return false;
    }
    // The texture was replaced, so its smoothing has to be set again.
    mainRender_->getTexture()->setAntiAliasTexParameters();
    // Removed only after the restore worked, so a failed undo loses no snapshot.
    undoImages_->pop_back();
    notifyUndo(CanvasUndoType::Restored);
    return true;
}

// A snapshot taken before a resize, centred on the canvas as the resize
// centred the picture itself (cropped or with clear borders).
eng::RefPtr<eng::Image> YRCanvas::fittedToCanvas(eng::Image* snapshot) const {
    if (snapshot->getWidth() == width_ && snapshot->getHeight() == height_) return eng::RefPtr<eng::Image>(snapshot);
    eng::RefPtr<eng::Image> fitted(eng::Image::create(width_, height_));
    fitted->setPremultipliedAlpha(snapshot->isPremultipliedAlpha());
    // From 60 wide to a canvas of 100, dx is 50 - 30 = 20 and columns 0..59 land on 20..79. From
    // 100 to 61, dx is -20, so reading starts at column 20 and ends at 80.
    const int dx = width_ / 2 - snapshot->getWidth() / 2;
    const int dy = height_ / 2 - snapshot->getHeight() / 2;
    for (int y = std::max(0, -dy); y < snapshot->getHeight() && y + dy < height_; ++y)
        for (int x = std::max(0, -dx); x < snapshot->getWidth() && x + dx < width_; ++x)
            fitted->setPixel(x + dx, y + dy, snapshot->getPixel(x, y));
    return fitted;
}

void YRCanvas::clearUndo(bool notify) {
    if (!undoImages_) return;
    // Undo stays enabled with an empty list. A shared list is emptied for all its users, but only
    // this canvas is notified.
    undoImages_->clear();
    if (notify) notifyUndo(CanvasUndoType::Cleared);
}

// ---- pixels ----

eng::Sprite* YRCanvas::getCanvasSprite() const { return mainRender_ ? mainRender_->getSprite() : nullptr; }

eng::Image* YRCanvas::getCanvasImageNew() {
    if (!mainRender_) return nullptr;
    // Brings the picture up to date, so the copy includes drawing that is still queued.
    flushRenderer();
    return mainRender_->newImage(true);
}

bool YRCanvas::readCanvasImage(eng::Image* image) {
    if (!mainRender_ || !image) return false;
    flushRenderer();
    return mainRender_->readImage(image);
}

float YRCanvas::getCoverage(uint8_t minAlpha, const eng::Rect& area) {
    if (!mainRender_) return 0.0f;
    // The image is kept between calls and made anew only when the canvas size has changed, which
    // spares an allocation per measurement.
    if (!coverageImage_ || coverageImage_->getWidth() != width_ || coverageImage_->getHeight() != height_) {
        coverageImage_ = eng::Image::create(width_, height_);
    }
    if (!readCanvasImage(coverageImage_.get())) return 0.0f;
    // On a canvas 100 high, an area at y 10 with height 20 becomes rows starting at 100 - 10 - 20
    // = 70.
    eng::Rect rows = area;
    if (area.size.width > 0 && area.size.height > 0) {
        // Canvas pixels have y up; the image's rows run from the top.
        rows.origin.y = float(height_) - area.origin.y - area.size.height;
    } else {
        rows = eng::Rect(0, 0, float(width_), float(height_));
    }
    return YRGraphics::coverage(coverageImage_.get(), rows, minAlpha);
}

// ---- copies ----

void YRCanvas::cloneTo(YRCanvas* other) {
    // The other canvas keeps its size: a larger picture is cropped around the centre, a smaller
    // one gets clear borders.
    if (!other || other == this || !mainRender_ || !other->mainRender_) return;
    other->clear(0, 0, 0, 0);
    eng::Sprite* picture = eng::Sprite::createWithTexture(mainRender_->getTexture());
    if (picture) {
        picture->setFlippedY(true);
        picture->setPosition(Vec2(float(other->width_ / 2), float(other->height_ / 2)));
        beginTarget(other->mainRender_.get());
        visitInto(picture);
        endTarget(other->mainRender_.get());
        flushRenderer();
    }
    // A node has one parent, so the other canvas gets a pen of its own. Without a pen here, the
    // other loses its pen too.
    other->setPen(pen_ ? pen_->clone() : nullptr);
}

YRCanvas* YRCanvas::clone(bool deep) {
    YRCanvas* copy = YRCanvas::create(width_, height_);
    if (!copy) return nullptr;
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    YRBase::copyProperties(this, copy, true);
    cloneTo(copy);
    copy->setTouchDrawEnabled(touchDrawEnabled_, discardStroke_, smoothStroke_, beganOnly_);
    copy->setTouchDrawOffset(touchDrawOffset_, true);
    copy->flipY_ = flipY_;
    copy->drawOutside_ = drawOutside_;
    // The copy gets its own empty list with the same limit, even if this canvas shares its list.
    if (isEnableUndo()) copy->setEnableUndo(true, maxUndo_);
    copy->touchRect_ = touchRect_;
    // The callbacks receive the canvas as an argument, so the copied ones are called with the
    // copy, not with this canvas.
    if (deep) {
        copy->onTouchDrawBegan_ = onTouchDrawBegan_;
        copy->onTouchDrawBeganAfter_ = onTouchDrawBeganAfter_;
        copy->onTouchDrawEnd_ = onTouchDrawEnd_;
        copy->onTouchDrawing_ = onTouchDrawing_;
        copy->onUndoChanged_ = onUndoChanged_;
    }
    YRBase::cloneSubNodes(this, copy, true, false);
    return copy;
}

// copyTouch serves as the deep flag, so it decides whether the drawing and undo callbacks are
// copied.
YRBase* YRCanvas::clone(bool copyTouch, bool /*clonePlainChildren*/) { return clone(copyTouch); }
