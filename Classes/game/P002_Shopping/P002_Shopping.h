#pragma once
#include <string>
#include <vector>

#include "Classes/common/PBase.h"
#include "engine/base/RefPtr.h"

class P002_Dialog;
class YRSprite;

// Shopping before the trip: a family member stands with a trolley, a list
// shows six of the twelve goods on the shelves. The child scrolls along the
// shop and drags each listed good into the trolley; then the shop scrolls to
// the till, the card is signed and paid, the doors open and the trolley rolls
// out.
class P002_Shopping : public PBase {
public:
    static constexpr int kGoods = 12;
    static constexpr int kListed = 6;
    static constexpr int kTagTrolleyMove = 1002;
    static constexpr int kTagBobbing = 1001;
    static constexpr float kTrolleySpeed = 300.0f;  // points a second
    static constexpr float kIdleTipSeconds = 10.0f;
    static constexpr float kFlyHomeSeconds = 0.2f;

    static eng::Scene* createScene(void* param) { return createSceneWith<P002_Shopping>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::Shopping; }
    void initSceneJson(const char* file) override;
    void onMangaIntroFinish() override;
    void onExit() override;

    static std::string goodsPicture(int number);
    // Where the n-th good (1 .. 6) lands in the trolley, and the running
    // point for the next one.
    static eng::Vec2 dropPoint(int drop, eng::Vec2* running);
    // Draws the list: `entries` different numbers of 1 .. `pool`.
    static std::vector<int> drawList(int entries, int pool);
    // How far the shop scrolls left: to its right end, measured from what the
    // layout holds, whatever its own width says.
    static float scrollLimitFor(eng::Node* shop, float visibleWidth, float visibleOriginX);

    const std::vector<int>& getWantedGoods() const { return wantedGoods; }
    int getGoodsTaken() const { return goodsTaken; }
    float getScrollLimit() const { return scrollLimit; }
    P002_Dialog* getPaymentDialog() const { return paymentDialog.get(); }

    // ---- the shop ----
    void initRaodomShopping();
    void initCloudMoved();
    void initRole();
    void onJsonMoving(eng::Node* node, YRTouchEvent* event);
    void update(float dt);

    // ---- taking goods ----
    bool onShoppingTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onShoppingWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onShoppingTouchEnded(eng::Node* node, YRTouchEvent* event);
    void shoppintMovedJudge(YRSprite* good);
    void setPeopleMove();

    // ---- the till ----
    void showPaymentDialog();
    void onDirlogCallBack(P002_Dialog* dialog);

private:
    P002_Shopping() = default;
    friend class PBase;

    eng::Vec2 layoutPointUnderScreen(eng::Vec2 screen) const;
    void keepListOnScreen();
    void walkTrolleyTo(eng::Vec2 layoutPoint, float seconds);

    YRLayer* listLayer = nullptr;
    YRLayer* trolleyLayer = nullptr;
    YRLayer* commodityLayer = nullptr;
    YRSprite* peaple = nullptr;
    std::vector<int> wantedGoods;
    eng::Vec2 nextDrop{220, 0};
    int dropCount = 1;
    int goodsTaken = 0;
    YRSkeletonAnimation* person = nullptr;
    bool touched = false;
    float idleTime = 0;
    std::string thanksKey;
    bool wantedItem = false;
    float scrollLimit = 0;
    bool bobbing = false;
    eng::RefPtr<P002_Dialog> paymentDialog;
};
