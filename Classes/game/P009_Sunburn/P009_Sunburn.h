/*
 * Sets out a treatment scene built on PBase, with a group of touch handlers for each job and one
 * for the shared buttons. Handlers receive the touched node and a YRTouchEvent, so whatever must
 * last from one touch to the next lives in the members. Progress sits in treatmentsDone, with
 * counters, cell lists and flags for the separate jobs beside it, and the public getters read
 * these without changing them. Pictures are held through weak references, so this class does not
 * keep them alive by itself.
 */
#pragma once
#include <array>
#include <vector>

#include "Classes/common/PBase.h"
#include "engine/base/WeakRef.h"
#include "engine/math/Rect.h"

namespace eng {
// Forward declarations are enough for these types because the header names them only in pointers
// and weak references; a source file that calls their methods has to include the full headers.
class Image;
class ParticleSystem;
class ProgressTimer;
}  // namespace eng
class YRCanvas;
class YRLayer;
class YRSprite;

// The mother lies in the sun with a sunburn, sweat and a fever. Six
// treatments, in any order: the thermometer and then a tablet, the fan for
// the sweat, an ice bag for the fever, a fruit smoothie, cream on the burnt
// skin and a face mask. Each one done stars its tick box; after the sixth
// the mother is happy and thanks the child.
class P009_Sunburn : public PBase {
public:
    static constexpr int kTreatments = 6;
    static constexpr int kSweatDrops = 10;
    static constexpr float kPromptSeconds = 10.0f;
    static constexpr float kSweatSeconds = 1.0f;  // in the wind before a drop dries
    static constexpr float kMedicineDelay = 5.0f;
    static constexpr float kIceArrowDelay = 2.0f;
    static constexpr int kScoopCells = 5;
    static constexpr int kTagSwitchArrow = 4000;

    static eng::Scene* createScene(void* param) { return createSceneWith<P009_Sunburn>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::MomSunburn; }
    void initSceneJson(const char* file) override;
    void onMangaIntroFinish() override;
    void onExit() override;

    void completeTesting(int n);
    // Numbers run from 0 to 5 here. The range test comes first, so -1 or 6 answers false instead
    // of reading outside treatmentsDone.
    bool isTreatmentDone(int n) const { return n >= 0 && n < kTreatments && treatmentsDone[n]; }
    // The remaining count is the vector's current length, not a separate counter, so it cannot
    // drift from the list. The total is a member of its own because the list alone cannot tell how
    // many cells there were at first.
    int getCreamCellsLeft() const { return static_cast<int>(creamCells.size()); }
    int getCreamCellTotal() const { return creamCellTotal; }
    int getMaskCellsLeft() const { return static_cast<int>(maskCells.size()); }
    int getMaskCellTotal() const { return maskCellTotal; }
    bool isMaskOn() const { return maskOn; }
    size_t getSweatDropsLeft() const { return sweatDrops.size(); }
    // How many arrows point at the fever now.
    int countIceArrows() const;

    // ---- treatment buttons ----
    bool onScrollTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onScrollWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onScrollTouchEnded(eng::Node* node, YRTouchEvent* event);
    void onScrollClick(eng::Node* node, YRTouchEvent* event);

    // ---- 1 thermometer and medicine ----
    void thermometerMove(eng::Node* button, YRTouchEvent* event);
    void thermometerUpdate(float dt);
    bool onMedicineTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onMedicineWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onMedicineTouchEnded(eng::Node* node, YRTouchEvent* event);
    void changeMedicineBottle(YRSprite* sprite, bool tablet);

    // ---- 2 fan ----
    void fanPutDown(eng::Node* button);
    void fanMove(eng::Node* button, YRTouchEvent* event);

    // ---- 3 ice bag ----
    void iceBugPutDown(eng::Node* button);
    void iceBugPrompt();
    void iceBugMove(eng::Node* button, YRTouchEvent* event);
    void onIceBugClick(eng::Node* node, YRTouchEvent* event);
    void iceBugMovePromptUpdate(float dt);
    bool onIceHeadSkTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onIceHeadSkWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onIceHeadSkTouchEnded(eng::Node* node, YRTouchEvent* event);

    // ---- 4 smoothie ----
    bool onFruitsTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onFruitsWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onFruitsTouchEnded(eng::Node* node, YRTouchEvent* event);
    void setFruitsNext();
    void onSwitchClick(eng::Node* node, YRTouchEvent* event);
    void setCupVisible(bool visible);
    void setComptle();
    bool onCupTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onCupWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onCupTouchEnded(eng::Node* node, YRTouchEvent* event);

    // ---- 5 cream, 6 face mask ----
    void creamPutDown(eng::Node* button, YRTouchEvent* event);
    void creamMove(eng::Node* button, YRTouchEvent* event);
    void boxPutDown(eng::Node* button, YRTouchEvent* event);
    bool boxMove(eng::Node* button, YRTouchEvent* event);

    // ---- set-up ----
    void initScrollUI();
    void initBodyCavas();
    void initMaskCanvas();
    // Results go into the caller's vector, passed by reference, so one routine can serve both
    // creamCells and maskCells.
    void separRect(std::vector<eng::Rect>& cells, const eng::Rect& rect, float cellWidth, float cellHeight,
                   const char* maskFile);
    void stopPromptSound();
    void initCloudMoved();

private:
    // A private constructor with PBase as a friend keeps other code from building the object
    // directly; createScene is the public way in.
    P009_Sunburn() = default;
    friend class PBase;

    void update(float dt) override;
    void starOn(int box);
    void sendHome(eng::Node* button, float seconds, std::function<void()> arrived);
    // The button's bottom-centre test rectangle, in the layout's space.
    eng::Rect bottomCentreRect(eng::Node* button) const;
    eng::Rect inLayout(eng::Node* node) const;
    eng::Vec2 touchIn(eng::Node* space, YRTouchEvent* event) const;
    YRCanvas* makeCanvasOver(YRSprite* picture, const char* pen, float penSize);
    void endCanvasStroke(YRCanvas* canvas, YRTouchEvent* event);

    // A weak reference can turn null when its node goes, so test it before each use.
    eng::WeakRef<eng::ProgressTimer> thermBigTimer, thermomTimer;
    bool returnOnRelease = true;
    eng::WeakRef<YRSprite> openBottle;
    eng::WeakRef<eng::ParticleSystem> feverParticle;
    eng::WeakRef<eng::Node> iceBagOption;
    bool iceBagHeld = false;
    eng::WeakRef<YRSprite> iceArrow;
    eng::WeakRef<YRSprite> plate;
    bool headBagTouched = false;
    // The list of drops can vary in length, but sweatTimes always has kSweatDrops slots, zeroed at
    // construction. An index into sweatTimes must therefore stay within 0 to 9, whatever the list
    // holds.
    std::vector<eng::WeakRef<YRSprite>> sweatDrops;
    std::array<float, kSweatDrops> sweatTimes{};
    eng::WeakRef<YRCanvas> creamCanvas;
    std::vector<eng::Rect> creamCells;
    int creamCellTotal = 0;
    int scoopCount = 0;
    eng::WeakRef<YRCanvas> maskCanvas;
    std::vector<eng::Rect> maskCells;
    bool maskOn = false;
    int maskCellTotal = 0;
    bool maskDone = false;
    int fruitCount = 0;
    // The braces set all six flags to false, so a new scene starts with no treatment done.
    std::array<bool, kTreatments> treatmentsDone{};
    bool touchHeld = false;
    float promptIdleTime = 0;
    eng::WeakRef<YRLayer> promptLayer;
    bool finished = false;
};
