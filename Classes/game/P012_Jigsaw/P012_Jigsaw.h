#pragma once
#include <vector>

#include "Classes/common/PBase.h"
#include "engine/base/WeakRef.h"

class JigsawMenuLayer;
class P006_Photo;
class TipDialog;
class YRButton;

// One jigsaw picture: the won pieces lie tilted in a tray and snap into
// place when dragged near their spot. Placed pieces are saved at once; the
// whole picture can be framed as a photo and taken apart again.
class P012_Jigsaw : public PBase {
public:
    static constexpr int kPieceCount = 42;
    static constexpr float kSnapDistance = 35.0f;   // world units, strictly closer snaps
    static constexpr float kTipSeconds = 5.0f;      // idle time before the voice
    static constexpr float kTipRepeatSeconds = 3.0f;
    static constexpr int kTagTipAction = 1044;
    static constexpr float kCentreX = 681.5f;       // the design width's middle

    // The parameter is a heap float holding the picture number (1-3); the
    // scene frees it. Null gives picture 0, an empty board.
    static eng::Scene* createScene(void* param) { return createSceneWith<P012_Jigsaw>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::Jigsaw; }
    void initSceneJson(const char* file) override;
    void initPopupMenu() override;
    void onGameFinished() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    void initJigsawMenu();
    void initPlacedJigsaws(std::vector<int>& placed);
    void adjustJigsawComponentPosition();
    void controlJigsaw(bool enable, int exceptTag);
    void removeJigsawFromMenu(int piece);

    bool onJigsawTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onJigsawTouchMoved(eng::Node* node, YRTouchEvent* event);
    void onJigsawTouchEnded(eng::Node* node, YRTouchEvent* event);
    void onRestoreClick(eng::Node* node, YRTouchEvent* event);
    void onCameraClick(eng::Node* node, YRTouchEvent* event);
    void onPhotoDialogCallback(TipDialog* dialog);

    void showTip();
    void hideTip();
    void beginTipTiming();

    // How far the tray and the board move apart for a visible width.
    static float componentSpread(float visibleWidth);

    int getPicture() const { return picture; }
    int getPlacedCount() const { return placedCount; }
    JigsawMenuLayer* getMenuLayer() const { return menuLayer.get(); }
    bool isTipTimingOn() const { return tipTimingOn; }

private:
    P012_Jigsaw() = default;
    friend class PBase;

    bool readPicture();
    bool isComplete() const { return placedCount >= kPieceCount; }
    float boardCentringShift() const;
    eng::Node* node(const char* name) const;
    YRButton* button(const char* name) const;

    int picture = 0;
    eng::WeakRef<JigsawMenuLayer> menuLayer;  // a child of the tray's parent
    int placedCount = 0;
    eng::WeakRef<P006_Photo> photoDialog;
    bool tipTimingOn = false;
    float tipTimer = 0.0f;
    bool refused_ = false;        // a picture that does not exist: back to the map
    bool completeOnEntry_ = false;
};
