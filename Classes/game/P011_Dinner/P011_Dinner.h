#pragma once
#include <array>
#include <string>

#include "Classes/common/PBase.h"
#include "engine/base/WeakRef.h"

class P006_Photo;
class TipDialog;
class YRButton;
class YRLayer;
class YRSprite;

// Dinner by the sea: the mother, the brother, the sister, the father and the
// dog sit round a table of eleven dishes. A thought bubble over one of them
// shows the dish that one wants; the child drags it across. When all five are
// served the rest of the table is cleared, the child puts a picture of their
// own (camera or album) into the frame on the wall, and the camera button
// takes the family photo. Leaving the photo ends the game.
class P011_Dinner : public PBase {
public:
    static constexpr int kPersons = 5;
    static constexpr int kDishes = 11;
    static constexpr int kEverybody = (1 << kPersons) - 1;
    static constexpr int kNobody = -1;
    static constexpr float kWishSeconds = 5.0f;
    static constexpr float kReturnSeconds = 0.5f;
    static constexpr float kDeliverSeconds = 0.25f;
    static constexpr float kClearSeconds = 0.75f;
    static constexpr float kFrameTipDelaySeconds = 2.0f;
    static constexpr int kTagFrameTip = 1044;
    static constexpr int kTagPicture = 4040;
    static constexpr int kCameraRequestTag = 4001;
    static constexpr int kAlbumRequestTag = 4002;

    static eng::Scene* createScene(void* param) { return createSceneWith<P011_Dinner>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::DinnerPreparation; }
    void initSceneJson(const char* file) override;
    void onMangaIntroFinish() override;
    void onGameFinished() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    // The person's node-name ending ("mother", "boy", "girl", "father",
    // "dog"); "" for any other number.
    static std::string getSuffixForPeople(int person);
    // "game/p011/food/food<n>_1.png" (carried, wished) or "...food<n>.png" (served).
    static std::string dishPicture(int dish, bool carried);
    // The place-holder sprite of a person; null for any other number.
    YRSprite* getTargetPeopleSprite(int person);

    // ---- the table ----
    void initCharacters();
    void randomFoodOnTable();
    void randomTargetFood();
    void controlFood(bool enable, eng::Node* except);

    // ---- wishes ----
    // The next person to get the bubble in this cycle; kNobody once all are served.
    int findTargetPeople();
    void showFoodBubble();

    // ---- carrying a dish ----
    bool onFoodTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onFoodTouchMoved(eng::Node* node, YRTouchEvent* event);
    void onFoodTouchEnded(eng::Node* node, YRTouchEvent* event);
    void onFoodDeliveryFinished();

    // ---- the frame on the wall and the family photo ----
    void initPhotoFrameEvent();
    void onPhotoFrameClick(eng::Node* node, YRTouchEvent* event);
    void onPhotoCameraClick(eng::Node* node, YRTouchEvent* event);
    void onPhotoAlbumClick(eng::Node* node, YRTouchEvent* event);
    void onPhotoCameraCallback(int code, const char* path);
    void showPictureInPhotoFrame(const char* path);
    void showPhotoFrameTips();
    void showCameraButton();
    void onCameraClick(eng::Node* node, YRTouchEvent* event);
    void onPhotoDialogCallback(TipDialog* dialog);
    void onCharacterAnimComplete(int track, int loopCount, YRSkeletonAnimation* skeleton);

    // ---- what tests and the note on the state read ----
    int getServedPeople() const { return servedPeople; }
    int getAskedPeople() const { return askedPeople; }
    int getCurrentPerson() const { return currentPerson; }
    const std::array<int, kPersons>& getWantedDishes() const { return wantedDishes; }
    bool isBubbleTimerRunning() const { return bubbleTimerRunning; }
    float getBubbleTime() const { return bubbleTime; }
    bool isDeliveryFinished() const { return deliveryFinished; }
    bool isPictureInFrame() const { return pictureInFrame; }
    P006_Photo* getPhotoDialog() const { return photoDialog.get(); }

private:
    P011_Dinner() = default;
    friend class PBase;

    YRSprite* foodPlace(int place) const;
    YRLayer* targetLayer(int person) const;
    YRSkeletonAnimation* characterSkeleton(int person);
    void addHairpin(YRSprite* holder, YRSkeletonAnimation* sister, float scale);
    void serve(YRSprite* dish, int person);
    void stopWishTimer();
    void startWishTimer();

    eng::WeakRef<P006_Photo> photoDialog;  // freed by its wrapper after it closes
    bool bubbleTimerRunning = false;
    float bubbleTime = 0;
    int servedPeople = 0;
    int askedPeople = 0;
    int currentPerson = kNobody;
    std::array<int, kPersons> wantedDishes{};
    YRSprite* bubble = nullptr;      // a layout node
    YRSprite* bubbleDish = nullptr;  // a layout node inside the bubble
    bool deliveryFinished = false;
    bool pictureInFrame = false;
};
