#pragma once
#include <functional>
#include <string>

#include "Classes/common/GameNumber.h"
#include "Classes/common/TipDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Rect.h"

namespace eng {
class Sprite;
class Texture2D;
}  // namespace eng
class QVToolbar;
class YRSprite;

// The photo at the end of a game, in a large frame: the child picks one of
// four frames and shares, mails or saves it. Closing, by "close" or by
// saving, answers "yes" once, and the game then finishes.
class P006_Photo : public TipDialog {
public:
    static constexpr int kTagShare = 1;
    static constexpr int kTagEmail = 2;
    static constexpr int kTagAlbum = 3;
    static constexpr int64_t kToolbarClickMilliseconds = 1000;
    static constexpr float kShowDelaySeconds = 1.0f;  // after the flash
    static constexpr int kPhotoWidth = 1024;          // the saved photo, the size of "frameBoxBg"
    static constexpr int kPhotoHeight = 768;

    static P006_Photo* create(const char* layoutFile, GameNumber number);

    using TipDialog::init;
    bool init(const char* layoutFile, GameNumber number);

    void captureScreen(eng::Node* scene);
    void captureJigsawPicture(YRSprite* picture);
    void show(eng::Node* scene, int zOrder) override;

    void addGameIconOnPhoto(eng::Sprite* photo);
    void savePhotoToScreenShot();
    void savePhotoToSystemAlbum();

    void onCloseClick(eng::Node* node, YRTouchEvent* event);
    void onClickYesButton(eng::Node* node, YRTouchEvent* event) override;
    void onPhotoFrameClick(eng::Node* node, YRTouchEvent* event);
    void onToolbarButtonClick(eng::Node* node, YRTouchEvent* event);

    // "|subject|body|path": no recipient, the photo attached.
    static std::string makeEmailText(const std::string& photoPath);
    // The part of a window the photo is taken from.
    static eng::Rect captureRect(const eng::Size& window);

    GameNumber getGameNumberOfPhoto() const { return gameNumber; }
    QVToolbar* getToolbar() const { return toolbar; }
    bool isRenderNeeded() const { return needsRender; }
    int getRenderCount() const { return renderCount_; }
    bool isClosing() const { return closing_; }

protected:
    P006_Photo() = default;
    friend struct eng::Creator;

private:
    void putPhotoInFrames(const std::function<eng::Sprite*()>& makePhoto);

    GameNumber gameNumber = GameNumber::Sandcastle;
    QVToolbar* toolbar = nullptr;  // a child of "photoBg"
    bool needsRender = true;
    int renderCount_ = 0;
    bool closing_ = false;  // the one answer has been given
};
