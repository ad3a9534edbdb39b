#pragma once
#include <array>
#include <string>
#include <vector>

#include "Classes/common/PBase.h"
#include "Classes/common/TipDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/widgets/QVModalDialog.h"

namespace eng {
class Image;
class ProgressTimer;
}  // namespace eng
class YRButton;
class YRPen;
class YRScrollLayer;
class YRSkeletonAnimation;
class YRSprite;

// Building a sandcastle: three shovel loads make a pile, a bucket of water
// wets it, then three times a scroll offers a castle piece (base, middle,
// top) that the child scrapes free of its layer of sand. A painted flag goes
// on top, and a framed photo of the castle ends the game.
class P006_Sandcastle : public PBase {
public:
    static constexpr int kLayers = 3;
    static constexpr int kShovelLoads = 3;
    static constexpr float kCellSize = 50.0f;
    static constexpr int kMaskMinAlpha = 10;
    static constexpr float kParkFromRight = 300.0f;
    static constexpr float kParkSeconds = 0.5f;
    static constexpr float kShovelPromptSeconds = 5.0f;
    static constexpr int kZOrderFlagDialog = 201;
    static constexpr int kZOrderPhoto = 2000;
    static constexpr int kZOrderFlagTouchArea = 199;

    using Cells = std::vector<eng::Rect>;

    static eng::Scene* createScene(void* param) { return createSceneWith<P006_Sandcastle>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::Sandcastle; }
    void initSceneJson(const char* file) override;
    void onMangaIntroFinish() override;

    // ---- rules, without the scene ----
    // The 50 x 50 squares of `rect` whose centres fall on the mask's sand
    // (alpha at least 10); the mask is the layer's picture, row 0 at its top.
    static void separRect(Cells& cells, const eng::Rect& rect, float cellWidth, float cellHeight, const char* maskFile);
    static void separRect(Cells& cells, const eng::Rect& rect, float cellWidth, float cellHeight, const eng::Image* mask);
    // Whether a layer with `cellsLeft` cells still holding sand is cleared.
    static bool isStageComplete(int stage, size_t cellsLeft);
    // Removes the first cell (row order) whose centre lies in the 50 x 50
    // square around `point`; true when one went.
    static bool scrapeCellAt(Cells& cells, const eng::Vec2& point);
    // The flag colour of a colour number; red for any number off the table.
    static eng::Color3B flagColor(int number);
    static std::string getScrollChildStr(int list);

    // ---- what tests and the bot may look at ----
    int getShovelLoads() const { return shovelLoads; }
    int getStage() const { return stage; }
    int getCastlePiece() const { return castlePiece; }
    int getColorNumber() const { return colorNumber; }
    const Cells& getSandCells(int layer) const { return sandCells[layer - 1]; }
    YRCanvas* getFlagCanvas() const { return flagCanvas; }
    eng::Node* getFlagPicture() const { return flagPicture.get(); }
    eng::Node* getFlagLayer() const { return flagLayer.get(); }
    int getFinishCount() const { return finishCount; }

    // ---- set-up ----
    void initScrool();
    void initUI();
    void shovelPromptUpdate(float dt);
    void parkTool(eng::Node* tool, float y, const std::function<void()>& parked);

    // ---- shovel and bucket ----
    bool onShovelTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onShovelWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onShovelTouchEnded(eng::Node* node, YRTouchEvent* event);
    void shovelAnimaMove();
    bool onBucketWillMoveTo(eng::Node* node, YRTouchEvent* event);

    // ---- the scrolls ----
    void setReelOpenAnimation(YRScrollLayer* list, bool fromPrevious);
    void closeToZeroUpdate(float dt);
    void openAnima(YRScrollLayer* list);
    void onScrollClick(eng::Node* item, YRTouchEvent* event);
    void setReelCloseAnimation(YRScrollLayer* list);
    void closeUpdate(float dt);

    // ---- scraping ----
    void prepareSandLayers();
    bool onScratchTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onScratchWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onScratchTouchEnded(eng::Node* node, YRTouchEvent* event);

    // ---- the flag ----
    void showFlagDialog();
    void setFlagCanvas();
    void initFlagPen(TipDialog* dialog);
    void onColorClick(eng::Node* node, YRTouchEvent* event);
    void onPenClick(eng::Node* node, YRTouchEvent* event);
    void onBrushClick(eng::Node* node, YRTouchEvent* event);
    void onPaintClick(eng::Node* node, YRTouchEvent* event);
    void onTrashClick(eng::Node* node, YRTouchEvent* event);
    void cancelPenState();
    void setPenColorOrCanvasColor(bool wholeCloth);
    bool onSoundWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onOKDialog(TipDialog* dialog);

    // ---- photo and finish ----
    void onPhotoClick(eng::Node* node, YRTouchEvent* event);
    void onPhotoDialogCallBack(TipDialog* dialog);

private:
    P006_Sandcastle() = default;
    ~P006_Sandcastle() override;
    friend class PBase;

    YRScrollLayer* rollList(int k) const;
    eng::Node* renderListToTimer(YRScrollLayer* list, const std::string& key, float percent);
    void usePen(const char* brushFile, const char* selectedPicture, eng::Node* button);
    void drawClothInto(YRCanvas* canvas, const eng::Color3B* tint);

    int shovelLoads = 0;
    int castlePiece = 1;
    int stage = 1;
    bool dragBeganInStage = true;
    std::array<Cells, kLayers> sandCells;
    std::vector<eng::RefPtr<YRCanvas>> sandCanvases;
    bool scraperReady = false;
    bool shovelTouched = false;
    int colorNumber = 0;
    // Once the photo is taken the game is over: the small flag stays shut and
    // the camera does not come back, so the game finishes once.
    bool photoTaken = false;
    int finishCount = 0;

    eng::WeakRef<YRSprite> arrowTip;
    YRSkeletonAnimation* people = nullptr;             // a layout node
    YRSkeletonAnimation* sandPile = nullptr;           // a child of the layout
    eng::WeakRef<YRSkeletonAnimation> shovelSkeleton;  // removes itself
    YRSkeletonAnimation* bucketSkeleton = nullptr;     // a child of the layout
    eng::RefPtr<YRLayer> reelTempLayer;
    YRSprite* reelBottom = nullptr;                    // a child of reelTempLayer
    eng::ProgressTimer* reelPaperBar = nullptr;        // children of reelTempLayer
    eng::ProgressTimer* reelContentBar = nullptr;
    eng::RefPtr<TipDialog> flagDialog;
    eng::RefPtr<QVModalDialog> flagModal;
    YRCanvas* flagCanvas = nullptr;                    // a child of the dialog
    eng::WeakRef<eng::Node> selectedColorSprite;
    eng::RefPtr<YRSprite> flagTouchArea;
    eng::RefPtr<YRLayer> flagLayer;                    // the small flag on the castle, reused
    eng::RefPtr<eng::Node> flagPicture;
    YRButton* camera = nullptr;                        // a layout node
};
