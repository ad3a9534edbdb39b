#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "framework/drawing/DrawTargets.h"
#include "framework/nodes/YRLayer.h"

namespace eng {
class Image;
class RenderTarget;
class Sprite;
class Touch;
}  // namespace eng
class YRPen;

// What happened to the undo list.
enum class CanvasUndoType { Cleared = 0, Pushed = 1, Restored = 2, PushedDroppingOldest = 3 };

// A layer holding an off-screen picture of a fixed pixel size that a pen
// paints into, by finger or by code, with optional undo snapshots. Canvas
// pixels have y up, origin at the layer's bottom-left.
class YRCanvas : public YRLayer {
public:
    using TouchDrawCallback = std::function<void(YRCanvas*, eng::Touch*)>;
    using UndoCallback = std::function<void(YRCanvas*, CanvasUndoType)>;
    using UndoList = std::vector<eng::RefPtr<eng::Image>>;

    static YRCanvas* create();
    static YRCanvas* create(int width, int height);

    // Queued (true) or immediate (false, the default) drawing into targets.
    static void setUseRenderQueueMode(bool queued) { draw_targets::setQueued(queued); }
    static bool isUseRenderQueueMode() { return draw_targets::isQueued(); }
    // Begin and end a target in the current queue mode.
    static void beginTarget(eng::RenderTarget* target) { draw_targets::begin(target); }
    static void endTarget(eng::RenderTarget* target) { draw_targets::end(target); }

    void setCanvasSize(int width, int height);
    eng::Size getCanvasSize() const { return eng::Size(float(width_), float(height_)); }

    void setPen(YRPen* pen);
    YRPen* getPen() const { return pen_.get(); }

    // ---- drawing by code (canvas pixels) ----
    void beginDraw();
    void endDraw();
    void drawPoint(const eng::Vec2& p);
    void drawLine(const eng::Vec2& a, const eng::Vec2& b);
    void drawBezier(const eng::Vec2& a, const eng::Vec2& b, const eng::Vec2& c, const eng::Vec2& d);
    void drawSmoothLine(const std::vector<eng::Vec2>& points, float tension);
    void beginDrawWithClear(float r, float g, float b, float a);
    void drawSprite(eng::Sprite* sprite, const eng::Vec2& position);
    void beginRenderVisit();
    void endRenderVisit();
    void beginContinuousLine(bool fromTouch);
    void endContinuousLine(bool fromTouch);

    void clear(float r, float g, float b, float a);
    void clearWithRandomColor();
    void setRandomCanvasColorArray(const std::vector<eng::Color3B>& colors) { randomColors_ = colors; }

    // ---- finger drawing ----
    void setTouchDrawEnabled(bool enabled, bool discardStroke = false, bool smoothStroke = false,
                             bool beganOnly = false);
    bool isTouchDrawEnabled() const { return touchDrawEnabled_; }
    bool isTouchDrawing() const { return drawing_; }
    void setTouchDrawOffset(const eng::Vec2& offset, bool offsetInNodeSpace = true);
    const eng::Vec2& getTouchDrawOffset() const { return touchDrawOffset_; }
    void setTouchDrawFlipY(bool flip) { flipY_ = flip; }
    bool isTouchDrawFlipY() const { return flipY_; }
    void setTouchDrawOutside(bool outside) { drawOutside_ = outside; }
    bool isTouchDrawOutside() const { return drawOutside_; }
    void setCustomizeTouchRect(const eng::Rect& rect) { touchRect_ = rect; }
    const eng::Rect& getTouchRect() const { return touchRect_; }
    const std::vector<eng::Vec2>& getTouchDrawPoints() const { return touchPoints_; }
    const std::vector<eng::Vec2>& getTouchDrawSmoothPoints() const { return smoothPoints_; }
    void setOnTouchDrawBegan(const TouchDrawCallback& callback) { onTouchDrawBegan_ = callback; }
    void setOnTouchDrawBeganAfter(const TouchDrawCallback& callback) { onTouchDrawBeganAfter_ = callback; }
    void setOnTouchDrawEnd(const TouchDrawCallback& callback) { onTouchDrawEnd_ = callback; }
    void setOnTouchDrawing(const TouchDrawCallback& callback) { onTouchDrawing_ = callback; }

    // Stroke steps for a caller-driven path (no finger-drawing checks).
    void doTouchBegan(eng::Touch* touch);
    void doTouchMoved(eng::Touch* touch);
    void doTouchEnded(eng::Touch* touch);
    // The canvas pixel a touch paints at (offset and flip applied).
    eng::Vec2 touchToCanvas(eng::Touch* touch) const;

    // ---- undo ----
    // `shared`: one list used by several canvases (see getUndoList).
    void setEnableUndo(bool enabled, int maxCount, std::shared_ptr<UndoList> shared = nullptr);
    const std::shared_ptr<UndoList>& getUndoList() const { return undoImages_; }
    bool isEnableUndo() const { return undoImages_ != nullptr; }
    bool isUndoAble() const { return undoImages_ && !undoImages_->empty(); }
    void pushUndo();
    bool undo();
    void clearUndo(bool notify);
    int getUndoSize() const { return undoImages_ ? int(undoImages_->size()) : 0; }
    int getMaxUndo() const { return maxUndo_; }
    void setOnUndoChanged(const UndoCallback& callback) { onUndoChanged_ = callback; }

    // ---- pixels ----
    eng::RenderTarget* getRender() const { return mainRender_.get(); }
    eng::RenderTarget* getTempRender() const { return tempRender_.get(); }
    eng::Sprite* getCanvasSprite() const;
    eng::Image* getCanvasImageNew();  // upright, caller releases
    bool readCanvasImage(eng::Image* image);
    // Share of pixels (0..1) in `area` (canvas pixels, y up; the whole canvas
    // when empty) whose alpha is at least `minAlpha`.
    float getCoverage(uint8_t minAlpha = 128, const eng::Rect& area = eng::Rect());

    // ---- copies ----
    void cloneTo(YRCanvas* other);
    YRCanvas* clone(bool deep);
    YRBase* clone(bool copyTouch, bool clonePlainChildren) override;

    void recreateRender(bool flip);
    void createTempRender();
    void recreateTempRender();
    void createPenRender();
    void recreatePenRender();

    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    void touchMoved(eng::Touch* touch, eng::Event* event) override;
    void touchEnded(eng::Touch* touch, eng::Event* event) override;
    void touchCancelled(eng::Touch* touch, eng::Event* event) override;
    bool containsTouchLocation(eng::Touch* touch) override;

    // Key points of a finger path for the smooth repaint.
    static void computeBezierCurveKeyPoint(const std::vector<eng::Vec2>& points, std::vector<eng::Vec2>& keyPoints);

protected:
    YRCanvas();
    ~YRCanvas() override;
    friend struct eng::Creator;
    bool init() override;
    bool init(int width, int height);

    eng::RenderTarget* newRender(int z);
    eng::RenderTarget* currentTarget() const;
    void strokeBegan(eng::Touch* touch, const eng::Vec2& p);
    void strokeMoved(eng::Touch* touch, const eng::Vec2& p);
    void strokeEnded(eng::Touch* touch);
    eng::RefPtr<eng::Image> fittedToCanvas(eng::Image* snapshot) const;
    void notifyUndo(CanvasUndoType type) {
        if (onUndoChanged_) onUndoChanged_(this, type);
    }

    eng::Vec2 lastPoint_;
    int width_ = 0;
    int height_ = 0;
    // Children, also held so code removing them from the canvas cannot leave these dangling.
    eng::RefPtr<eng::RenderTarget> mainRender_;
    eng::RefPtr<eng::RenderTarget> tempRender_;
    eng::RefPtr<eng::RenderTarget> penRenderA_;
    eng::RefPtr<eng::RenderTarget> penRenderB_;
    eng::RefPtr<YRPen> pen_;
    bool drawing_ = false;
    bool touchDrawEnabled_ = false;
    bool smoothStroke_ = false;
    bool discardStroke_ = false;
    bool beganOnly_ = false;
    bool drawOutside_ = false;
    eng::Rect touchRect_;
    eng::Vec2 touchDrawOffset_;
    bool offsetInNodeSpace_ = true;
    bool flipY_ = false;
    std::vector<eng::Color3B> randomColors_;
    TouchDrawCallback onTouchDrawBegan_, onTouchDrawBeganAfter_, onTouchDrawEnd_, onTouchDrawing_;
    std::shared_ptr<UndoList> undoImages_;  // own or shared; null when undo is off
    int maxUndo_ = 0;
    UndoCallback onUndoChanged_;
    std::vector<eng::Vec2> touchPoints_;
    std::vector<eng::Vec2> smoothPoints_;
    eng::RefPtr<eng::Image> coverageImage_;
};
