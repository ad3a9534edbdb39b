/*
 * Declares a scene for treating a hurt dog, together with the state its steps share. The net, tool
 * and dialog handlers work on the same members, so a change to one flag or user tag can affect
 * several of them. Plain node pointers do not own their nodes, which live in the scene tree;
 * RefPtr members keep their objects alive, and WeakRef members may find theirs gone. The two
 * static counters outlast a scene and are reset by init.
 */
#pragma once
#include <string>
#include <vector>

#include "Classes/common/PBase.h"
#include "Classes/game/P005_Dog/DogCareRules.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"

namespace eng {
class ClippingNode;
class RenderTarget;
}  // namespace eng
class Character;
class HVJoyStick;
class QVModalDialog;
class YRButton;
class YRCanvas;
class YRSkeletonAnimation;
class YRSprite;

// The values start at 1 and end at 4, so they fit as indices into the five-slot dialog arrays
// below.
enum dialogTypeP005 { kDialogLens = 1, kDialogMedicine = 2, kDialogNecklet = 3, kDialogPlaster = 4 };

// Treating the hurt dog: it is caught in a net (cut it with the scissors),
// an insect hides in its fur (find it with the lens and catch the insects),
// a bone is broken in a leg or in the tail (find it with the X-ray steered by
// the joystick and bandage it), its necklet is broken (glue it), three
// wounds need plasters and it needs its medicine. Six tasks, each starring
// its tool; then the game is finished.
class P005_Dog : public PBase {
public:
    // Reaching exactly this number of addTaskDone calls ends the game, so a new task needs both a
    // higher value and its own call.
    static constexpr int kTasks = 6;
    // Lets the endless blink of the dashed line be found and stopped again without keeping a
    // pointer to the action.
    static constexpr int kTagBlink = 40001;
    static constexpr int kTagStickerBlink = 40002;
    static constexpr int kTagArrow = 40003;
    static constexpr int kTagJump = 2;
    static constexpr int kTagInsectSkeleton = 100;
    static constexpr int kInsects = 3;
    static constexpr int kHidingPlaces = 8;
    // Seconds without a touch before the spoken tip; the count begins again after each tip and
    // after each touch.
    static constexpr float kIdleTipSeconds = 10.0f;

    // The way to make this scene: the constructor is private, and the friend declaration lets
    // PBase reach it.
    static eng::Scene* createScene(void* param) { return createSceneWith<P005_Dog>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::DogHurt; }
    void onMangaIntroFinish() override;
    void onExit() override;

    void showDialog(dialogTypeP005 type);

    // ---- what tests and the finish flow read ----
    static int finishedTaskCount();
    static int bandageStage();
    bool isGameFinish() const;
    bool isLegFracture() const { return legFracture; }
    bool isZoomedIn() const { return zoomedIn; }
    bool isJoyStickActive() const { return joyStickActive; }
    bool isMarkFound() const { return markFound; }
    int markFoundCount() const { return markFoundTimes; }
    const std::string& getNeckletPicture() const { return neckletPath; }
    const std::vector<int>& getRecipe() const { return recipeNumbers; }
    QVModalDialog* getDialog(dialogTypeP005 type) const;
    YRLayerJson1x* getDialogLayout(dialogTypeP005 type) const;
    YRSkeletonAnimation* getDog() const { return dog; }
    // A reference to the live list, not a copy. A treated wound stays in it and is told apart by
    // its user tag.
    const std::vector<YRSprite*>& getWounds() const { return wounds; }
    const std::vector<YRSprite*>& getInsects() const { return insects; }
    // Shrinks during play, because dealLens erases a spot once it is found; references to its
    // elements do not survive that.
    const std::vector<YRSprite*>& getLensSpots() const { return spots; }
    const DogCareRules::HidingPlaces& getHidingPlaces() const { return hidingPlaces; }
    HVJoyStick* getJoyStick() const { return joyStick; }
    // Null until the net is cut, since the target is made together with the bottle's set-up.
    YRSprite* getMouthTarget() const { return mouthTarget; }

private:
    P005_Dog() = default;
    ~P005_Dog() override;
    friend class PBase;

    static eng::Vec2 worldOf(eng::Node* node);  // its position in the world; (0, 0) without a parent
    static int s_finishedTasks;  // 0..6, one game at a time
    static int s_bandageStage;   // 0..3

    // ---- set-up ----
    void dressBrokenNecklet();
    // Appends to the list and does not clear it, so calling it twice for the same list would add
    // to the earlier sprites.
    void initDiseases(int count, std::vector<YRSprite*>& list, int candidates, const std::string& prefix,
                      const char* picture, float scale);
    void initCut();
    void preInitTools();
    void toolToGray(YRSprite* tool);
    void initTime();
    void checkDoing(float dt);

    // ---- the net ----
    bool onScissorTouchAble(eng::Node* node, YRTouchEvent* event);
    // In the WillMoveTo handlers true allows the step and false refuses it; they may also end the
    // touch themselves.
    bool onScissorWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onScissorTouchEnded(eng::Node* node, YRTouchEvent* event);
    bool onCutWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void checkCut();
    void afterCut();
    void toolsRemoveGray();
    void initTools();
    // Counterpart of raiseToolAndParent, to be called after it, since it brings back the draw
    // order saved there.
    void restoreToolAndParentStatus(eng::Node* tool, float duration);
    void raiseToolAndParent(eng::Node* tool);

    // ---- the tools ----
    void addListenTools();
    void addListenTool(YRSprite* tool);
    bool onToolTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onToolTouchWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onToolToucheEnd(eng::Node* node, YRTouchEvent* event);
    void update(float dt) override;
    void addTaskDone(eng::Node* starred);
    void gameFinished();

    // ---- the lens ----
    void initLens();
    void initRenderModel();
    void visitModel(eng::Vec2 lensPoint);
    void checkBugParticle(float dt);
    void dealLens(eng::Vec2 lensWorld);

    // ---- the X-ray and the bandage ----
    void initXray();
    void initJoyStick();
    void initClippingZone();
    void onXrayCloseTouched();
    void xRayMoveIn();
    void xRayMoveOut();
    void joyStickControl(eng::Vec2 direction);
    void joyStickControlEnd(eng::Vec2 direction);
    void stateCheck();
    void onMarkFound();
    void zoomInScene(eng::Node* node, float scale, float time);
    void afterZoomIn();
    void zoomOutScene(eng::Node* node, float scale, float time);
    void afterZoomOut();
    void initBandage();
    bool onRollTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onRollWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onRollTouchEnded(eng::Node* node, YRTouchEvent* event);
    bool onRollerWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void finishRollerSS();

    // ---- medicine, necklet, plasters on the dog ----
    void initBottle();
    void feedWithSpoon(YRSprite* spoon);
    void dogAniCompleted(int trackIndex);
    void initBand();
    // True means the tool hit its target and was taken over, and the caller then ends the touch;
    // dealBand follows the same rule.
    bool dealGlue(YRSprite* glue);
    bool dealBand(YRSprite* band);

    // ---- the dialogs ----
    void initDialogLayer(YRLayerJson1x* layout);
    void initLensDialog(YRLayerJson1x* layout);
    void insectsJump();
    void onInsectClick(eng::Node* node, YRTouchEvent* event);
    void removeInsect(YRSprite* insect);
    void initBottleDialog(YRLayerJson1x* layout);
    void chooseRecipe(YRLayerJson1x* layout);
    bool onIngredientWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onMedicineAniCompleted();
    void onBottleAniCompleted(const std::string& name);
    void initFixDialog(YRLayerJson1x* layout);
    void initGlueArea(YRLayerJson1x* layout, const char* name, int side);
    void detectImage();
    void afterfill();
    bool onHalfWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void dealGlueLayer();
    void closeFixDialog();
    void initBandDialog(YRLayerJson1x* layout);
    void woundplastOnClick(eng::Node* node, YRLayerJson1x* layout);
    void bandClickable(YRSprite* plaster);
    void closeDialog(dialogTypeP005 type);

    // idle tip
    float idleTime = 0;
    // True once the net is cut; it also keeps the watch layer from starting the idle timer again.
    bool tipFinished = false;

    // tools
    YRSprite* scissors = nullptr;
    YRSprite* dashed = nullptr;
    YRSkeletonAnimation* scissorsAnimation = nullptr;
    // Shows how far the cut has come; checkCut compares its height with the dashed line's.
    YRLayer* cutMarker = nullptr;
    YRSprite* lens = nullptr;
    // Its user tag works as a lock for the whole tool bar: while it is 1, the other tools cannot
    // be picked up.
    YRSprite* xray = nullptr;
    YRSprite* bottle = nullptr;
    YRSprite* glue = nullptr;
    YRSprite* band = nullptr;
    YRSprite* spoon = nullptr;
    // Set before afterCut runs, so a further move or release cannot start the fall of the net
    // twice.
    bool cutDone = false;

    // lens view
    YRSprite* lensCover = nullptr;
    YRLayer* lensBg = nullptr;
    eng::RenderTarget* lensView = nullptr;
    std::vector<YRSprite*> spots;

    // lens dialog insects
    DogCareRules::HidingPlaces hidingPlaces;
    std::vector<YRSprite*> insects;
    int64_t lastJumpMs = 0;
    // The insects jump only while this is true and the list is not empty; update asks both in
    // every frame.
    bool insectHunt = false;

    // X-ray
    bool joyStickActive = false;
    eng::Vec2 velocity;
    eng::Vec2 lastDirection;
    YRSprite* xrayCover = nullptr;
    YRSprite* xrayStencil = nullptr;  // the clipping node's, kept on the cover
    YRSprite* xrayScreen = nullptr;
    YRSprite* mark = nullptr;
    YRLayer* dogLayer = nullptr;
    eng::ClippingNode* clipping = nullptr;
    HVJoyStick* joyStick = nullptr;
    eng::Vec2 zoomOffset;
    bool legFracture = true;
    bool markFound = false;  // the find fires once per examination
    int markFoundTimes = 0;

    // bandage
    YRButton* xrayClose = nullptr;
    YRLayer* bandagePanel = nullptr;
    YRSprite* roller = nullptr;
    std::string bandageBase;
    std::string bandageSlotPicture;

    // medicine
    eng::RefPtr<YRSprite> mouthTemplate;  // owned: never in the scene
    // An unseen area bound to the dog's skeleton; the spoon's tip must fall inside its rectangle.
    YRSprite* mouthTarget = nullptr;
    std::vector<YRSprite*> recipe;
    std::vector<int> recipeNumbers;
    YRSprite* bottleTarget = nullptr;
    bool pouring = false;
    YRLayerJson1x* medicineLayout = nullptr;
    eng::WeakRef<YRSkeletonAnimation> bottleAnimation, medicineAnimation;
    YRSprite* pouredIngredient = nullptr;

    // necklet repair
    YRSprite* repairTool = nullptr;
    YRLayer* leftHalf = nullptr;
    YRLayer* rightHalf = nullptr;
    YRCanvas* glueCanvas[2] = {nullptr, nullptr};
    YRSprite* glueSprite[2] = {nullptr, nullptr};
    YRSprite* arrow = nullptr;
    bool halvesJoined = false;

    // necklet
    std::string neckletPath;

    // wounds
    std::vector<YRSprite*> wounds;
    YRSprite* plate = nullptr;
    // Hidden clone of the wound last hit by a plaster; its user ref leads back to the original.
    YRSprite* woundCopy = nullptr;
    YRLayerJson1x* plasterLayout = nullptr;

    // Stays null if the layout has no place for the dog or its skeleton cannot be made, so code
    // that uses it has to check.
    YRSkeletonAnimation* dog = nullptr;
    bool zoomedIn = false;

    // Owned here, so a dialog stays alive while its slot holds it, even outside the scene tree.
    eng::RefPtr<QVModalDialog> dialogs[5];
    eng::RefPtr<YRLayerJson1x> dialogLayouts[5];
};
