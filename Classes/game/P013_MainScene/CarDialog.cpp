#include "Classes/game/P013_MainScene/CarDialog.h"

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/RefPtr.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"

namespace {
constexpr const char* kColors[] = {"V", "G", "S", "R", "B"};
}

CarDialog* CarDialog::create(const char* layoutFile) { return eng::createWith<CarDialog>(layoutFile); }

int CarDialog::colorToIndex(const char* color) {
    if (!color) return 0;
    for (int i = 0; i < kColorCount; ++i)
        if (std::string(color) == kColors[i]) return i + 1;
    return 0;
}

std::string CarDialog::indexToColor(int index) {
    return index >= 1 && index <= kColorCount ? kColors[index - 1] : "";
}

bool CarDialog::init(const char* layoutFile) {
    if (!TipDialog::init(layoutFile)) return false;
    initCars();
    initCarEvent();
    colorAtOpen_ = GameManager::getInstance()->getCarColor();
    return true;
}

YRSprite* CarDialog::getCar(int index) const { return getSubSprite(YRUtils::stringAddInt("car", index, 3)); }

void CarDialog::initCars() {
    const std::string saved = GameManager::getInstance()->getCarColor();
    for (int i = 1; i <= kColorCount; ++i) {
        YRSprite* car = getCar(i);
        if (!car) continue;
        car->setUserTag(static_cast<float>(i));
        if (indexToColor(i) == saved) {
            selectedCar_ = car;
            car->loadSpriteTextureAddSuffix("_", "1", false);
        }
    }
}

void CarDialog::initCarEvent() {
    for (int i = 1; i <= kColorCount; ++i) {
        YRSprite* car = getCar(i);
        if (!car) continue;
        // Only the middle of each picture counts, so a tap between two cars picks neither.
        const eng::Size size = car->getContentSize();
        car->setCustomizeTouchRect(eng::Rect(size.width / 4, size.height / 4, size.width / 2, size.height / 2), true);
        car->noClickMoveEffect();
        car->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onCarClick(node, event); });
    }
}

void CarDialog::onCarClick(eng::Node* node, YRTouchEvent*) {
    auto* car = dynamic_cast<YRSprite*>(node);
    if (!car) return;
    Common::sound.play("General:correct");
    if (YRSprite* previous = selectedCar_.get()) previous->loadSpriteTextureRemoveSuffix("_", false);
    selectedCar_ = car;
    car->loadSpriteTextureAddSuffix("_", "1", false);
    // Saved before anything else, so leaving the game now keeps the pick.
    GameManager::getInstance()->setCarColor(indexToColor(static_cast<int>(car->getUserTag())).c_str());

    picked_ = true;
    disableAllChildren();
    eng::RefPtr<CarDialog> self(this);
    runAction(eng::Sequence::create(eng::DelayTime::create(kCloseDelaySeconds), eng::CallFunc::create([self] {
        // The modal wrapper frees this dialog 0.7 s after the close; the
        // report comes later, so it holds the dialog until it has run.
        eng::Node* wrapper = self->getParent();
        eng::Node* map = wrapper ? wrapper->getParent() : nullptr;
        if (map) {
            eng::RefPtr<CarDialog> held(self.get());
            map->runAction(eng::Sequence::create(eng::DelayTime::create(kReportDelaySeconds),
                                                 eng::CallFunc::create([held] { held->doEventClickNoButton(); })));
        }
        self->closeDialog();
    })));
}

void CarDialog::disableAllChildren() {
    // Only the choices and "no": the dialog's own touch must stay on, or the
    // modal wrapper refuses to close it and its mask blocks the map.
    for (int i = 1; i <= kColorCount; ++i)
        if (YRSprite* car = getCar(i)) car->setEnabled(false, true);
    if (YRButton* no = getSubButton("no")) no->setEnabled(false, true);
}

void CarDialog::show(eng::Node* parent, int zOrder) {
    if (!parent) return;
    Common::sound.play("Common:popup");
    QVModalDialog* modal = QVModalDialog::create(this, true);
    if (!modal) return;
    modal->setOnDialogShown([this](QVModalDialog* shown) { onCarDialogShown(shown); });
    // A close no button reported still tells the map; a pick reports by itself, later.
    eng::WeakRef<CarDialog> self(this);
    modal->setOnDialogClose([self](QVModalDialog*) {
        CarDialog* dialog = self.get();
        if (dialog && !dialog->picked_ && !dialog->hasAnswered()) dialog->doEventClickNoButton();
    });
    parent->addChild(modal, zOrder);
    modal->show(QVModalDialogAnimationZoom);
}

void CarDialog::onCarDialogShown(QVModalDialog*) { Common::sound.play("MainScene:map_vehicle"); }

void CarDialog::closeDialog() {
    // Both ways, so a close without a change never celebrates a stale one.
    GameManager::getInstance()->setCarColorChanged(GameManager::getInstance()->getCarColor() != colorAtOpen_);
    TipDialog::closeDialog();
}
