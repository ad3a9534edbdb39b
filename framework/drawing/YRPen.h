#pragma once
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/GLTypes.h"
#include "engine/scene/Node.h"
#include "framework/drawing/YRPenSprite.h"

namespace eng {
class RenderTarget;
}

// Paints by stamping a brush every drawStep pixels along lines, Bézier curves
// and smoothed polylines into whatever render target has begun. Positions are
// in the target's pixels (y up).
class YRPen : public eng::Node {
public:
    static constexpr float kNoPosition = -99999.0f;

    static YRPen* create(const std::string& brushFile);

    // ---- drawing (virtual so a two-layer pen can repeat them) ----
    virtual void beginDrawContinuousLine();
    virtual void endDrawContinuousLine();
    // True when the line stamped or started its path.
    virtual bool drawLine(const eng::Vec2& a, const eng::Vec2& b);
    virtual void drawBezier(const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& p3);
    virtual void drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& control, const eng::Vec2& p2);
    virtual void drawSmoothLine(const std::vector<eng::Vec2>& points, float tension);
    virtual void setPenSize(float scale);
    virtual float getPenSize() const;
    virtual void randomPenColor();
    virtual void setDrawStep(int step);  // values < 1 are ignored
    virtual bool isDoublePen() const { return false; }
    virtual YRPen* clone() const;
    virtual void backupPenColor();
    virtual void restorePenColor();

    void beginDraw();
    void endDraw();
    bool isDrawContinuousLine() const { return drawingContinuousLine_; }
    int getDrawStep() const { return drawStep_; }
    // The target the pen begins and ends itself during a continuous line (two-layer pen).
    void setDrawContinuousLineRender(eng::RenderTarget* target) { lineRender_ = target; }
    eng::RenderTarget* getDrawContinuousLineRender() const { return lineRender_.get(); }
    void resetBatchIndex() { batchIndex_ = -1; }
    // Stamps since the last flush in queue mode (tests and the canvas).
    int getBatchIndex() const { return batchIndex_; }
    size_t getBrushPoolSize() const { return brushPool_.size(); }

    // ---- appearance (applied to every brush in the pool) ----
    void setPenColor(const eng::Color3B& color);
    eng::Color3B getPenColor() const;
    void setPenOpacity(uint8_t opacity);
    uint8_t getPenOpacity() const;
    void setPenRotate(float degrees);
    float getPenRotation() const;
    void setRandomPenSize(float minSize, float maxSize);
    float getMinPenSize() const { return minSize_; }
    float getMaxPenSize() const { return maxSize_; }
    void setPenBlendMode(const eng::BlendFunc& blend);
    eng::BlendFunc getPenBlendMode() const;
    void setPenEraserMode(bool eraser);
    void setAntiAliasTexParameters();
    float getPenTextureSize() const;
    const std::string& getPenImageFileName() const { return brushFile_; }
    YRPenSprite* getBrush() const { return brush_.get(); }

    // ---- colour cycling ----
    void setPenColorArray(const std::vector<eng::Color3B>& colors);
    eng::Color3B getPenRandomColor() const;
    void setRandomPenColorEveryPoint(bool on) { randomColorEveryPoint_ = on; }
    bool isRandomPenColorEveryPoint() const { return randomColorEveryPoint_; }
    void setSmoothPenColorEveryPoint(bool on, int steps);
    bool isSmoothPenColorEveryPoint() const { return smoothColorEveryPoint_; }
    void randomSmoothPenColor();
    eng::Color3B getNextSmoothPenColor();
    void setSmoothPenColor(int colorIndex, int step);

    // ---- rotation ----
    void setRandomPenRotate(bool on, int range) { randomRotate_ = on; randomRotateRange_ = range; }
    void setPenAutoRotate(bool on) { autoRotate_ = on; }
    bool isPenAutoRotate() const { return autoRotate_; }

    // Control points around `cur`: out[0] before it, out[1] after it. t = 0
    // derives the factor from the angle at cur.
    static void computeControlPoint(const eng::Vec2& prev, const eng::Vec2& cur, const eng::Vec2& next,
                                    eng::Vec2 out[2], float t);
    // The factor used for t = 0 at a corner of `angleDegrees`.
    static float controlFactorForAngle(float angleDegrees);

protected:
    YRPen() = default;
    friend struct eng::Creator;
    bool init(const std::string& brushFile);

    void enterStep();
    void leaveStep();
    bool lineSegment(const eng::Vec2& a, const eng::Vec2& b);
    void bezierSegments(const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& p3);
    void visitSprite(const eng::Vec2& position, const eng::Vec2& from, const eng::Vec2& to);
    eng::Color3B smoothColorAt(int colorIndex, int step) const;

    std::string brushFile_;
    eng::RefPtr<YRPenSprite> brush_;
    std::vector<eng::RefPtr<YRPenSprite>> brushPool_;
    int batchIndex_ = -1;
    eng::Vec2 lastPos_{kNoPosition, kNoPosition};
    bool firstPoint_ = true;
    int drawStep_ = 1;
    int drawDepth_ = 0;
    std::vector<eng::Color3B> colors_;
    bool randomColorEveryPoint_ = false;
    bool smoothColorEveryPoint_ = false;
    int smoothSteps_ = 1;
    int smoothColorIndex_ = 0;
    int smoothStepIndex_ = 0;
    eng::Color3B savedColor_;
    int savedColorIndex_ = 0;
    int savedStepIndex_ = 0;
    bool drawingContinuousLine_ = false;
    eng::RefPtr<eng::RenderTarget> lineRender_;
    bool randomRotate_ = false;
    int randomRotateRange_ = 0;
    bool autoRotate_ = false;
    bool autoRotatePending_ = false;
    float minSize_ = 1.0f;
    float maxSize_ = 1.0f;
};

// Two brushes at once: an under-stroke (this pen) and an over-stroke (the
// second pen), each into its own target during a canvas stroke.
class YRPenDouble : public YRPen {
public:
    static YRPenDouble* create(const std::string& brushFile, uint8_t opacity, const std::string& secondBrushFile);

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    bool drawLine(const eng::Vec2& a, const eng::Vec2& b) override;
    void drawBezier(const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& p3) override;
    void drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& control, const eng::Vec2& p2) override;
    void setPenSize(float scale) override;
    float getPenSize() const override;
    void setDrawStep(int step) override;
    bool isDoublePen() const override { return true; }
    YRPen* clone() const override;

    void setPenRender(eng::RenderTarget* targetA, eng::RenderTarget* targetB);
    YRPen* getSecondPen() const { return secondPen_.get(); }

protected:
    YRPenDouble() = default;
    friend struct eng::Creator;
    bool init(const std::string& brushFile, uint8_t opacity, const std::string& secondBrushFile);

    eng::RefPtr<YRPen> secondPen_;  // also a child
    std::string secondBrushFile_;
};
