#pragma once
#include <string>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "framework/widgets/QVModalDialog.h"

namespace eng {
class Sprite;
class Texture2D;
}  // namespace eng
class YRLayerJson1x;

// The photo overlay built from a layout: the picture goes into the sub-layer
// "pic", the layout plays "aniFlash" then "aniShow" to open and "aniClose" to
// close, and the sub-nodes named "button..." report their clicks. "close"
// closes it.
class QVSnapshotLayerJson : public QVModalDialog {
public:
    using ButtonCallback = std::function<void(eng::Node* button, YRTouchEvent* event)>;

    // Adds the dialog to parent (null: the running scene) and shows it.
    static QVSnapshotLayerJson* snapShow(const char* layoutFile, eng::Texture2D* texture, eng::Node* parent,
                                         int zOrder);
    static QVSnapshotLayerJson* snapShow(const char* layoutFile, const char* imageFile);
    static QVSnapshotLayerJson* create(const char* layoutFile, eng::Texture2D* texture);

    void setOnButtonClick(const ButtonCallback& callback);
    void setButtonLabelString(const std::string& labelName, const std::string& text);
    YRLayerJson1x* getLayerJson() const { return layout_.get(); }
    eng::Sprite* getPictureSprite() const { return picture_.get(); }

    using QVModalDialog::init;
    virtual bool init(const char* layoutFile, eng::Texture2D* texture);

protected:
    QVSnapshotLayerJson() = default;
    friend struct eng::Creator;

    void doShowAnimation(int type) override;
    void doShowMaskLayer() override {}  // the mask fades in with "aniShow"
    void doHideMaskLayer() override;
    void doCloseAnimation(int type) override;
    void doCloseHide() override {}  // "aniClose" decides when
    void doEventClosed() override;

private:
    void putPicture(eng::Texture2D* texture);
    void undoPictureStretch();
    void fitToScreen();
    // Runs `then` once the layout's animation has played through.
    void playThen(const char* animation, const std::function<void()>& then);

    eng::RefPtr<YRLayerJson1x> layout_;
    eng::RefPtr<eng::Sprite> picture_;
    ButtonCallback onButtonClick_;
};
