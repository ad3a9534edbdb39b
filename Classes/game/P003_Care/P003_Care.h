#pragma once
#include <string>

#include "Classes/common/PBase.h"
#include "engine/base/RefPtr.h"

namespace eng {
class RenderTarget;
}
class QVModalDialog;
class YRCanvas;
class YRSprite;

// Looking after the children on the back seat: first the three seat belts
// are buckled; then a menu rises with a button for each passenger. The
// brother is fed (he bites the food away) and his mouth wiped with a hanky,
// the sister listens to a song on a music player, the dog gets a necklet.
// With three ticks the car drives on. The necklet is kept for the dog game.
class P003_Care : public PBase {
public:
    static constexpr float kIdleTipSeconds = 10.0f;
    static constexpr float kEatenShare = 0.85f;   // of the food's pixels gone
    static constexpr int kResidueDoneBelow = 51;  // opacity
    static constexpr int kSongs = 5;
    static constexpr int kTagBeltHint = 400100;
    static constexpr int kTagHankyHint = 400102;
    static constexpr int kTagDiscTurn = 400104;
    static constexpr int kTagHorizonEffect = 400033;
    static constexpr int kTagVerticalEffect = 400103;
    static constexpr int kTagHeadset = 10000;
    static constexpr float kZoom = 4.0f;
    static constexpr const char* kNeckletKey = "necklet";

    static eng::Scene* createScene(void* param) { return createSceneWith<P003_Care>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::ChildrenCare; }
    void onMangaIntroFinish() override;

    // The picture of the last necklet put on the dog in this run.
    static const std::string& lastNecklet() { return s_necklet; }
    static void resetLastNecklet() { s_necklet.clear(); }
    // The picture prefix of a music background: its file without the song
    // number and "_2.png"; "" when the name is too short to hold them.
    static std::string songPicturePrefix(const std::string& file);
    // The song after `from` going `step` (+1 or -1), wrapping within 1 .. 5.
    static int nextSong(int from, int step);
    // Whether `count` transparent or black pixels of `total` mean eaten.
    static bool isFoodEaten(int count, int total);
    // The layout's move for the zoom onto a point `offset` from the window
    // centre: it brings that point to the centre.
    static eng::Vec2 zoomMove(eng::Vec2 offset, float zoom);

    bool isGameFinish();
    void gameFinished();
    bool isBitingEnabled() const { return bitingEnabled; }
    bool isFoodInMouth() const { return foodInMouth; }
    int getCurrentSong() const { return currentSong; }
    QVModalDialog* getMusicDialog() const { return musicDialog; }

    // ---- set-up ----
    void initBelt();
    void initPore();
    void initTime();
    void checkDoing(float dt);
    void updateBelts();

    // ---- belts ----
    void beltTipsBegin();
    void dealBeltTip();
    void addListenToolTouch(YRSprite* buckle);
    bool onToolTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onToolTouchWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onToolToucheEnd(eng::Node* node, YRTouchEvent* event);
    void restoreToolStatus(eng::Node* node, float seconds);

    // ---- passenger menu ----
    void initEnjoys();
    void onEnjoyClick(eng::Node* node, YRTouchEvent* event, YRLayer* panel, bool playSound);
    void addListenEnjoy(YRLayer* panel);
    void addListenSpriteTouch(YRSprite* sprite);
    bool onSpriteTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onSpriteTouchWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onSpriteToucheEnd(eng::Node* node, YRTouchEvent* event);

    // ---- brother ----
    void feedBrother(YRSprite* food);
    void initCanvasAndPen();
    void updateNode();
    void visitNode(eng::Node* node);
    bool bite(YRTouchEvent* event);
    void jianceImage();
    void initHanky();
    void onHankyMoving(eng::Node* node, YRTouchEvent* event);

    // ---- dog ----
    bool dealNecklace(YRSprite* sprite);

    // ---- sister ----
    void showDialog();
    void songsButton();
    void songsClick(eng::Node* button, YRTouchEvent* event);
    void playMusic();
    void onDialogClosed(eng::Node* node, YRTouchEvent* event);

    void onPeopleAniComplete(YRSkeletonAnimation* skeleton, int trackIndex);

    // Own effects (framework nodes only).
    void playNodeHorizonRemoveEffect(eng::Node* node, float a, float t);
    void playNodeVerticalRemoveEffect(eng::Node* node, float v, float t);

protected:
    ~P003_Care() override;

private:
    P003_Care() = default;
    friend class PBase;

    void closePanel(YRLayer* panel, bool playSound);
    void saveNecklet(const std::string& picture);

    static std::string s_necklet;

    float tipTime = 0;
    YRSprite* beltl1 = nullptr;
    YRSprite* beltl2 = nullptr;
    YRSprite* bucklel = nullptr;
    YRSprite* portl = nullptr;
    YRSprite* beltr1 = nullptr;
    YRSprite* beltr2 = nullptr;
    YRSprite* buckler = nullptr;
    YRSprite* portr = nullptr;
    YRSprite* beltz = nullptr;
    YRSprite* bucklez = nullptr;
    YRSprite* portz = nullptr;
    YRSkeletonAnimation* dog = nullptr;
    YRLayer* downMenu = nullptr;
    YRLayer* picnicLayer = nullptr;
    YRLayer* neckletLayer = nullptr;
    YRSprite* girlButton = nullptr;
    YRSkeletonAnimation* boy = nullptr;
    YRSprite* boyMid = nullptr;
    bool foodInMouth = false;
    bool bitingEnabled = false;
    bool enjoysReady = false;
    eng::RenderTarget* biteTexture = nullptr;  // children of boyMid's parent
    YRCanvas* biteCanvas = nullptr;
    YRSprite* residue = nullptr;
    YRSprite* hanky = nullptr;
    float zoomX = 0;
    float zoomY = 0;
    YRSkeletonAnimation* girl = nullptr;
    QVModalDialog* musicDialog = nullptr;  // owned by the scene while open
    YRSprite* musicDisc = nullptr;
    bool songPlayed = false;
    YRLayerJson1x* musicLayout = nullptr;
    int currentSong = 1;
    int bottomHolderZOrder = 0;
    bool finishing = false;
};
