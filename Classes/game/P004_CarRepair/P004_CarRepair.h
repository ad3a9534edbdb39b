#pragma once
#include <string>

#include "Classes/common/PBase.h"
#include "Classes/game/P004_CarRepair/OilGrid.h"
#include "engine/base/RefPtr.h"
#include "engine/events/Touch.h"

class Character;
class YRCanvas;
class YRSprite;
class YRSkeletonAnimation;
namespace eng {
class RenderTarget;
class Sprite;
}

// The car has broken down and the father, who tried to mend it, is oily and
// hurt. First the child scrubs the oil off him with the brush; then four tools
// slide in: the needle stitches three cuts (zoomed in), the clamp pulls four
// splinters out onto a plate, the pad dabs three bruises away and the soap
// washes four smudges off. Then he is happy, walks off and the car drives on.
class P004_CarRepair : public PBase {
public:
    static constexpr int kTagNeedle = 4001;
    static constexpr int kTagClamp = 4002;
    static constexpr int kTagPad = 4003;
    static constexpr int kTagSoap = 4004;
    static constexpr int kTagStitched = 4005;
    static constexpr int kTagPlatePicture = 40;
    static constexpr int kTagMarkBlink = 77;
    static constexpr int kPlateOut = 100;
    static constexpr int kPlateComing = 200;
    static constexpr int kPlateIn = 300;
    static constexpr int kCuts = 3;
    static constexpr int kSplinters = 4;
    static constexpr int kBruises = 3;
    static constexpr int kSmudges = 4;
    static constexpr int kStitches = 5;
    static constexpr float kTipSeconds = 5.0f;
    static constexpr float kBrushTopY = 370.0f;
    static constexpr float kDragStartDistance = 30.0f;
    static constexpr float kNeedleStray = 30.0f;
    static constexpr float kZoom = 4.0f;

    static eng::Scene* createScene(void* param) { return createSceneWith<P004_CarRepair>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::CarRepair; }
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onMangaIntroFinish() override;
    void onGameFinished() override;
    bool checkGameProgress();
    void beginTipTiming();

    static int getTagFromToolName(const std::string& name);
    // The working picture of an icon: the character five from the end becomes "2".
    static std::string workingPicture(const std::string& iconPicture);

    const OilGrid& getOilGrid() const { return oilGrid; }
    bool isOilDone() const { return oilDone; }
    int getCutsLeft() const { return cutsLeft; }
    int getSplintersLeft() const { return splintersLeft; }
    int getBruisesLeft() const { return bruisesLeft; }
    int getSmudgesLeft() const { return smudgesLeft; }
    int getHeldSplinter() const { return heldSplinter; }
    bool isZoomedOnCut() const { return zoomedOnCut; }
    YRSprite* getWorkingTool() const { return workingTool.get(); }

    // ---- oil ----
    void initOilCanvasAndRenderer();
    void initOilGrids();
    void renderOil();

    // ---- tools ----
    void initAllToolEvents();
    void initToolEvent(const char* name);
    void controlTool(bool enable, eng::Node* except);
    void moveInTool(const char* name);
    void moveBackToolItem(YRSprite* icon);
    void moveInContainer();
    void moveOutContainer();
    void addHintOnCrevasse(YRSprite* cut);
    void moveNeedleToHint(YRSprite* needle, int k);

    // ---- tip ----
    void showTip();
    void hideTip();

private:
    P004_CarRepair() = default;
    friend class PBase;

    YRSprite* icon(const char* name) const;
    YRSprite* numbered(const char* prefix, int n) const;
    eng::Vec2 worldOf(eng::Node* node) const;
    eng::Vec2 toScene(eng::Vec2 world) const;

    bool onBrushTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onBrushWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onBrushTouchEnded(eng::Node* node, YRTouchEvent* event);
    void paintOilTo(eng::Vec2 paintPoint);
    void onOilCleaned();
    eng::Vec2 brushPaintPoint() const;

    bool onToolTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onToolWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onToolTouchEnded(eng::Node* node, YRTouchEvent* event);
    void createWorkingTool(YRSprite* icon, eng::Vec2 touchWorld);
    void handleToolMovement(YRSprite* icon, YRTouchEvent* event);
    void handleNeedle(YRSprite* icon, YRTouchEvent* event);
    void handleClamp(YRSprite* icon);
    void handlePad(YRSprite* icon, YRTouchEvent* event);
    void handleSoap(YRSprite* icon, YRTouchEvent* event);
    void finishWorkingTool(YRSprite* icon);
    void putHeldSplinterBack();

    bool onNeedleWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void makeStitch(YRSprite* needle, int k);
    void onCutStitched(YRSprite* needle);

    void update(float dt);
    YRSprite* nextTipTool(eng::Node** target) const;

    YRCanvas* oilCanvas = nullptr;                 // a child of the layout
    Character* father = nullptr;                   // a child of the layout
    YRSkeletonAnimation* fatherSkeleton = nullptr;
    YRSkeletonAnimation* brushSkeleton2 = nullptr;  // follows "cleaner002"
    YRSkeletonAnimation* brushSkeleton1 = nullptr;  // the bucket at "cleaner003"
    YRSkeletonAnimation* car = nullptr;
    OilGrid oilGrid;
    eng::Vec2 lastBrushPoint;
    eng::RenderTarget* oilRender = nullptr;        // in the layout until the oil is done
    eng::RefPtr<eng::Sprite> oilCanvasPicture;     // draws the canvas into oilRender
    eng::RefPtr<eng::Sprite> oilPicture;           // draws the oil over it
    bool oilDone = false;
    bool brushPainting = false;
    int cutsLeft = kCuts;
    int splintersLeft = kSplinters;
    int bruisesLeft = kBruises;
    int smudgesLeft = kSmudges;
    int heldSplinter = 0;
    bool zoomedOnCut = false;
    eng::RefPtr<YRSprite> stitchingCut;
    eng::RefPtr<YRSprite> workingTool;             // the tool in the child's hand
    eng::RefPtr<eng::Node> foam;                   // on the soap while it touches the father
    bool toolTouchActive = false;                  // a finger is on a tool icon
    bool finished = false;
    YRSprite* tipFinger = nullptr;
    bool tipTimerRunning = false;
    float tipTimer = 0;
};
