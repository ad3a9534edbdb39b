/*
 * Slides toolbar buttons out from a main button and back behind it. The row and the column are
 * lists of tags, looked up again for each operation; slotSteps turns the main button's size and
 * place into the distance between slots, and unfoldList and foldList move the buttons by it. A
 * single opened flag decides which way a click on the main button goes. Folding can be animated or
 * immediate, and the immediate form also sets the hidden state, positions and drawing order, which
 * is why entering the scene uses it.
 */
#include "framework/widgets/QVPopupMenu.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "framework/nodes/YRButton.h"

namespace {

int indexOf(const std::vector<int>& list, int tag) {
    auto found = std::find(list.begin(), list.end(), tag);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// Removes each occurrence of the tag and leaves the list as it is when there is none.
void eraseTag(std::vector<int>* list, int tag) { list->erase(std::remove(list->begin(), list->end(), tag), list->end()); }

eng::Action* tagged(eng::Action* action) {
    // The tag lets a new slide replace the old one while the button's other actions carry on.
    action->setTag(QVPopupMenu::kTagSlideAction);
    return action;
}

}  // namespace

QVPopupMenu* QVPopupMenu::create(const ButtonCallback& onButtonClick) {
    return eng::createWith<QVPopupMenu>(onButtonClick);
}

bool QVPopupMenu::init(const ButtonCallback& onButtonClick) {
    if (!QVToolbar::init(onButtonClick)) return false;
    // The menu layer sees every touch in the window but never keeps one, so
    // an outside tap can fold the menu and still reach the scene.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(eng::Rect(0, 0, window.width, window.height), false);
    eng::WeakRef<QVPopupMenu> self(this);
    setOnTouchAble([self](eng::Node*, YRTouchEvent*) {
        QVPopupMenu* menu = self.get();
        // Closing an already folded menu returns early, so touches then cause no notification.
        if (menu && menu->autoCloseMenu_) menu->closeMenu(true, false);
        return false;
    });
    setInvisibleBackKey(true);
    return true;
}

void QVPopupMenu::onEnter() {
    QVToolbar::onEnter();
    // Settles the buttons at their folded places each time the menu enters a scene, even if it was
    // open when it left.
    closeMenu(false, true);
}

YRButton* QVPopupMenu::setMainButton(const char* image, float x, float y, int tag, float scale,
                                     const char* suffix1, const char* suffix2, int zOrder, int touchPriority) {
    mainButtonTag_ = tag;
    YRButton* button = addButton(image, x, y, tag, scale, suffix1, suffix2, zOrder, touchPriority);
    if (button) {
        const eng::Size size = button->getContentSize();
        // Slots are spaced by the size as drawn: a picture 100 wide at scale 0.5 with a space of
        // 10 gives steps of 60.
        mainButtonSize_ = eng::Size(size.width * scale, size.height * scale);
    }
    return button;
}

YRButton* QVPopupMenu::addListButton(std::vector<int>* list, std::vector<int>* fixed, const char* image, int tag,
                                     float scale, const char* suffix1, const char* suffix2, int touchPriority) {
    // The zero position is a placeholder until the menu is folded or unfolded. A button added
    // after the menu has entered can be put in place with refreshMainItem.
    YRButton* button = addButton(image, 0, 0, tag, scale, suffix1, suffix2, 0, touchPriority);
    if (!button) return nullptr;
    list->push_back(tag);
    // A fixed button is in both lists: the full list gives its unfolded slot, this one its folded
    // slot.
    if (fixed) fixed->push_back(tag);
    return button;
}

YRButton* QVPopupMenu::addHorizontalButton(const char* image, int tag, float scale, const char* suffix1,
                                           const char* suffix2, int touchPriority) {
    return addListButton(&horizontalTags_, nullptr, image, tag, scale, suffix1, suffix2, touchPriority);
}

YRButton* QVPopupMenu::addVerticalButton(const char* image, int tag, float scale, const char* suffix1,
                                         const char* suffix2, int touchPriority) {
    return addListButton(&verticalTags_, nullptr, image, tag, scale, suffix1, suffix2, touchPriority);
}

YRButton* QVPopupMenu::addFixedHorizontalButton(const char* image, int tag, float scale, const char* suffix1,
                                                const char* suffix2, int touchPriority) {
    return addListButton(&horizontalTags_, &fixedHorizontalTags_, image, tag, scale, suffix1, suffix2,
                         touchPriority);
}

YRButton* QVPopupMenu::addFixedVerticalButton(const char* image, int tag, float scale, const char* suffix1,
                                              const char* suffix2, int touchPriority) {
    return addListButton(&verticalTags_, &fixedVerticalTags_, image, tag, scale, suffix1, suffix2,
                         touchPriority);
}

void QVPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags) {
    horizontalTags_ = tags;
    // foldList uses the main button without a check, so it may run only when there is one. The
    // list of fixed tags is left unchanged.
    if (mainButton()) foldList(horizontalTags_, fixedHorizontalTags_, slotSteps().row, true);
}

void QVPopupMenu::setVerticalButtonTags(const std::vector<int>& tags) {
    verticalTags_ = tags;
    if (mainButton()) foldList(verticalTags_, fixedVerticalTags_, slotSteps().column, true);
}

void QVPopupMenu::setMainButtonTag(int tag) {
    mainButtonTag_ = tag;
    closeMenu(false, true);
}

void QVPopupMenu::refreshMainItem() { closeMenu(false, true); }

QVPopupMenu::Steps QVPopupMenu::slotSteps() const {
    Steps steps;
    YRButton* main = mainButton();
    if (!main) return steps;
    const float stepX = buttonSpace_ + mainButtonSize_.width;
    const float stepY = buttonSpace_ + mainButtonSize_.height;
    // Grow towards the middle of the window, so buttons never leave it.
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 world = main->getPositionWorld();
    // The side is chosen in world coordinates: in a window 800 wide, a main button at x = 700
    // unfolds to the left and one at 100 to the right. Exactly in the middle it goes right, and
    // likewise upwards for the column.
    steps.row = eng::Vec2(world.x > window.width / 2 ? -stepX : stepX, 0);
    steps.column = eng::Vec2(0, world.y > window.height / 2 ? -stepY : stepY);
    return steps;
}

void QVPopupMenu::unfoldList(const std::vector<int>& tags, const eng::Vec2& step) {
    // The caller must have checked that the main button exists. Slots add up from its position:
    // from x = 700 with a step of -60 they are 640, 580 and so on.
    eng::Vec2 slot = mainButton()->getPosition();
    for (int tag : tags) {
        YRButton* button = getButtonByTag(tag);
        if (!button) continue;  // a missing button takes no slot
        slot = slot + step;
        // Without this, a fold still running would pull the button back while the new move pushes
        // it out.
        button->stopActionByTag(kTagSlideAction);
        button->runAction(tagged(eng::Sequence::create(
            eng::Show::create(),
            eng::EaseAction::create(eng::MoveTo::create(kSlideSeconds, slot), eng::EasingType::BackOut))));
    }
}

void QVPopupMenu::foldList(const std::vector<int>& tags, const std::vector<int>& fixed, const eng::Vec2& step,
                           bool immediate) {
    YRButton* main = mainButton();
    const eng::Vec2 home = main->getPosition();
    for (size_t i = 0; i < tags.size(); ++i) {
        YRButton* button = getButtonByTag(tags[i]);
        if (!button) continue;
        const int k = indexOf(fixed, tags[i]);
        // Fixed buttons close ranks by their place in the fixed list. With tags 5, 6, 7 and only 6
        // fixed, 6 sits in the second slot when unfolded and in the first when folded.
        const eng::Vec2 target = k < 0 ? home : home + step * static_cast<float>(k + 1);
        button->stopActionByTag(kTagSlideAction);
        if (immediate) {
            if (k < 0) button->setVisible(false);
            button->setPosition(target);
            // Each later button is drawn one level lower, all of them under the main button: with
            // the main at 0, the first gets -1 and the second -2.
            reorderChild(button, main->getLocalZOrder() - 1 - static_cast<int>(i));
        } else if (k < 0) {
            // Hidden only after the slide, so the button is seen going back behind the main one.
            button->runAction(tagged(eng::Sequence::create(eng::MoveTo::create(kSlideSeconds, target),
                                                           eng::Hide::create())));
        } else {
            button->runAction(tagged(eng::MoveTo::create(kSlideSeconds, target)));
        }
    }
}

void QVPopupMenu::markMainButton(bool opened) {
    YRButton* main = mainButton();
    if (!main) return;
    if (opened) main->loadSpriteTextureAddSuffix("_", "opened", false);
    else main->loadSpriteTextureRemoveSuffix("_", false);
}

void QVPopupMenu::openMenu(bool notify) {
    YRButton* main = mainButton();
    if (opened_ || !main) return;
    opened_ = true;
    const Steps steps = slotSteps();
    unfoldList(horizontalTags_, steps.row);
    unfoldList(verticalTags_, steps.column);
    markMainButton(true);
    // Calls the base class by name: the override in this class would treat it as a click on the
    // main button and fold the menu again.
    if (notify) QVToolbar::onMenuButtonClick(main, nullptr);
}

void QVPopupMenu::closeMenu(bool notify, bool immediate) {
    // An immediate close runs even when the menu is folded, because onEnter and refreshMainItem
    // use it to put the buttons in place.
    if (!opened_ && !immediate) return;
    opened_ = false;
    YRButton* main = mainButton();
    if (!main) return;
    const Steps steps = slotSteps();
    foldList(horizontalTags_, fixedHorizontalTags_, steps.row, immediate);
    foldList(verticalTags_, fixedVerticalTags_, steps.column, immediate);
    markMainButton(false);
    if (notify) QVToolbar::onMenuButtonClick(main, nullptr);
}

void QVPopupMenu::toggleMenu(bool notify) {
    // The inner calls stay silent so that the one notification below is not doubled.
    if (opened_) closeMenu(false, false);
    else openMenu(false);
    if (notify && mainButton()) QVToolbar::onMenuButtonClick(mainButton(), nullptr);
}

void QVPopupMenu::onMenuButtonClick(eng::Node* button, YRTouchEvent* event) {
    eng::RefPtr<QVPopupMenu> keep(this);  // the callback may remove the menu
    if (button && button->getTag() == mainButtonTag_) {
        // The state changes before the click is passed on, so the callback already sees the new
        // isOpened value.
        if (opened_) closeMenu(false, false);
        else openMenu(false);
    }
    QVToolbar::onMenuButtonClick(button, event);
}

void QVPopupMenu::removeItem(int tag) {
    YRButton* button = getButtonByTag(tag);
    if (!button) return;
    if (opened_) {
        closeMenu(false, false);
        // Let it fold with the others before it goes.
        button->setTag(eng::Node::kInvalidTag);
        button->runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveDelaySeconds),
                                                eng::RemoveSelf::create(true)));
    } else {
        button->removeFromParent();
    }
    // Uses the tag passed in, as the button may be gone or have lost its own tag by now.
    eraseTag(&horizontalTags_, tag);
    eraseTag(&verticalTags_, tag);
    eraseTag(&fixedHorizontalTags_, tag);
    eraseTag(&fixedVerticalTags_, tag);
}
