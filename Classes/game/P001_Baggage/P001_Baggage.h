#pragma once
#include <array>
#include <vector>

#include "Classes/common/PBase.h"
#include "engine/base/RefPtr.h"

class YRSprite;

// Packing the suitcases: the father, the mother, the sister, the brother and
// the dog come in one after the other with the same suitcase. When it is open
// a thought bubble shows what the person wants; the child drags that thing
// from the room into the case. Two or three things a person, then the case
// closes and is carried out. After the dog the game is finished.
class P001_Baggage : public PBase {
public:
    static constexpr int kPersons = 5;
    static constexpr int kItems = 20;
    static constexpr int kTagLift = 10;
    static constexpr float kIdleTipSeconds = 10.0f;
    static constexpr float kNextPersonSeconds = 2.5f;
    static constexpr float kFlyHomeSeconds = 0.2f;

    static eng::Scene* createScene(void* param) { return createSceneWith<P001_Baggage>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::Baggage; }
    void onMangaIntroFinish() override;

    // The wish groups by person (0 father .. 4 dog): picture numbers.
    static const std::vector<int>& wishGroupPictures(int person);
    static std::string itemPicture(int number);

    int getPersonCount() const { return personCount; }
    int getWishesLeft() const { return wishesLeft; }
    bool isSuitcaseOpen() const { return suitcaseOpen; }
    const std::array<std::vector<YRSprite*>, kPersons>& getWishGroups() const { return wishGroups; }

    // ---- the room ----
    void initObjects();
    void addListenSpriteTouch(YRSprite* slot);
    void puttoys(const std::vector<YRSprite*>& list);
    void initOthers();
    void cloudAction(const char* name, float seconds, float minDelay, float maxDelay);
    void initTime();
    void checkDoing(float dt);

    // ---- dragging ----
    bool onToolTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onToolTouchWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onToolToucheEnd(eng::Node* node, YRTouchEvent* event);
    void restoreToolStatus(eng::Node* node, float duration);

    // ---- packing and serving ----
    void dealObject(YRSprite* item);
    void changeToys();
    void randomCount();

    // ---- a person's visit: arrival, case opened, carried out ----
    void initSuitsase();
    void peopleMoveIn();
    void dealSuitcase();
    void suitcaseBeforOpen();
    void bubbleBoxAppear();
    void onSuitcaseAniComplete(int trackIndex, int loopCount);
    void suitcaseAfterClose();
    void changePeople();
    void onPeopleAnimComplete(int trackIndex, int loopCount, YRSkeletonAnimation* skeleton);

private:
    P001_Baggage();
    friend class PBase;

    void createPerson(int index);

    float idleTime = 0;
    bool idleTipPlayed = false;
    std::vector<eng::RefPtr<YRSprite>> objectiveTemplates;  // never in the scene
    std::vector<eng::RefPtr<YRSprite>> packedItems;
    std::array<std::vector<YRSprite*>, kPersons> wishGroups;  // borrowed from objectiveTemplates
    YRLayer* collideArea = nullptr;
    YRSprite* wishSprite = nullptr;  // a child of the bubble
    int wishesLeft = 2;
    int personCount = 0;
    YRSkeletonAnimation* person = nullptr;    // in the layout, never removed
    YRSkeletonAnimation* suitcase = nullptr;  // a layout node
    // Only an open case takes things: while it opens, closes or is carried
    // out, a drop flies home and serves nobody.
    bool suitcaseOpen = false;
};
