#pragma once
#include <vector>

#include "Classes/common/PBase.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Vec2.h"

class QVModalDialog;
class YRButton;
class YRLayerJson1x;
class YRSkeletonAnimation;
class YRSprite;
namespace eng {
class ParticleSystem;
}

// The girl stuck in the sand pit. A rope swings above her: the down button
// drops it, and once it has caught her ten presses of the up button pull her
// out. Then four care tasks in any order: blow the sand off her with the
// drier, cool her swellings with the ice bag, mend her hairpin in a puzzle
// and put it back in her hair, and shovel the sand out of her shoes.
class P007_Sandpit : public PBase {
public:
    static constexpr int kTasks = 4;
    static constexpr int kSandPatches = 3;
    static constexpr int kPullPresses = 10;
    static constexpr int kPuzzlePieces = 10;
    static constexpr int kChipsPerSet = 6;
    static constexpr int kChipSets = 3;
    static constexpr int kTagDrierNozzle = 100;
    // A patch is gone when its opacity falls to this; each blow takes 1.
    static constexpr int kPatchGoneOpacity = 49;
    static constexpr float kRopeSwing = 200.0f;
    static constexpr float kRopeDrop = 200.0f;
    static constexpr float kSinkDistance = 200.0f;
    static constexpr float kIdleTipSeconds = 10.0f;

    // Guide finger states (its user tag).
    static constexpr int kGuideNone = 0;
    static constexpr int kGuideToHairpin = 1;
    static constexpr int kGuideDone = 2;

    // Action tags.
    static constexpr int kTagRopeDown = 1001;
    static constexpr int kTagRopeMove = 1002;
    static constexpr int kTagRopeRise = 1003;
    static constexpr int kTagRopeSwing = 1004;
    static constexpr int kTagShake = 1005;
    static constexpr int kTagTapping = 1006;

    static eng::Scene* createScene(void* param) { return createSceneWith<P007_Sandpit>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::GirlSandpit; }
    void onMangaIntroFinish() override;

    // Marks every child of `layer` 0 and up to three distinct random ones 1,
    // shows those and returns them. A layer with fewer children gives them all.
    static std::vector<YRSprite*> chooseSandPatches(eng::Node* layer);
    // Gives each holder the picture of a random remaining candidate (which
    // leaves the list); holders beyond the candidates are hidden.
    static void dealPieces(const std::vector<YRSprite*>& holders, std::vector<eng::RefPtr<YRSprite>>& candidates);

    // What tests and the finish check look at.
    int getFinishedTasks() const;
    bool isGameFinish() const { return getFinishedTasks() >= kTasks; }
    int getUpPresses() const { return upPresses; }
    bool isHairpinRepaired() const { return hairpinRepaired; }
    const std::vector<YRSprite*>& getSandPatches() const { return sandPatches; }
    const std::vector<YRSprite*>& getSwellings() const { return swellings; }
    float getRopeTopY() const { return ropeTopY; }
    YRSkeletonAnimation* getSister() const { return sister; }
    QVModalDialog* getPuzzleDialog() const { return puzzleDialog.get(); }
    QVModalDialog* getShoesDialog() const { return shoesDialog.get(); }

    // ---- set-up ----
    void initGame();
    void initDisease();
    void tip();
    void initSister();
    void initTime();
    void checkDoing(float dt);

    // ---- the rope ----
    void moveRopeUpDown_LeftRight();
    void moveRopeLeftRight(eng::Vec2 right, eng::Vec2 left);
    void onDownButtonClick(eng::Node* node, YRTouchEvent* event);
    void moveRopeDown();
    void checkHope();
    void continuousTouchTip(eng::Node* button, eng::Vec2 world, eng::Vec2 offset);

    // ---- the pull ----
    bool onUpButtonTouchAble(eng::Node* node, YRTouchEvent* event);
    void checkUpOver();
    void toolOut();

    // ---- the tools ----
    void initTools();
    void addListenToolTouch(YRSprite* tool);
    bool onToolTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onToolTouchWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onToolToucheEnd(eng::Node* node, YRTouchEvent* event);
    void restoreToolStatus(eng::Node* tool, float duration);
    void finishedOneStep(eng::Node* tool);
    void gameFinished();

    // ---- the hairpin ----
    bool onDebrisWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void restoreDebrisStatus(eng::Node* piece, float duration);
    void initDebrisDialog(YRLayerJson1x* content);
    void addListenDebrisTouch(YRSprite* piece);
    bool onDebrisTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onDebrisTouchWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onDebrisToucheEnd(eng::Node* node, YRTouchEvent* event);
    void checkDebrisOk();

    // ---- the shoes ----
    void initShovelDialog(YRLayerJson1x* content);
    bool onShovelMoving(eng::Node* node, YRTouchEvent* event);
    void bucketMoveIn();
    void bucketMoveOut();
    void checkShoes();

    // 0 the shoes, 1 the hairpin puzzle.
    void showDialog(int type);

private:
    P007_Sandpit() = default;
    friend class PBase;

    YRLayerJson1x* initDialogLayer(const char* file);
    bool blowSand(YRSprite* drierTool);
    void coolSwelling(YRSprite* bag);
    eng::Rect drierBlowRect(YRSprite* drierTool);
    void hideArrowTip();
    void addFinishedTask(eng::Node* starOn);
    bool guideShowsHairpin() const;

    // Care tasks done, shared by all visits; every visit's init sets it to 0.
    static int s_finishedTasks;

    bool ropeDirection = false;
    int upPresses = 0;
    bool shaking = false;
    bool iceBagBusy = false;
    bool hairpinRepaired = false;
    bool tipPlayed = false;
    float idleTime = 0;
    float ropeTopY = 0;       // world
    float bgStartY = 0;       // "bg" before the pit sinks
    int hairpinKind = 1;      // which hairpin the puzzle makes
    bool toolsOut = false;

    std::vector<YRSprite*> sandPatches;  // layout nodes
    std::vector<YRSprite*> swellings;
    std::vector<YRSprite*> shoeSandLeft, shoeSandRight;
    std::vector<eng::RefPtr<YRSprite>> chipSets[kChipSets];  // never in the scene
    std::vector<eng::RefPtr<YRSprite>> chipPool, chipCandidates;
    std::vector<YRSprite*> puzzleTargets, puzzlePieces;

    YRSkeletonAnimation* sister = nullptr;  // in the layout
    YRSprite* guideFinger = nullptr;
    YRSprite* arrowTip = nullptr;
    YRSprite* tappingFinger = nullptr;
    YRSprite* rope = nullptr;
    YRButton* downButton = nullptr;
    YRButton* upButton = nullptr;
    YRSprite* bg = nullptr;
    YRSprite* drier = nullptr;
    YRSkeletonAnimation* drierAni = nullptr;
    eng::ParticleSystem* drierSpray = nullptr;
    YRSprite* icebag = nullptr;
    YRSprite* hairpin = nullptr;
    YRSprite* shovel = nullptr;
    // The dialogs stay in the scene between visits to them, hidden.
    eng::RefPtr<QVModalDialog> shoesDialog, puzzleDialog;
    YRSkeletonAnimation* shovelAni = nullptr;  // in the shoes dialog
    YRSprite* bucket = nullptr;
    YRSprite* bucket1 = nullptr;
    YRSkeletonAnimation* footAni = nullptr;
    YRSprite* shoesL = nullptr;
    YRSprite* shoesR = nullptr;
};
