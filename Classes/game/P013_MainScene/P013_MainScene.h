#pragma once
#include "Classes/common/PBase.h"

class TipDialog;
class YRSprite;

// Stand-in for the travel map until the map itself arrives: a seaside road
// with the family car, the map's menu and photo layer. Tapping the car opens
// the car colour dialog; the home button of the menu goes back.
class P013_MainScene : public PBase {
public:
    static constexpr int kTagCar = 1301;

    static eng::Scene* createScene(void* param) { return createSceneWith<P013_MainScene>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::MainScene; }

    void onCarClick(eng::Node* car, YRTouchEvent* event);
    void onCarDialogClose(TipDialog* dialog);

    YRSprite* getCar() const { return car_; }
    TipDialog* getCarDialog() const { return carDialog_.get(); }

private:
    P013_MainScene() = default;
    friend class PBase;

    void buildRoad();
    void reloadCarWithColor(const std::string& color);

    YRSprite* car_ = nullptr;             // a child of this layer
    eng::WeakRef<TipDialog> carDialog_;   // while the dialog is open
};
