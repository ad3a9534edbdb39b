/*
 * Paints on a canvas with a simulated finger or by direct calls, then reads its pixels back to see
 * what was painted. The canvas tests get theirs from makeCanvas, which gives it a red pen and
 * places its corner at kOrigin, so a finger position is kOrigin plus a point on the canvas. stroke
 * drags along such a line, and pixel copies the picture out and reads one colour with y up.
 * Settings that change how a finger paints have to be made before the stroke they are meant for.
 * The key point test at the end needs no canvas and works on plain lists of points.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../fixtures/GLPackTest.h"
#include "engine/events/Touch.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRPen.h"
#include "support/LogCapture.h"

using eng::Color4B;
using eng::Vec2;

namespace {

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kClear(0, 0, 0, 0);
const Vec2 kOrigin(100, 100);  // where the canvas sits in the scene

class CanvasTest : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        // The pen picture is 8 pixels wide, so a stroke reaches about 4 pixels to either side of
        // its line. The expected pixels and coverages below rest on this width.
        writePicture("pen/solid_8.png", 8, 8, kRed);
    }

    YRCanvas* makeCanvas(int w = 100, int h = 100) {
        YRCanvas* canvas = YRCanvas::create(w, h);
        EXPECT_NE(canvas, nullptr);
        if (!canvas) return nullptr;
        canvas->setPosition(kOrigin);
        canvas->setPen(YRPen::create("pen/solid_8.png"));
        // Switched on for every canvas; a test that wants another mode calls this again with its
        // own arguments.
        canvas->setTouchDrawEnabled(true);
        robot.scene()->addChild(canvas);
        return canvas;
    }

    // The pixel at canvas pixel (x, y), y up.
    Color4B pixel(YRCanvas* canvas, int x, int y) {
        // The caller owns the returned image and must release it, so the colour is copied out
        // first. Every call takes a new picture of the canvas and sees the latest painting.
        eng::Image* image = canvas->getCanvasImageNew();
        if (!image) return Color4B(1, 2, 3, 4);
        // Image rows count from the top: on a canvas 100 high, y = 80 is row 19.
        const Color4B c = image->getPixel(x, image->getHeight() - 1 - y);
        image->release();
        return c;
    }

    void stroke(Vec2 from, Vec2 to) { robot.drag(kOrigin + from, kOrigin + to, 6); }
};

TEST_F(CanvasTest, FingerStrokePaintsWhereItWentAndCoverageGrows) {
    struct Case { const char* name; Vec2 from, to, painted, untouched; };
    const Case cases[] = {
        {"across", {10, 50}, {90, 50}, {50, 50}, {50, 80}},
        {"down", {30, 90}, {30, 10}, {30, 40}, {70, 40}},
        {"diagonal", {10, 10}, {90, 90}, {60, 60}, {80, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRCanvas* canvas = makeCanvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_FLOAT_EQ(canvas->getCoverage(), 0.0f);
        stroke(c.from, c.to);
        EXPECT_FALSE(canvas->isTouchDrawing());
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, int(c.painted.x), int(c.painted.y)), kRed, 8));
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, int(c.untouched.x), int(c.untouched.y)), kClear, 0));
        const float afterOne = canvas->getCoverage();
        // An 80 pixel stroke with an 8 pixel pen covers about 640 of the 10000 pixels, or 6.4%.
        // The diagonal is longer and covers more, hence the wide upper limit.
        EXPECT_GT(afterOne, 0.05f);
        EXPECT_LT(afterOne, 0.3f);
        // Runs down the left edge, mostly clear of the first stroke, because painting the same
        // pixels again would not raise the coverage.
        stroke({5, 5}, {5, 95});
        EXPECT_GT(canvas->getCoverage(), afterOne);
        // Coverage of an area: the first stroke's middle is fully painted.
        EXPECT_FLOAT_EQ(canvas->getCoverage(128, eng::Rect(c.painted.x - 1, c.painted.y - 1, 2, 2)), 1.0f);
        // The next case puts its canvas in the same place, and this one would still lie under the
        // finger.
        canvas->removeFromParent();
    }
}

TEST_F(CanvasTest, StrokeOutsideTheTouchRectangleIsRefusedUnlessAllowed) {
    struct Case { const char* name; bool outside; bool enabled; Vec2 at; bool paints; };
    const Case cases[] = {
        {"inside", false, true, {20, 20}, true},
        {"outside refused", false, true, {75, 75}, false},
        {"outside allowed", true, true, {75, 75}, true},
        {"touch drawing off", false, false, {20, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRCanvas* canvas = makeCanvas();
        ASSERT_NE(canvas, nullptr);
        // Only the lower left quarter accepts a stroke, so (20, 20) is inside and (75, 75) is
        // outside.
        canvas->setCustomizeTouchRect(eng::Rect(0, 0, 50, 50));
        canvas->setTouchDrawOutside(c.outside);
        canvas->setTouchDrawEnabled(c.enabled);
        int began = 0;
        canvas->setOnTouchDrawBegan([&](YRCanvas*, eng::Touch*) { ++began; });
        // There is no move between press and release: an accepted press alone must leave a dot and
        // call the began handler once.
        robot.press(kOrigin + c.at);
        EXPECT_EQ(canvas->isTouchDrawing(), c.paints);
        robot.release(kOrigin + c.at);
        EXPECT_EQ(began, c.paints ? 1 : 0);
        const Color4B want = c.paints ? kRed : kClear;
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, int(c.at.x), int(c.at.y)), want, 8));
        canvas->removeFromParent();
    }
}

TEST_F(CanvasTest, EraserPenClearsThePicture) {
    YRCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    // Starts from a full canvas, so that erasing shows both as a clear pixel and as lost coverage.
    canvas->clear(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(canvas->getCoverage(), 1.0f);
    canvas->getPen()->setPenEraserMode(true);
    stroke({10, 50}, {90, 50});
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 50), kClear, 2));
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 80), kBlue, 2));
    // The erased strip takes away about 7% of the canvas, which leaves roughly 0.93.
    EXPECT_LT(canvas->getCoverage(), 0.95f);
    canvas->getPen()->setPenEraserMode(false);
    stroke({50, 10}, {50, 90});
    // The crossing point was erased before, so red here shows that the same pen paints again once
    // its eraser mode is off.
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 50), kRed, 8));
}

TEST_F(CanvasTest, ClearToAColour) {
    struct Case { float r, g, b, a; Color4B want; };
    const Case cases[] = {
        {1, 0, 0, 1, kRed},
        {0, 0, 1, 1, kBlue},
        {0, 0, 0, 0, kClear},
        {1, 1, 1, 1, Color4B(255, 255, 255, 255)},
    };
    YRCanvas* canvas = makeCanvas(40, 30);
    ASSERT_NE(canvas, nullptr);
    // All the colours go onto one canvas, so each clear must replace what was there. Blending
    // would not do: a fully transparent colour blended over the blue of the case before would
    // leave it blue.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b << "," << c.a);
        canvas->clear(c.r, c.g, c.b, c.a);
        // Two opposite corners and the middle of the 40 x 30 canvas, to catch a clear that covers
        // only a part.
        for (Vec2 p : {Vec2(0, 0), Vec2(39, 29), Vec2(20, 15)})
            EXPECT_TRUE(render_test::colorNear(pixel(canvas, int(p.x), int(p.y)), c.want, 1));
        EXPECT_FLOAT_EQ(canvas->getCoverage(1), c.a > 0 ? 1.0f : 0.0f);
    }
}

TEST_F(CanvasTest, RandomClearUsesTheGivenColours) {
    YRCanvas* canvas = makeCanvas(10, 10);
    ASSERT_NE(canvas, nullptr);
    // With a single colour in the list the random choice has only one outcome.
    canvas->setRandomCanvasColorArray({eng::Color3B(0, 0, 255)});
    canvas->clearWithRandomColor();
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 5, 5), kBlue, 1));
}

TEST_F(CanvasTest, UndoKeepsTheLastSnapshotsAndRestoresNewestFirst) {
    YRCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    // Three snapshots are kept, one fewer than the strokes that follow, so the fourth stroke has
    // to push out the oldest.
    canvas->setEnableUndo(true, 3);
    std::vector<CanvasUndoType> reports;
    canvas->setOnUndoChanged([&](YRCanvas*, CanvasUndoType type) { reports.push_back(type); });
    testing_support::LogCapture log;
    const float rows[] = {15, 35, 55, 75};
    for (float y : rows) stroke({10, y}, {90, y});
    // Each stroke makes one report, and only the fourth, which finds the list full, says that a
    // snapshot was dropped.
    EXPECT_EQ(reports, (std::vector<CanvasUndoType>{CanvasUndoType::Pushed, CanvasUndoType::Pushed,
                                                     CanvasUndoType::Pushed,
                                                     CanvasUndoType::PushedDroppingOldest}));
    EXPECT_EQ(canvas->getUndoSize(), 3);
    EXPECT_TRUE(log.contains("pushUndo: pop first: 2"));
    reports.clear();

    // Each undo takes away the newest stroke; the first one's snapshot was dropped.
    struct Step { int strokesLeft; };
    const Step steps[] = {{3}, {2}, {1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.strokesLeft);
        EXPECT_TRUE(canvas->undo());
        // The strokes with an index below strokesLeft stay red. After the first undo the rows at
        // 15, 35 and 55 remain and the one at 75 is clear.
        for (int i = 0; i < 4; ++i) {
            const Color4B want = i < s.strokesLeft ? kRed : kClear;
            EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, int(rows[i])), want, 8)) << "stroke " << i;
        }
    }
    // The dropped snapshot was the empty canvas before the first stroke, so that stroke can no
    // longer be undone. A refused undo also makes no report, which is why only three are expected
    // below.
    EXPECT_FALSE(canvas->undo());
    EXPECT_FALSE(canvas->isUndoAble());
    EXPECT_EQ(reports, std::vector<CanvasUndoType>(3, CanvasUndoType::Restored));

    // Painting still works on the restored picture.
    stroke({50, 5}, {50, 95});
    // Row 45 lies between the strokes at 35 and 55, which reach only to about 39 and 51, so the
    // red here can only come from the new stroke.
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 45), kRed, 8));
    canvas->clearUndo(true);
    EXPECT_EQ(reports.back(), CanvasUndoType::Cleared);
    EXPECT_EQ(canvas->getUndoSize(), 0);
}

// A 100 x 100 blue picture is snapshotted by a stroke through its middle,
// then the canvas is resized (which centres the picture) and undone.
TEST_F(CanvasTest, UndoAfterAResizeRestoresThePictureCentred) {
    // outsideOld is a point of the resized canvas that the old picture does not reach; a negative
    // x means there is none. Growing to 140 puts the old 100 pixels at 20 to 120, so (5, 5) is
    // beyond them. At 120 wide they start at x = 10, which leaves (5, 40) free.
    struct Case { const char* name; int w, h; Vec2 outsideOld; };
    const Case cases[] = {
        {"grown", 140, 140, {5, 5}},
        {"shrunk", 60, 60, {-1, -1}},
        {"wider and lower", 120, 80, {5, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRCanvas* canvas = makeCanvas();
        ASSERT_NE(canvas, nullptr);
        canvas->setEnableUndo(true, 3);
        canvas->clear(0, 0, 1, 1);
        stroke({10, 50}, {90, 50});
        // Only the stroke took a snapshot; the clear before it did not. One undo therefore leads
        // back to the blue picture and not to an empty canvas.
        ASSERT_EQ(canvas->getUndoSize(), 1);
        canvas->setCanvasSize(c.w, c.h);
        // The old centre (50, 50) ends up in the middle of the new canvas, at (70, 70) after
        // growing to 140.
        const Vec2 middle(c.w / 2, c.h / 2);
        // The stroke must still be there after the resize, or the blue found after the undo would
        // prove nothing.
        ASSERT_TRUE(render_test::colorNear(pixel(canvas, int(middle.x), int(middle.y)), kRed, 8));
        EXPECT_TRUE(canvas->undo());
        EXPECT_EQ(canvas->getUndoSize(), 0);
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, int(middle.x), int(middle.y)), kBlue, 2)) << "stroke gone";
        if (c.outsideOld.x >= 0) {
            EXPECT_TRUE(render_test::colorNear(pixel(canvas, int(c.outsideOld.x), int(c.outsideOld.y)), kClear, 0))
                << "beyond the old picture";
        }
        eng::Image* image = canvas->getCanvasImageNew();
        ASSERT_NE(image, nullptr);
        // The snapshot is 100 x 100, but restoring it must not bring the old canvas size back.
        EXPECT_EQ(image->getWidth(), c.w);
        EXPECT_EQ(image->getHeight(), c.h);
        image->release();
        // On the grown canvas, column 2 lies outside the old picture, so this stroke shows that
        // the whole new area can be painted after the undo.
        stroke({2, 2}, {2, float(c.h - 2)});
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, 2, c.h / 2), kRed, 8)) << "still paints at the new size";
        canvas->removeFromParent();
    }
}

TEST_F(CanvasTest, FlipYAndCodeDrawingPaintWhereAsked) {
    struct Case { const char* name; bool flip; float touchY; int paintedY; int emptyY; };
    const Case cases[] = {
        {"upright", false, 90, 90, 10},
        {"flipped top paints bottom", true, 99.5f, 1, 90},
        {"flipped low paints high", true, 20, 80, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRCanvas* canvas = makeCanvas();
        ASSERT_NE(canvas, nullptr);
        // Flipping mirrors y within the canvas height of 100: a touch at 20 paints at 80, and one
        // at 99.5 paints at 0.5, where the pen still covers row 1.
        canvas->setTouchDrawFlipY(c.flip);
        robot.tap(kOrigin + Vec2(50, c.touchY));
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, c.paintedY), kRed, 8));
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, c.emptyY), kClear, 0));
        canvas->removeFromParent();
    }

    // By code, in canvas pixels with y up.
    YRCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    // Drawing by code goes between beginDraw and endDraw, and the pixels are read only after the
    // end. The canvas made here is a new one without flipping.
    canvas->beginDraw();
    canvas->drawLine(Vec2(10, 80), Vec2(90, 80));
    canvas->drawPoint(Vec2(20, 20));
    canvas->endDraw();
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 60, 80), kRed, 8));
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 20, 20), kRed, 8));
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 60, 20), kClear, 0));
}

TEST_F(CanvasTest, StrokeModes) {
    struct Case { const char* name; bool discard, smooth, beganOnly; bool pathPainted, startPainted; };
    const Case cases[] = {
        {"plain", false, false, false, true, true},
        {"discarded", true, false, false, false, false},
        {"began only", false, false, true, false, true},
        {"smoothed", false, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRCanvas* canvas = makeCanvas();
        ASSERT_NE(canvas, nullptr);
        // The three flags are, in this order, discarding the stroke, smoothing it and painting
        // only where the finger came down.
        canvas->setTouchDrawEnabled(true, c.discard, c.smooth, c.beganOnly);
        stroke({10, 50}, {90, 50});
        // Pixel (60, 50) is reached only by the moves and (10, 50) already by the press, so the
        // two together tell the modes apart.
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, 60, 50), c.pathPainted ? kRed : kClear, 8));
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, 10, 50), c.startPainted ? kRed : kClear, 8));
        canvas->removeFromParent();
    }
}

TEST_F(CanvasTest, SmoothStrokeSkipsShortMovesAndRepaintsThroughItsPoints) {
    YRCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawEnabled(true, false, true);
    struct Case { const char* name; std::vector<Vec2> path; size_t points; };
    const Case cases[] = {
        {"short moves ignored", {{20, 20}, {22, 21}, {23, 22}}, 1},
        {"two points", {{20, 60}, {40, 60}}, 2},
        {"straight run", {{10, 80}, {30, 80}, {50, 80}, {70, 80}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        robot.press(kOrigin + c.path.front());
        // In the first case the finger ends only about 3.6 pixels from where it came down, too
        // short a way for a second point. Moves of 20 pixels are all recorded.
        for (size_t i = 1; i < c.path.size(); ++i) robot.move(kOrigin + c.path[i]);
        robot.release(kOrigin + c.path.back());
        // The press counts as the first point. One canvas serves all the cases, so the counts also
        // show that each press starts a new list.
        EXPECT_EQ(canvas->getTouchDrawPoints().size(), c.points);
        if (c.points <= 2) {
            EXPECT_EQ(canvas->getTouchDrawSmoothPoints(), canvas->getTouchDrawPoints());
        }
        // In the first case the middle is (21.5, 21), still under the dot left by the press.
        const Vec2 mid = (c.path.front() + c.path.back()) * 0.5f;
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, int(mid.x), int(mid.y)), kRed, 8));
    }
    // The canvas still holds the last stroke. Its four points lie on one line, so only the two
    // ends are needed.
    EXPECT_EQ(canvas->getTouchDrawSmoothPoints(), (std::vector<Vec2>{{10, 80}, {70, 80}}));
}

TEST_F(CanvasTest, CancelledFingerLeavesTheCanvasReadyForTheNext) {
    YRCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    int ended = 0;
    canvas->setOnTouchDrawEnd([&](YRCanvas*, eng::Touch*) { ++ended; });
    robot.press(kOrigin + Vec2(20, 20));
    robot.move(kOrigin + Vec2(40, 20));
    EXPECT_TRUE(canvas->isTouchDrawing());
    robot.cancel(kOrigin + Vec2(40, 20));
    EXPECT_FALSE(canvas->isTouchDrawing());
    // A cancelled finger ends the stroke like a lifted one: the end handler runs, and it runs
    // once.
    EXPECT_EQ(ended, 1);
    stroke({20, 70}, {80, 70});
    // Fails if the cancelled stroke left the canvas waiting for its old finger and refusing a new
    // one.
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 70), kRed, 8));
}

TEST_F(CanvasTest, SharedUndoListOutlivesTheCanvasThatMadeIt) {
    YRCanvas* first = makeCanvas();
    ASSERT_NE(first, nullptr);
    first->setEnableUndo(true, 5);
    auto shared = first->getUndoList();
    YRCanvas* second = makeCanvas();
    ASSERT_NE(second, nullptr);
    // Handing over the first canvas's list makes both push to and undo from the same one, so
    // either canvas reports the snapshots of both.
    second->setEnableUndo(true, 5, shared);
    first->pushUndo();
    second->pushUndo();
    EXPECT_EQ(first->getUndoSize(), 2);
    EXPECT_EQ(second->getUndoSize(), 2);
    // Switching undo off on one canvas must not empty the list that the other still uses.
    first->setEnableUndo(false, 0);
    first->removeFromParent();
    EXPECT_FALSE(first->isEnableUndo());
    EXPECT_TRUE(second->undo());
    EXPECT_EQ(second->getUndoSize(), 1);
}

TEST_F(CanvasTest, TouchOffsetInNodeOrWorldSpace) {
    struct Case { const char* name; bool inNode; int painted; int empty; };
    // A canvas at scale 2: world (40, 40) from its corner is canvas (20, 20).
    const Case cases[] = {
        {"node space: +10 pixels", true, 33, 22},
        {"world space: +10 units = +5 pixels", false, 22, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRCanvas* canvas = makeCanvas();
        ASSERT_NE(canvas, nullptr);
        canvas->setScale(2.0f);
        // The tap at (40, 40) is canvas point (20, 20) at scale 2. An offset in node space moves
        // it to 30, while one in world space is halved by the scale and moves it to 25.
        canvas->setTouchDrawOffset(Vec2(10, 0), c.inNode);
        robot.tap(kOrigin + Vec2(40, 40));
        // A dot at 30 covers about 26 to 34 and one at 25 about 21 to 29, so columns 33 and 22
        // each belong to only one of them.
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, c.painted, 20), kRed, 8));
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, c.empty, 20), kClear, 0));
        canvas->removeFromParent();
    }
}

TEST_F(CanvasTest, ResizingKeepsThePictureCentred) {
    YRCanvas* canvas = makeCanvas(40, 40);
    ASSERT_NE(canvas, nullptr);
    canvas->beginDraw();
    canvas->drawPoint(Vec2(10, 10));
    canvas->endDraw();
    // Growing from 40 to 60 adds 10 pixels on every side, which moves the dot from (10, 10) to
    // (20, 20).
    canvas->setCanvasSize(60, 60);
    EXPECT_EQ(canvas->getCanvasSize(), eng::Size(60, 60));
    // The area that accepts touches follows the new size.
    EXPECT_EQ(canvas->getTouchRect(), eng::Rect(0, 0, 60, 60));
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 20, 20), kRed, 8));
    // A picture copied upside down would have its dot here, since 60 - 20 = 40.
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 20, 40), kClear, 0));
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 10, 10), kClear, 0));
}

TEST_F(CanvasTest, QueuedAndImmediateDrawingGiveTheSamePicture) {
    // The mode is a static setting shared by all canvases. The destructor puts it back even when
    // an ASSERT leaves the loop early, so later tests do not inherit it.
    struct QueueMode {
        explicit QueueMode(bool queued) { YRCanvas::setUseRenderQueueMode(queued); }
        ~QueueMode() { YRCanvas::setUseRenderQueueMode(false); }
    };
    struct Case { const char* name; bool queued; bool smooth; };
    const Case cases[] = {
        {"immediate", false, false}, {"queued", true, false}, {"queued smooth", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the canvas is made, so all of its drawing happens in the chosen mode.
        QueueMode mode(c.queued);
        YRCanvas* canvas = makeCanvas();
        ASSERT_NE(canvas, nullptr);
        canvas->setTouchDrawEnabled(true, false, c.smooth);
        canvas->setEnableUndo(true, 2);
        canvas->clear(0, 0, 1, 1);
        stroke({10, 50}, {90, 50});
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 50), kRed, 8));
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 80), kBlue, 2));
        // The snapshot taken before the stroke must already contain the blue fill, so clear,
        // snapshot and stroke have to take effect in the order they were asked for, queued or not.
        EXPECT_TRUE(canvas->undo());
        EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 50), kBlue, 2));
        canvas->removeFromParent();
    }
}

TEST_F(CanvasTest, CallerDrivenStrokePaintsWithTouchDrawingOff) {
    YRCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    // The switch applies only to touches that the canvas picks up by itself. The doTouch calls
    // below paint regardless of it.
    canvas->setTouchDrawEnabled(false);
    eng::Touch touch(0, kOrigin + Vec2(10, 30));
    canvas->doTouchBegan(&touch);
    // A single move spans the whole 80 pixels, so the middle is painted only if the canvas joins
    // the previous and the current position with a line.
    touch.moveTo(kOrigin + Vec2(90, 30));
    canvas->doTouchMoved(&touch);
    canvas->doTouchEnded(&touch);
    EXPECT_TRUE(render_test::colorNear(pixel(canvas, 50, 30), kRed, 8));
}

TEST_F(CanvasTest, CloneCopiesThePictureAndSettings) {
    YRCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawFlipY(true);
    canvas->setEnableUndo(true, 4);
    stroke({10, 50}, {90, 50});
    YRCanvas* copy = canvas->clone(false);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(render_test::colorNear(pixel(copy, 50, 50), kRed, 8));
    EXPECT_TRUE(render_test::colorNear(pixel(copy, 50, 90), kClear, 0));
    EXPECT_TRUE(copy->isTouchDrawFlipY());
    EXPECT_EQ(copy->getMaxUndo(), 4);
    // The copy takes over the limit of 4 but not the snapshot that the stroke has made.
    EXPECT_EQ(copy->getUndoSize(), 0);
    ASSERT_NE(copy->getPen(), nullptr);
    // Each canvas has its own pen, so switching one to eraser mode does not change the other.
    EXPECT_NE(copy->getPen(), canvas->getPen());
}

// The calculation is a static function on points alone, so this test uses neither the fixture nor
// a graphics context.
TEST(CanvasKeyPoints, SmoothStrokeKeyPoints) {
    struct Case { const char* name; std::vector<Vec2> points; std::vector<Vec2> want; };
    std::vector<Vec2> corner;
    // Eleven points run along the bottom to (40, 0) and ten more go up from there. The second loop
    // starts at 4 so that the corner point is not listed twice.
    for (int x = 0; x <= 40; x += 4) corner.emplace_back(float(x), 0.0f);
    for (int y = 4; y <= 40; y += 4) corner.emplace_back(40.0f, float(y));
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {{3, 4}}, {{3, 4}}},
        {"two", {{3, 4}, {9, 9}}, {{3, 4}, {9, 9}}},
        {"straight", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, {{0, 0}, {40, 0}}},
        {"corner", corner, {{0, 0}, {40, 0}, {40, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with a point that belongs to no result, so the function must empty it
        // first, even when there are no input points.
        std::vector<Vec2> keys{{-1, -1}};
        YRCanvas::computeBezierCurveKeyPoint(c.points, keys);
        EXPECT_EQ(keys, c.want);
    }
}

}  // namespace
