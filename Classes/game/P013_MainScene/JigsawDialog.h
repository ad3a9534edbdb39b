#pragma once
#include <vector>

#include "Classes/common/GameNumber.h"
#include "framework/nodes/YRLayer.h"

namespace eng {
class FiniteTimeAction;
}
class YRLayerJson1x;
class YRSprite;
class YRTouchEvent;

// The reward after a finished game: up to six wrapped boxes, one wiggling at
// a time; the tapped one flies to the middle, shakes and turns into the
// jigsaw piece, which the map then flies to its board. The piece is saved at
// the tap. The dialog lives on the map layer, above its cover.
class JigsawDialog : public YRLayer {
public:
    static constexpr const char* kLayoutFile = "game/json/jigsaw_dialog.json";
    static constexpr const char* kLightFile = "game/puzzle/box/light.png";
    static constexpr const char* kStandInPieceFile = "game/puzzle/jigsaw/piece.png";
    static constexpr int kMaxBoxes = 6;
    static constexpr float kCentreX = 681.0f;
    static constexpr float kBoxGap = 10.0f;
    static constexpr float kPieceToBoardDelay = 1.0f;

    static JigsawDialog* create(GameNumber game, int picture, int piece);

    // min(6, count) distinct designs 1-6 in a random order; none for count <= 0.
    static std::vector<int> randomGiftBoxList(int count);
    static std::string getGiftBoxFileName(int design);
    // "game/puzzle/jigsaw/jigsaw<picture>/jigsaw<piece + 1>.png"
    static std::string getPieceFileName(int picture, int piece);

    virtual bool init(GameNumber game, int picture, int piece);
    virtual void initSceneJson(const char* file);
    void initGiftBoxLayer();
    void showGiftBoxHint(int k);
    void onGiftBoxClick(eng::Node* box, YRTouchEvent* event);
    void playGiftBoxSwingEffect(YRSprite* box);
    void replaceJGiftBoxWithJigsaw(YRSprite* box);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    YRLayer* getGiftBoxLayer() const { return giftBoxLayer_; }
    YRLayerJson1x* getLayout() const { return layout_; }
    int getLastHintedBox() const { return lastHintedBox_; }
    int getHintCount() const { return hints_; }
    bool isPicked() const { return picked_; }

protected:
    JigsawDialog() = default;
    friend struct eng::Creator;

private:
    eng::FiniteTimeAction* swing() const;

    GameNumber game_ = GameNumber::MainScene;
    int picture_ = -1;
    int piece_ = -1;
    int lastHintedBox_ = -1;
    YRLayerJson1x* layout_ = nullptr;   // a child
    YRLayer* giftBoxLayer_ = nullptr;   // a child of the layout
    bool picked_ = false;
    bool hinting_ = false;
    int hints_ = 0;
};
