#pragma once
#include <string>

#include "Classes/common/TipDialog.h"

class QVModalDialog;
class YRSprite;

// The map's car colour choice: five cars, the saved one lit. A pick is lit
// and saved at once, the dialog goes inert and closes itself, and the map's
// "no" callback runs once, a second after the close began.
class CarDialog : public TipDialog {
public:
    static constexpr int kColorCount = 5;
    static constexpr float kCloseDelaySeconds = 0.5f;
    static constexpr float kReportDelaySeconds = 1.0f;

    static CarDialog* create(const char* layoutFile);

    // "V" "G" "S" "R" "B" are 1-5; anything else is 0 / "".
    static int colorToIndex(const char* color);
    static std::string indexToColor(int index);

    void show(eng::Node* parent, int zOrder) override;
    bool init(const char* layoutFile) override;
    void closeDialog() override;

    void initCars();
    void initCarEvent();
    void onCarClick(eng::Node* car, YRTouchEvent* event);
    void disableAllChildren();
    void onCarDialogShown(QVModalDialog* dialog);

    YRSprite* getCar(int index) const;  // "car001"-"car005", or null
    YRSprite* getSelectedCar() const { return selectedCar_.get(); }

protected:
    CarDialog() = default;
    friend struct eng::Creator;

private:
    eng::WeakRef<YRSprite> selectedCar_;
    std::string colorAtOpen_;
    bool picked_ = false;  // the pick reports the close itself
};
