#pragma once
#include <string>

#include "Classes/common/PBase.h"
#include "Classes/game/P013_MainScene/MapRoad.h"
#include "engine/base/WeakRef.h"

namespace eng {
class FiniteTimeAction;
class RenderTarget;
}  // namespace eng
class TipDialog;
class YRSprite;
class YRSkeletonAnimation;

// The travel map: the road from home to the sea with its eleven stops, the
// car that drives to the stop the child taps and enters that game, the
// jigsaw boards, the mini-map that follows the car, the scenery and the
// photo house. A stop opens when the one before it is finished; a locked
// stop answers with a picture of the stop to play first.
class P013_MainScene : public PBase {
public:
    static constexpr const char* kLayoutFile = "game/json/main_scene.json";
    static constexpr float kCarSpeed = 200.0f;  // units a second
    static constexpr float kTurnPause = 0.05f;
    static constexpr int64_t kStopClickMilliseconds = 500;
    static constexpr float kHomeZoom = 1.8f;

    static constexpr int kTagMiniMap = 4048;
    static constexpr int kTagTipShow = 4884;
    static constexpr int kTagTipHide = 4844;
    static constexpr int kTagIdleVoice = 1044;
    static constexpr int kZOrderTip = 2000;
    static constexpr int kZOrderJigsawDialog = 960;
    static constexpr int kZOrderCarDialog = 999;
    static constexpr float kTipLife = 5.0f;
    static constexpr float kIdleVoiceAfter = 5.0f;
    static constexpr float kIdleVoiceRepeat = 10.0f;  // after the voice, on top of the 5 s
    static constexpr float kMiniMapInterval = 0.05f;
    static constexpr int kMiniMapWidth = 105;
    static constexpr int kMiniMapHeight = 73;
    static constexpr float kMiniMapHide = 200.0f;
    static constexpr int kFirstPieceUnfetched = 125;  // 3 x 42 less the one just won

    static eng::Scene* createScene(void* param) { return createSceneWith<P013_MainScene>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::MainScene; }
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed(bool closed) override;

    void initGameButtons(bool withHandlers);
    void initItemEvents();
    void beforeGotoMiniGame();
    void afterBackFromMiniGame();

    // ---- the car ----
    void driveCarToRoadPoint(int target);
    void turnCarAround();
    void turnCarAroundIfNecessary(int target);
    void moveCarAtTurn(int turn);
    void reloadCarAnimAtTurn(int heading);
    void setCarPosBackFromMiniGame(int game, bool forward, int heading, bool finished);
    void reloadCarAnimWithColor(const std::string& letter);

    // ---- rewards, boards, car colour ----
    void showJigsawDialog(GameNumber game, int picture, int piece);
    void moveJigsawToBoard(YRSprite* sprite, int picture);
    void onJigsawBoardClick(eng::Node* board, YRTouchEvent* event);
    void onCarClick(eng::Node* car, YRTouchEvent* event);
    void onMiniMapClick(eng::Node* frame, YRTouchEvent* event);
    void onCarDialogClose(TipDialog* dialog);

    // ---- hints ----
    void showGameTip(int game, bool destination);
    void hideGameTip();
    void onGameTipClick(eng::Node* tip, YRTouchEvent* event);
    void beginTipTiming();
    void stopTipTiming();

    // ---- mini-map ----
    void initMiniMap();
    void renderMiniMap();
    void dropDownMiniMap();
    void moveUpMiniMap();
    // Off while the mini-map is out of sight (a photo): nothing to redraw.
    void setMiniMapRedraw(bool on) { miniMapRedraw_ = on; }
    bool isMiniMapRedraw() const { return miniMapRedraw_; }

    // ---- scenery and taps ----
    void initCloudMovement(eng::Node* cloud);
    void initBirdMovement(YRSkeletonAnimation* bird);
    void onGameButtonClick(eng::Node* stop, YRTouchEvent* event);
    void onDestinationClick(eng::Node* destination, YRTouchEvent* event);
    void onBoatClick(eng::Node* boat, YRTouchEvent* event);
    void onBuildingClick(eng::Node* building, YRTouchEvent* event);
    void onPhotoHouseClick(eng::Node* house, YRTouchEvent* event);
    void onBuildingAnimComplete(int track, int loops, eng::Node* node);
    void onBoatAnimComplete(int track, int loops, eng::Node* node);

    // ---- what tests and tools read ----
    int getRoadPoint() const { return car_.roadPoint; }
    bool isMovingForward() const { return car_.forward; }
    int getCarHeading() const { return car_.heading; }
    const std::string& getCarColor() const { return carColor; }
    YRSkeletonAnimation* getCar() const;
    YRSprite* getStop(int game) const;  // 1-10
    YRSprite* getGreyCopy(int game) const;
    YRSprite* getGameTip() const { return gameTip; }
    int getTipGameIndex() const { return tipGameIndex; }
    bool isTipTimingOn() const { return tipTimingOn; }
    float getTipTimer() const { return tipTimer; }
    YRSprite* getMiniMap() const;
    eng::RenderTarget* getMiniMapTexture() const { return miniMapTexture; }
    int getMiniMapRenders() const { return miniMapRenders_; }
    TipDialog* getCarDialog() const { return carDialog.get(); }
    YRLayerJson1x* getLayout() const { return sceneJson; }
    eng::Vec2 getStopCarPosition(int game) const;  // where the car stands to enter, layout space

    // The heading's driving animation: "aniRun1" to "aniRun4".
    static std::string runAnimationName(int heading);

private:
    P013_MainScene() = default;
    friend class PBase;

    // Click-able, not movable, no pressed look: how every map item answers a tap.
    static void makeClickable(YRBase* base, const YRBase::TouchCallback& callback);
    void arriveAtGame(int game);
    // The car's picture faces right; mirrored, it faces left.
    void faceCar(bool left);
    void pulseNextStop();
    void shrinkTip(eng::FiniteTimeAction* then, int tag);
    eng::Vec2 layoutWorldToNode(const eng::Vec2& world) const;
    void startScenery();
    void zoomOutFromHome();
    void showCarParked();
    void openCarDialog();

    MapRoad::CarState car_;  // roadPoint, movingForward, carHeading
    std::string carColor = "V";
    eng::WeakRef<TipDialog> carDialog;
    float miniMapTimer = 0;
    eng::RenderTarget* miniMapTexture = nullptr;  // a child of the frame
    bool tipTimingOn = false;
    float tipTimer = 0;
    int tipGameIndex = 0;
    YRSprite* gameTip = nullptr;  // a child of the layout

    eng::Vec2 carLayoutPosition_;
    eng::Vec2 layoutPosition_;
    float layoutScale_ = 1.0f;
    eng::Vec2 miniMapPosition_;
    int miniMapRenders_ = 0;
    bool miniMapRedraw_ = true;
    bool fromHomepage_ = false;
};
