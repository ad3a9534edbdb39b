#pragma once
#include "Classes/common/PBase.h"

class QVToolbar;
class TipDialog;

// The title scene: the landscape zooms out, the title drops in, the car drives
// in, the family appears one by one, then play and the toolbar slide in.
// Nothing can be tapped before the show ends. Play goes to the map; reset
// erases progress after a yes/no question.
class P014_Homepage : public PBase {
public:
    static constexpr int kTagResetButton = 4401;
    static constexpr int kTagHairpin = 4001;
    static constexpr int kTagForParents = 131;
    static constexpr int kTagInfoButton = 126;
    static constexpr float kSlideDistance = 100.0f;  // controls wait this far outside the screen

    static eng::Scene* createScene(void* param) { return createSceneWith<P014_Homepage>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::Homepage; }
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;

    void initToolbar();
    void initCharacterAnimations();
    void initCharacter(const char* name);

    // The steps of the opening.
    void showCharacter(const char* name);
    void dropTitle();
    void moveInCar();
    void showTree();
    void initCloudMovement();
    void showPlayButton();

    void onPlayButtonClick(eng::Node* button, YRTouchEvent* event);
    void onResetButtonClick(eng::Node* button, YRTouchEvent* event);
    void onResetDialogYesClick(TipDialog* dialog);
    void onResetDialogNoClick(TipDialog* dialog);
    void onToolbarClick(eng::Node* button, YRTouchEvent* event);

    QVToolbar* getToolbar() const { return toolbar; }

private:
    P014_Homepage() = default;
    friend class PBase;

    void playOpening();
    void enableResetButton();

    QVToolbar* toolbar = nullptr;            // a child of this layer
    eng::WeakRef<eng::Node> resetDialog_;   // the question while it is open
};
