#pragma once
#include <functional>
#include <string>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "framework/layout/YRLayerJson1x.h"

namespace eng {
class Action;
class FiniteTimeAction;
}  // namespace eng
class YRCanvas;
class YRPen;

// The card payment at the till: the receipt to sign with a coloured pen, the
// bin to start again, the card's photo from the camera or the album, and
// "sure" to pay. Nothing has to be signed to pay.
class P002_Dialog : public YRLayerJson1x {
public:
    using SureCallback = std::function<void(P002_Dialog*)>;

    static constexpr int kColours = 7;
    static constexpr int kCameraCode = 110;
    static constexpr int kAlbumCode = 111;
    static constexpr float kSwatchRaise = 50.0f;

    // Null when the layout cannot be read.
    static P002_Dialog* create(const char* file);

    using YRLayerJson1x::init;
    bool init(const char* file);
    bool initFromJsonFile(const char* file);
    void show(eng::Node* parent, int zOrder, eng::FiniteTimeAction* action);
    void setOnSureButtonCallBack(const SureCallback& callback) { onSure = callback; }
    // Null: "sure" hides the dialog at once. Either way "sure" pays.
    void setCloseAnimation(eng::FiniteTimeAction* action);
    void setMyPenColor(eng::Node* swatch, YRTouchEvent* event);
    void onClickTrash(eng::Node* node, YRTouchEvent* event);
    void onClickShope(eng::Node* node, YRTouchEvent* event);
    void onClickSureButton(eng::Node* node, YRTouchEvent* event);
    void doEventClickSureButton();
    // Shows a picture file on the card, cut to its centred square.
    void showCardPhoto(const std::string& path);

    static eng::Color3B penColourFor(int tag);
    YRCanvas* getCanvas() const { return canvas; }
    YRPen* getPen() const { return pen.get(); }
    bool isSigningSoundPlayed() const { return signingSoundPlayed; }

protected:
    P002_Dialog() = default;
    friend struct eng::Creator;

private:
    bool onWillMove(eng::Node* node, YRTouchEvent* event);
    void askForPhoto(bool camera);

    SureCallback onSure;
    eng::RefPtr<eng::FiniteTimeAction> closeAnimation;
    YRCanvas* canvas = nullptr;  // a child of the receipt
    eng::RefPtr<YRPen> pen;
    float photoHeight = 0;
    bool signingSoundPlayed = false;
    bool paid = false;
};
