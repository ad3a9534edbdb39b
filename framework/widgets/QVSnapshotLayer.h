#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "framework/nodes/YRLayer.h"

namespace eng {
class Sprite;
class Texture2D;
}  // namespace eng
class QVToolbar;
class YRButton;

// The photo overlay: a frame fitted to the screen's orientation with the
// captured picture in it, a camera flash, a row of action buttons under the
// picture and a close button at the frame's corner. Every button click goes
// to one callback. While visible it takes every touch, flash included.
class QVSnapshotLayer : public YRLayer {
public:
    using ButtonCallback = std::function<void(eng::Node* button, YRTouchEvent* event)>;

    static constexpr int kTagCloseButton = 3104;
    static constexpr int kZOrderFrame = 0;
    static constexpr int kZOrderPicture = 1;
    static constexpr int kZOrderButtons = 2;
    static constexpr int kZOrderFlash = 10010;
    static constexpr float kFlashFadeSeconds = 0.25f;
    static constexpr float kControlsAfterFlashSeconds = 0.3f;

    static QVSnapshotLayer* create(const ButtonCallback& onButtonClick);

    // Tag 3104 makes it the close button; when x or y is non-zero it is placed there.
    YRButton* addButton(const char* image, int tag, float scale, float x, float y, const char* suffix1,
                        const char* suffix2, int touchPriority);

    // Captures `node` (an empty rect: all of it) and shows the picture.
    void snapShow(eng::Node* node, const eng::Rect& rect, bool cameraEffect, bool captureFlag);
    void snapShow(eng::Node* node, bool cameraEffect, bool captureFlag);
    void snapShow(const char* imageFile, bool cameraEffect);
    // A null texture shows the frame and the buttons without a picture.
    void show(eng::Texture2D* texture, bool cameraEffect);
    // With notify, reports a press of the close button (the back key does).
    void hide(bool notify);
    void setControlVisibleEnabled(bool on);
    void playCameraEffect();

    void setScaleToWidth(float scale) { scaleToWidth_ = scale; }
    void setScaleToHeight(float scale) { scaleToHeight_ = scale; }
    float getScaleToWidth() const { return scaleToWidth_; }
    float getScaleToHeight() const { return scaleToHeight_; }
    eng::Sprite* getSnapshotSprite() const { return picture_.get(); }
    eng::Sprite* getFrameSprite() const { return frame_.get(); }
    YRButton* getCloseButton() const { return closeButton_.get(); }
    const std::vector<eng::RefPtr<YRButton>>& getButtons() const { return buttons_; }
    void setOnButtonClick(const ButtonCallback& callback) { onButtonClick_ = callback; }

    using YRLayer::init;
    virtual bool init(const ButtonCallback& onButtonClick);
    void onEnter() override;

    // Visible means every touch stops here, whatever the controls' state.
    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    void touchMoved(eng::Touch* touch, eng::Event* event) override;
    void touchEnded(eng::Touch* touch, eng::Event* event) override;
    void touchCancelled(eng::Touch* touch, eng::Event* event) override;

protected:
    QVSnapshotLayer() = default;
    friend struct eng::Creator;
    virtual void onButtonClick(eng::Node* button, YRTouchEvent* event);
    void layOut(eng::Texture2D* texture);
    void layOutButtonRow(const eng::Rect& frameBox, float frameScaleY, const eng::Rect& pictureBox);

private:
    float scaleToWidth_ = 1.0f;
    float scaleToHeight_ = 1.0f;
    bool firstEnter_ = true;
    eng::RefPtr<eng::Sprite> picture_;  // child while set
    eng::RefPtr<eng::Sprite> flash_;    // child once made
    eng::RefPtr<eng::Sprite> frame_;    // child
    eng::RefPtr<YRButton> closeButton_;
    std::vector<eng::RefPtr<YRButton>> buttons_;
    ButtonCallback onButtonClick_;
    eng::RefPtr<QVToolbar> backKey_;
    std::set<int> blockedTouches_;  // taken while the controls were off: swallowed, nothing else
};
