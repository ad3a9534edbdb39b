/*
 * Paints strokes by moving a brush sprite along a path and drawing it at even distances. Lines and
 * curves all end in lineSegment, which measures from lastPos_, the point the path last reached,
 * and hands each position to visitSprite for colour, rotation, size and the draw itself. Draw
 * calls nest through drawDepth_, and only the outermost one forgets lastPos_, so everything
 * between beginDrawContinuousLine and endDrawContinuousLine joins into one evenly spaced stroke.
 * The double pen repeats the drawing calls on a second pen that keeps its own path state.
 */
#include "framework/drawing/YRPen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/math/Mat4.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "framework/drawing/DrawTargets.h"
#include "framework/platform/YRUtils.h"

using eng::Vec2;

namespace {

float directionDegrees(const Vec2& from, const Vec2& to) {
    return YRUtils::radianToDegree(YRUtils::twoPointRadianNormal(from, to));
}

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    // Worked in float because b may be below a: 200 to 100 at t = 0.25 gives 175.
    const float v = float(a) + t * (float(b) - float(a));
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

// ---- creation ----

YRPen* YRPen::create(const std::string& brushFile) { return eng::createWith<YRPen>(brushFile); }

bool YRPen::init(const std::string& brushFile) {
    if (!eng::Node::init()) return false;
    YRPenSprite* brush = YRPenSprite::create(brushFile);
    if (!brush) return false;  // the sprite logged the missing file
    brushFile_ = brushFile;
    brush_ = brush;
    // The main brush is also pool entry 0, so the setters that loop over the pool reach it, and
    // the getters can read brush_ alone.
    brushPool_.push_back(brush_);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

YRPen* YRPen::clone() const {
    YRPen* pen = YRPen::create(brushFile_);
    if (!pen) return nullptr;
    // Must come before the two range lines: setPenSize sets both limits to the one scale and would
    // wipe a copied random range.
    pen->setPenSize(getPenSize());
    pen->minSize_ = minSize_;
    pen->maxSize_ = maxSize_;
    pen->setPenColor(getPenColor());
    pen->setPenOpacity(getPenOpacity());
    pen->setPenRotate(getPenRotation());
    pen->setPenBlendMode(getPenBlendMode());
    pen->setDrawStep(drawStep_);
    return pen;
}

// ---- draw nesting ----

void YRPen::enterStep() {
    // Only the outermost level starts a new path. Nested calls keep lastPos_, so spacing carries
    // on from one line or curve to the next.
    if (drawDepth_ == 0) {
        lastPos_ = Vec2(kNoPosition, kNoPosition);
        firstPoint_ = true;
    }
    ++drawDepth_;
}

void YRPen::leaveStep() {
    if (drawDepth_ > 0) --drawDepth_;
}

void YRPen::beginDraw() {
    // Outside a continuous line, or with no target set, the caller must already have begun a
    // target. The flag has to be the same at the matching endDraw, or begin and end would not pair
    // up.
    if (lineRender_ && drawingContinuousLine_) draw_targets::begin(lineRender_.get());
    enterStep();
}

void YRPen::endDraw() {
    if (lineRender_ && drawingContinuousLine_) draw_targets::end(lineRender_.get());
    leaveStep();
}

void YRPen::beginDrawContinuousLine() {
    drawingContinuousLine_ = true;
    autoRotatePending_ = autoRotate_;
    // Dropping the depth to 0 forces a fresh path even if an earlier stroke was never ended. The
    // level entered next is held until endDrawContinuousLine, so the drawLine calls in between
    // count as nested.
    drawDepth_ = 0;
    enterStep();
}

void YRPen::endDrawContinuousLine() {
    // Still pending means no segment was long enough to give a direction. This has to run before
    // the flag and the depth are reset below: beginDraw needs the flag to open the pen's own
    // target, and at depth 0 it would erase lastPos_.
    if (autoRotatePending_ && lastPos_.x != kNoPosition) {
        // A tap with a turning brush: one stamp in a random direction.
        beginDraw();
        const Vec2 towards = lastPos_ + Vec2(float(YRUtils::randomInt(10)), float(YRUtils::randomInt(10)));
        visitSprite(lastPos_, lastPos_, towards);
        endDraw();
    }
    autoRotatePending_ = false;
    drawingContinuousLine_ = false;
    leaveStep();
}

// ---- lines and curves ----

bool YRPen::drawLine(const Vec2& a, const Vec2& b) {
    beginDraw();
    const bool drew = lineSegment(a, b);
    endDraw();
    return drew;
}

// Stamps every drawStep_ pixels from lastPos_ to `b`; `a` counts only for the first point of a
// path. The distance left over is carried into the next call: with step 4, a first line from 0 to
// 10 stamps at 0, 4 and 8, and a following one to 13 starts from 8 and stamps at 12. Returns false
// when the path has not yet moved a whole step.
bool YRPen::lineSegment(const Vec2& a, const Vec2& b) {
    const bool first = firstPoint_;
    if (first) lastPos_ = a;
    const Vec2 start = lastPos_;
    const float d = start.distance(b);
    const float step = float(drawStep_);
    firstPoint_ = false;
    // Also catches d = 0, since the step is at least 1, so the divisions by d below never see
    // zero.
    if (step > d) {
        if (!first) return false;  // wait until the path has moved a whole step
        // A turning brush has no direction yet, so only the position is kept; the stamp waits for
        // the next long enough segment or for the end of the stroke.
        if (!autoRotate_) visitSprite(b, lastPos_, b);
        lastPos_ = b;
        return true;
    }
    // A first point is stamped at t = 0. Later segments begin one step on, because their start was
    // dealt with by the call before.
    float t = (first && !autoRotate_) ? 0.0f : step;
    // Now the direction is known, so the held-back first stamp is drawn at the start, turned
    // towards the first new position.
    if (autoRotatePending_) {
        const Vec2 firstNew = start + (b - start) * (std::max(t, step) / d);
        visitSprite(start, start, firstNew);
        autoRotatePending_ = false;
    }
    bool drew = false;
    for (; t <= d; t += step) {
        const Vec2 p = start + (b - start) * (t / d);
        visitSprite(p, lastPos_, p);
        lastPos_ = p;
        drew = true;
    }
    return drew;
}

void YRPen::bezierSegments(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    const float length = p0.distance(p1) + p1.distance(p2) + p2.distance(p3);
    // The path through the control points is never shorter than the curve, so its length gives
    // enough pieces: 40 pixels make 10. Under 4 pixels n is 0, the loop is skipped and a straight
    // segment to p3 remains.
    const int n = int(length) / 4;
    Vec2 previous = p0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        const float u = 1.0f - t;
        const Vec2 q = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
        // A piece shorter than a step draws nothing and `previous` stays, while lineSegment keeps
        // measuring from lastPos_ until enough distance has built up.
        if (lineSegment(previous, q)) previous = q;
    }
    lineSegment(previous, p3);
}

void YRPen::drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    beginDraw();
    bezierSegments(p0, p1, p2, p3);
    endDraw();
}

void YRPen::drawQuadraticBezier(const Vec2& p0, const Vec2& control, const Vec2& p2) {
    // Raises the quadratic to the cubic with the same shape. For (0,0), control (3,6) and end
    // (6,0), the cubic's control points are (2,4) and (4,4).
    const Vec2 c1 = p0 + (control - p0) * (2.0f / 3.0f);
    const Vec2 c2 = c1 + (p2 - p0) * (1.0f / 3.0f);
    beginDraw();
    bezierSegments(p0, c1, c2, p2);
    endDraw();
}

float YRPen::controlFactorForAngle(float angle) {
    // A factor of 0 puts both control points on the corner itself, so a very sharp turn stays
    // sharp.
    if (angle <= 15.0f) return 0.0f;
    if (angle >= 135.0f) return 1.0f / 3.0f;
    return (angle - 15.0f) / 90.0f / 3.0f;
}

void YRPen::computeControlPoint(const Vec2& prev, const Vec2& cur, const Vec2& next, Vec2 out[2], float t) {
    if (t == 0.0f) {
        const float angle = YRUtils::subDegree(directionDegrees(cur, prev), directionDegrees(cur, next));
        t = controlFactorForAngle(angle);
    }
    const float d1 = prev.distance(cur);
    const float d2 = cur.distance(next);
    // Splits t by the lengths of the two sides, so the nearer neighbour gets the shorter handle.
    // With points at x = 0, 10 and 40 and t = 0.4, o is 0.1 and r is 0.3, which puts the handles
    // at x = 6 and x = 22. If all three points coincide, both handles fall on `cur`.
    const float o = (d1 + d2) > 0.0f ? t * d1 / (d1 + d2) : 0.0f;
    const float r = t - o;
    const Vec2 span = prev - next;
    out[0] = cur + span * o;
    out[1] = cur - span * r;
}

void YRPen::drawSmoothLine(const std::vector<Vec2>& input, float tension) {
    const size_t count = input.size();
    if (count == 0) return;
    if (count == 1) {
        drawLine(input[0], input[0]);
        return;
    }
    if (count == 2) {
        drawLine(input[0], input[1]);
        return;
    }
    // This outer level keeps lastPos_ across the curves below, each of which opens and closes a
    // level of its own. They go through the virtual calls, so a double pen draws them with both
    // brushes.
    beginDraw();
    if (input.front() != input.back()) {
        std::vector<Vec2> before(count), after(count);
        for (size_t i = 1; i + 1 < count; ++i) {
            Vec2 out[2];
            computeControlPoint(input[i - 1], input[i], input[i + 1], out, tension);
            before[i] = out[0];
            after[i] = out[1];
        }
        // The end points have only one neighbour and so no handles of their own; the first and
        // last pieces are quadratics that use the single handle of the inner point. With three
        // points these two pieces are the whole line.
        drawQuadraticBezier(input[0], before[1], input[1]);
        for (size_t i = 1; i + 2 < count; ++i) drawBezier(input[i], after[i], before[i + 1], input[i + 1]);
        drawQuadraticBezier(input[count - 2], after[count - 2], input[count - 1]);
    } else {
        // Closed: the point before the end leads in, so every point has two neighbours.
        std::vector<Vec2> points;
        // For A B C A this builds C A B C A. Drawing starts at index 1, so the added point only
        // shapes the handles and the curves are A-B, B-C and C-A.
        points.reserve(count + 1);
        points.push_back(input[count - 2]);
        points.insert(points.end(), input.begin(), input.end());
        std::vector<Vec2> before(points.size()), after(points.size());
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            Vec2 out[2];
            computeControlPoint(points[i - 1], points[i], points[i + 1], out, tension);
            before[i] = out[0];
            after[i] = out[1];
        }
        // The last point equals the first: its control points are the first's.
        before[points.size() - 1] = before[1];
        for (size_t i = 1; i + 1 < points.size(); ++i) drawBezier(points[i], after[i], before[i + 1], points[i + 1]);
    }
    endDraw();
}

// ---- stamping ----

void YRPen::visitSprite(const Vec2& position, const Vec2& from, const Vec2& to) {
    YRPenSprite* sprite = brush_.get();
    if (draw_targets::isQueued()) {
        // Queued stamps stay alive until the flush, so each needs its own sprite.
        ++batchIndex_;
        if (size_t(batchIndex_) >= brushPool_.size()) {
            YRPenSprite* extra = YRPenSprite::createWithTexture(brush_->getTexture());
            if (!extra) return;
            // A new sprite missed all earlier setter calls, so it copies the main brush's current
            // look.
            extra->setScaleX(brush_->getScaleX());
            extra->setScaleY(brush_->getScaleY());
            extra->setOpacity(brush_->getOpacity());
            extra->setColor(brush_->getColor());
            extra->setRotation(brush_->getRotation());
            extra->setBlendFunc(brush_->getBlendFunc());
            brushPool_.push_back(eng::RefPtr<YRPenSprite>(extra));
        }
        sprite = brushPool_[size_t(batchIndex_)].get();
    }
    sprite->setPosition(position);
    if (randomColorEveryPoint_) {
        sprite->setColor(getPenRandomColor());
    } else if (smoothColorEveryPoint_) {
        sprite->setColor(getNextSmoothPenColor());
    }
    if (randomRotate_) {
        const int r = YRUtils::randomInt(1 << 30);
        const int range = randomRotateRange_;
        // A range of 30 gives -29 to 30 degrees, since the remainder runs from 0 to 59. Range 0
        // means any angle, and is tested first because the remainder would divide by zero.
        sprite->setRotation(range == 0 ? float(-r) : float(range - r % (2 * range)));
    } else if (autoRotate_) {
        sprite->setRotation(-directionDegrees(from, to));
    }
    if (minSize_ != maxSize_) sprite->setScale(minSize_ + (maxSize_ - minSize_) * float(drand48()));
    // The identity transform makes the position count directly in the target's pixels; this node's
    // own position and scale play no part.
    sprite->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
}

// ---- appearance ----

void YRPen::setPenColor(const eng::Color3B& color) {
    for (auto& sprite : brushPool_) sprite->setColor(color);
}
eng::Color3B YRPen::getPenColor() const { return brush_->getColor(); }

void YRPen::setPenOpacity(uint8_t opacity) {
    for (auto& sprite : brushPool_) sprite->setOpacity(opacity);
}
uint8_t YRPen::getPenOpacity() const { return brush_->getOpacity(); }

void YRPen::setPenRotate(float degrees) {
    for (auto& sprite : brushPool_) sprite->setRotation(degrees);
}
float YRPen::getPenRotation() const { return brush_->getRotation(); }

void YRPen::setPenSize(float scale) {
    for (auto& sprite : brushPool_) sprite->setScale(scale);
    // Equal limits switch off the random size in visitSprite, which would otherwise replace this
    // scale at the next stamp.
    minSize_ = maxSize_ = scale;
}
float YRPen::getPenSize() const { return brush_->getScaleX(); }

void YRPen::setRandomPenSize(float minSize, float maxSize) {
    if (minSize == maxSize) {
        setPenSize(minSize);
        return;
    }
    // Sorted, so the limits may be given in either order. The brushes keep their scale until the
    // next stamp picks one from the range.
    minSize_ = std::min(minSize, maxSize);
    maxSize_ = std::max(minSize, maxSize);
}

void YRPen::setPenBlendMode(const eng::BlendFunc& blend) {
    for (auto& sprite : brushPool_) sprite->setBlendFunc(blend);
}
eng::BlendFunc YRPen::getPenBlendMode() const { return brush_->getBlendFunc(); }

void YRPen::setPenEraserMode(bool eraser) {
    // The eraser adds no colour and only scales down what is there: a stamp alpha of 0.25 leaves
    // three quarters of the target. The normal mode expects colours already multiplied by alpha.
    setPenBlendMode(eraser ? eng::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}
                           : eng::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
}

void YRPen::setAntiAliasTexParameters() {
    // Once is enough for the pool, because the extra sprites are made from this same texture.
    if (brush_->getTexture()) brush_->getTexture()->setAntiAliasTexParameters();
}

float YRPen::getPenTextureSize() const {
    const eng::Size size = brush_->getContentSize();
    // The longer side as drawn; the absolute value keeps a mirrored brush with negative scale from
    // giving a negative size.
    return std::max(size.width * std::fabs(brush_->getScaleX()), size.height * std::fabs(brush_->getScaleY()));
}

void YRPen::setDrawStep(int step) {
    // lineSegment relies on a positive step: with 0 its loop would never advance.
    if (step >= 1) drawStep_ = step;
}

// ---- colours ----

void YRPen::setPenColorArray(const std::vector<eng::Color3B>& colors) {
    colors_ = colors;
    // The cycle restarts, so an index left from a longer list cannot carry over.
    smoothColorIndex_ = 0;
    smoothStepIndex_ = 0;
}

eng::Color3B YRPen::getPenRandomColor() const {
    // With no list set, any RGB colour may come up.
    if (!colors_.empty()) return colors_[size_t(YRUtils::randomInt(int(colors_.size())))];
    return eng::Color3B(uint8_t(YRUtils::randomInt(256)), uint8_t(YRUtils::randomInt(256)),
                        uint8_t(YRUtils::randomInt(256)));
}

void YRPen::randomPenColor() {
    if (smoothColorEveryPoint_) {
        randomSmoothPenColor();
    } else {
        setPenColor(getPenRandomColor());
    }
}

void YRPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    smoothColorEveryPoint_ = on;
    // At least 1, because the steps are used as a divisor for both blending and wrapping.
    smoothSteps_ = std::max(1, steps);
}

void YRPen::randomSmoothPenColor() {
    const int count = int(colors_.size());
    setSmoothPenColor(YRUtils::randomInt(count), YRUtils::randomInt(smoothSteps_));
}

eng::Color3B YRPen::smoothColorAt(int colorIndex, int step) const {
    if (colors_.empty()) return eng::Color3B::White;
    const size_t count = colors_.size();
    const eng::Color3B& a = colors_[size_t(colorIndex) % count];
    // Wraps around, so the last colour blends back into the first. With 4 steps, a channel going
    // from 0 to 200 is 50 at step 1.
    const eng::Color3B& b = colors_[(size_t(colorIndex) + 1) % count];
    const float t = float(step) / float(smoothSteps_);
    return eng::Color3B(lerpByte(a.r, b.r, t), lerpByte(a.g, b.g, t), lerpByte(a.b, b.b, t));
}

eng::Color3B YRPen::getNextSmoothPenColor() {
    if (colors_.empty()) return eng::Color3B::White;
    ++smoothStepIndex_;
    // Step smoothSteps_ is still allowed and gives the next colour in full; only after it does the
    // cycle move on and start again from that colour at step 0.
    if (smoothStepIndex_ > smoothSteps_) {
        smoothStepIndex_ = 0;
        smoothColorIndex_ = (smoothColorIndex_ + 1) % int(colors_.size());
    }
    return smoothColorAt(smoothColorIndex_, smoothStepIndex_);
}

void YRPen::setSmoothPenColor(int colorIndex, int step) {
    if (colors_.empty()) return;
    const int count = int(colors_.size());
    // Whole runs of steps carry over into the colour index, and negative values wrap backwards.
    // With 5 steps and 3 colours, index 0 and step -3 become step 2 of index -1, which wraps to
    // index 2.
    colorIndex += step / smoothSteps_;
    step %= smoothSteps_;
    if (step < 0) {
        step += smoothSteps_;
        --colorIndex;
    }
    colorIndex %= count;
    if (colorIndex < 0) colorIndex += count;
    smoothColorIndex_ = colorIndex;
    smoothStepIndex_ = step;
    setPenColor(smoothColorAt(colorIndex, step));
}

void YRPen::backupPenColor() {
    // The cycle position is saved with the colour, so smooth colouring resumes where it was. There
    // is one slot: a second backup replaces the first.
    savedColor_ = brush_->getColor();
    savedColorIndex_ = smoothColorIndex_;
    savedStepIndex_ = smoothStepIndex_;
}

void YRPen::restorePenColor() {
    setPenColor(savedColor_);
    smoothColorIndex_ = savedColorIndex_;
    smoothStepIndex_ = savedStepIndex_;
}

// ---- two-layer pen ----

YRPenDouble* YRPenDouble::create(const std::string& brushFile, uint8_t opacity, const std::string& secondBrushFile) {
    return eng::createWith<YRPenDouble>(brushFile, opacity, secondBrushFile);
}

bool YRPenDouble::init(const std::string& brushFile, uint8_t opacity, const std::string& secondBrushFile) {
    if (!YRPen::init(brushFile)) return false;
    YRPen* second = YRPen::create(secondBrushFile);
    if (!second) return false;
    // Reaches only this pen's brushes, so the second pen keeps its own opacity.
    setPenOpacity(opacity);
    secondBrushFile_ = secondBrushFile;
    secondPen_ = second;
    addChild(second, 1);
    return true;
}

YRPen* YRPenDouble::clone() const {
    YRPenDouble* pen = YRPenDouble::create(brushFile_, getPenOpacity(), secondBrushFile_);
    if (!pen) return nullptr;
    pen->setPenSize(getPenSize());
    pen->minSize_ = minSize_;
    pen->maxSize_ = maxSize_;
    pen->setPenColor(getPenColor());
    pen->setPenRotate(getPenRotation());
    pen->setPenBlendMode(getPenBlendMode());
    pen->setDrawStep(drawStep_);
    // Size and step already reached the second pen through the overrides above. Colour, opacity
    // and blend mode are set per pen, so they are copied separately.
    pen->secondPen_->setPenColor(secondPen_->getPenColor());
    pen->secondPen_->setPenOpacity(secondPen_->getPenOpacity());
    pen->secondPen_->setPenBlendMode(secondPen_->getPenBlendMode());
    return pen;
}

void YRPenDouble::beginDrawContinuousLine() {
    YRPen::beginDrawContinuousLine();
    secondPen_->beginDrawContinuousLine();
}

void YRPenDouble::endDrawContinuousLine() {
    YRPen::endDrawContinuousLine();
    secondPen_->endDrawContinuousLine();
}

// The under-stroke is finished before the over-stroke begins, so each pen can open and close its
// own target in turn. The result is this pen's alone.
bool YRPenDouble::drawLine(const Vec2& a, const Vec2& b) {
    const bool drew = YRPen::drawLine(a, b);
    secondPen_->drawLine(a, b);
    return drew;
}

void YRPenDouble::drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    YRPen::drawBezier(p0, p1, p2, p3);
    secondPen_->drawBezier(p0, p1, p2, p3);
}

void YRPenDouble::drawQuadraticBezier(const Vec2& p0, const Vec2& control, const Vec2& p2) {
    YRPen::drawQuadraticBezier(p0, control, p2);
    secondPen_->drawQuadraticBezier(p0, control, p2);
}

void YRPenDouble::setPenSize(float scale) {
    YRPen::setPenSize(scale);
    secondPen_->setPenSize(scale);
}

float YRPenDouble::getPenSize() const { return YRPen::getPenSize(); }

void YRPenDouble::setDrawStep(int step) {
    YRPen::setDrawStep(step);
    secondPen_->setDrawStep(step);
}

// The targets are only stored here. Each pen begins and ends its own around every draw call, and
// only during a continuous line.
void YRPenDouble::setPenRender(eng::RenderTarget* targetA, eng::RenderTarget* targetB) {
    setDrawContinuousLineRender(targetA);
    secondPen_->setDrawContinuousLineRender(targetB);
}
