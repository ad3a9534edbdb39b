#pragma once
#include <array>
#include <string>
#include <vector>

#include "Classes/common/PBase.h"
#include "engine/base/RefPtr.h"

class Character;
class YRLayerJson1x;
class YRSprite;
class YRSkeletonAnimation;

// The boy was hurt while swimming: seaweed is wrapped round him, an octopus,
// a crab and a fish cling to him, sea-urchin spines stick in his skin and he
// has grazes. The child cuts the seaweed with the scissors, stuns each animal
// with the hammer and pulls it into the bucket with the pliers, picks the
// spines onto a plate with the tweezers, spreads ointment on the grazes and
// bandages the swellings the animals left.
class P008_Swimming : public PBase {
public:
    static constexpr int kTagScissors = 4001;
    static constexpr int kTagOintment = 4002;
    static constexpr int kTagHammer = 4003;
    static constexpr int kTagPliers = 4004;
    static constexpr int kTagBandage = 4005;
    static constexpr int kTagTweezers = 4006;
    static constexpr int kTagHealed = 4040;
    static constexpr int kTagPlateSpine = 40;
    static constexpr int kTagBlink = 71;
    static constexpr int kTagPulse = 72;
    // Containers keep their state in their user tag.
    static constexpr int kContainerOut = 0;
    static constexpr int kContainerGoingOut = 1;
    static constexpr int kContainerIn = 2;
    static constexpr int kContainerComingIn = 3;
    // Animals.
    static constexpr int kClinging = 0;
    static constexpr int kStunned = 1;
    static constexpr int kInBucket = 2;
    static constexpr int kSeaweeds = 3;
    static constexpr int kGrazes = 4;
    static constexpr int kSwellings = 3;
    static constexpr int kSpines = 4;
    static constexpr int kOintmentSteps = 13;
    static constexpr int kMovesPerStep = 4;
    static constexpr float kTipSeconds = 5.0f;
    static constexpr float kGlowSeconds = 3.0f;

    static eng::Scene* createScene(void* param) { return createSceneWith<P008_Swimming>(param); }
    // The background loader: the layout and the boy's and the scissors'
    // skeletons, read ahead while the loading screen shows.
    static bool asyncLoadSceneResource();

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::BoySwimming; }
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onMangaIntroFinish() override;
    void onGameFinished() override;
    void checkGameFinished();

    // The tube's pictures: 1..6 shuffled, then its second to sixth, its first
    // and its second again: 13, one for each step.
    static std::vector<int> randomOintmentSequence();
    // Where the bandage goes round swelling k (1..3), point i (0..3) of its rectangle.
    static eng::Vec2 swellingPathFraction(int swelling, int point);
    // The bandage picture for swelling k at wrap step s (1..3) with roll t.
    static std::string bandagePicture(int swelling, int roll, int step);

    int getSeaweedCut() const { return seaweedCut; }
    int getGrazesHealed() const { return grazesHealed; }
    int getOintmentUsed() const { return ointmentUsed; }
    const std::vector<int>& getOintmentSequence() const { return ointmentSequence; }
    int getAnimalStatus(int index) const { return animalStatus[index]; }
    int getSwellingsBandaged() const { return swellingsBandaged; }
    int getSpinesRemoved() const { return spinesRemoved; }
    int getUrchinHeld() const { return urchinHeld; }
    bool isPliersHolding() const { return pliersHolding; }
    bool isScissorsEngaged() const { return scissorsEngaged; }

    void moveInContainer(eng::Node* container);
    void moveOutContainer(eng::Node* container);

private:
    P008_Swimming() = default;
    friend class PBase;

    YRSprite* sprite(const std::string& name) const;
    YRSprite* numbered(const char* prefix, int n, const char* suffix = "") const;
    YRSkeletonAnimation* animal(int index) const;
    eng::Vec2 worldOf(eng::Node* node) const;
    eng::Rect rectOf(eng::Node* node) const;

    void initToolEvents();
    void initToolEvent(const char* name, int tag);
    bool onToolTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onToolWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onToolTouchEnded(eng::Node* node, YRTouchEvent* event);
    void adjustToolZOrder(eng::Node* tool, bool raise);
    void controlTool(bool enable, eng::Node* except);
    void moveInTool(const char* name);
    void sendHome(YRSprite* tool, float seconds, std::function<void()> arrived);
    void addStarOnFinishedTool(const char* name);
    void toolsBack();

    // seaweed
    bool moveScissors(YRSprite* scissors, YRTouchEvent* event);
    void cutSeaweed(int n);
    void releaseScissors(YRSprite* scissors);
    // animals
    bool moveHammer(YRSprite* hammer, YRTouchEvent* event);
    void onAnimalHammered(int index);
    void onAnimalAnimComplete(int index, const std::string& name);
    bool movePliers(YRSprite* pliers, YRTouchEvent* event);
    void releasePliers(YRSprite* pliers);
    // spines
    bool moveTweezers(YRSprite* tweezers, YRTouchEvent* event);
    void releaseTweezers(YRSprite* tweezers);
    // grazes
    void takeOintment(YRSprite* tube, YRTouchEvent* event);
    bool moveOintment(YRSprite* tube, YRTouchEvent* event);
    void onOintmentFinish();
    // swellings
    bool moveBandage(YRSprite* bandage, YRTouchEvent* event);
    bool canBandage(int k) const;
    void zoomInSceneForBandage();
    void showRollerMenu();
    bool onRollWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onRollTouchEnded(eng::Node* node, YRTouchEvent* event);
    void moveRollerToBindStartPoint(YRSprite* roll);
    bool onWrapWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onWrapTouchEnded(eng::Node* node, YRTouchEvent* event);
    void wrapStep(YRSprite* roll);
    void updateGlow(float dt);
    void onGlowClicked(int k);

    // tip
    void update(float dt);
    void showTip();
    void hideTip();
    void beginTipTiming();
    YRSprite* findTipToolSprite(eng::Node** target) const;

    Character* boy = nullptr;
    YRSkeletonAnimation* boySkeleton = nullptr;
    YRSkeletonAnimation* scissorsSkeleton = nullptr;  // created once, follows "scissors2"
    YRSkeletonAnimation* hammerSkeleton = nullptr;
    bool scissorsEngaged = false;
    int seaweedCut = 0;
    int grazesHealed = 0;
    int ointmentUsed = 0;
    int ointmentMoves = 0;
    std::vector<int> ointmentSequence;
    std::array<int, 3> animalStatus{};  // octopus, crab, fish
    int heldAnimal = -1;                // on the pliers
    eng::RefPtr<YRSprite> swellingBeingBandaged;
    int wrapStepCount = 0;
    eng::Vec2 wrapPoints[2];
    int swellingsBandaged = 0;
    int urchinHeld = 0;
    int spinesRemoved = 0;
    bool pliersHolding = false;
    bool finished = false;
    YRSprite* tipFinger = nullptr;
    bool tipTimerRunning = false;
    float tipTimer = 0;
    YRLayerJson1x* rollerMenu = nullptr;  // a child of this layer
};
