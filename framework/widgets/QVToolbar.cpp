/*
 * Puts image buttons on a layer and sends their clicks through onMenuButtonClick, which handles
 * the music toggle before it calls the owner's callback. Key releases come in through a listener
 * tied to the node; a visible toolbar turns the back key into a click on one of its buttons, a
 * call to its back-key callback, or both, and the menu key into an exit request. The times of the
 * last accepted presses are static, so toolbars share one repeat window per key.
 */
#include "framework/widgets/QVToolbar.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "framework/nodes/YRButton.h"
#include "framework/platform/YRUtils.h"

bool QVToolbar::s_backKeyEnabled = true;
// Zero means that no press was accepted yet. Back and menu keep separate times, so a press of one
// does not block the other.
int64_t QVToolbar::s_keyBackClickedTime = 0;
int64_t QVToolbar::s_keyMenuClickedTime = 0;

namespace {

// A press within the repeat window of the last accepted one is dropped; a
// clock that went backwards (a restarted test clock) accepts the press.
bool acceptPress(int64_t* lastAccepted) {
    const int64_t now = YRUtils::millisecond();
    const int64_t since = now - *lastAccepted;
    // A dropped press leaves the stored time alone, so the window runs from the last accepted one:
    // after a press at 10000, one at 10500 is dropped and one at 10800 counts. The zero test lets
    // the first press through even when the clock itself starts near zero.
    if (since >= 0 && since < QVToolbar::kKeyRepeatMilliseconds && *lastAccepted != 0) return false;
    *lastAccepted = now;
    return true;
}

}  // namespace

QVToolbar* QVToolbar::create(const ButtonCallback& onButtonClick) {
    return eng::createWith<QVToolbar>(onButtonClick);
}

// The back callback alone is enough for onBackKeyReleased to take the key. If it is empty too, the
// key passes on to other listeners.
QVToolbar* QVToolbar::createBackKey(const BackKeyCallback& onBackKey) {
    QVToolbar* toolbar = create(ButtonCallback());
    if (toolbar) toolbar->setOnBackKey(onBackKey);
    return toolbar;
}

bool QVToolbar::init(const ButtonCallback& onButtonClick) {
    if (!YRLayer::init()) return false;
    eng::KeyboardListener* listener = eng::KeyboardListener::create();
    // The listener lives in the dispatcher, which drops it with this node.
    // The front-most toolbar hears a key first; once one acts, the key goes no further.
    listener->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (onKeyReleased(key) && event) event->stopPropagation();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    onButtonClick_ = onButtonClick;
    return true;
}

void QVToolbar::onEnter() {
    YRLayer::onEnter();
    musicButtonStatus();  // the mute flag may have changed in another scene
}

YRButton* QVToolbar::addButton(const char* image, float x, float y, int tag, float scale,
                               const char* suffix1, const char* suffix2, int zOrder,
                               int touchPriority) {
    YRButton* button = YRButton::create(image);
    if (!button) {
        eng::logWarn("QVToolbar", "addButton: no button made from %s", image ? image : "(null)");
        return nullptr;
    }
    button->setPosition(x, y);
    button->setScale(scale);
    button->setTag(tag);
    if (suffix1) button->setSelectedSpriteSuffix(suffix1, suffix2 ? suffix2 : "", false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    // Weak: a button taken out of the toolbar must not call into a dead one.
    eng::WeakRef<QVToolbar> self(this);
    button->setOnClick([self](eng::Node* node, YRTouchEvent* event) {
        if (QVToolbar* toolbar = self.get()) toolbar->onMenuButtonClick(node, event);
    });
    addChild(button, zOrder);
    // Must follow addChild, because musicButtonStatus finds the button among the children by its
    // tag.
    if (tag == kTagMusic) musicButtonStatus();
    return button;
}

YRButton* QVToolbar::getButtonByTag(int tag) const { return getChildByTag<YRButton>(tag); }

void QVToolbar::setMusicButtonFile(const std::string& onImage, const std::string& offImage) {
    musicOnFile_ = onImage;
    musicOffFile_ = offImage;
    musicButtonStatus();
}

void QVToolbar::musicButtonStatus() {
    YRButton* button = getButtonByTag(kTagMusic);
    if (!button) return;
    const bool muted = YRUtils::getIsBGMusicMute();
    const std::string& chosen = muted ? musicOffFile_ : musicOnFile_;
    // A file set through setMusicButtonFile wins over the default for the same state: muted with
    // no off image set gives kDefaultMusicOffFile.
    const char* file = !chosen.empty() ? chosen.c_str() : (muted ? kDefaultMusicOffFile : kDefaultMusicOnFile);
    if (button->getSpriteFileName() == file) return;
    button->loadSpriteTexture(file, false, true);
}

void QVToolbar::onMenuButtonClick(eng::Node* button, YRTouchEvent* event) {
    if (button && button->getTag() == kTagMusic) {
        // The music flag decides for both sounds. If only the effects were muted, this click mutes
        // the music as well and leaves both off. The owner's callback runs afterwards and sees the
        // new state.
        const bool mute = !YRUtils::getIsBGMusicMute();
        YRUtils::setIsBGMusicMute(mute);
        YRUtils::setIsEffectMute(mute);
        musicButtonStatus();
    }
    if (onButtonClick_) onButtonClick_(button, event);
}

bool QVToolbar::isVisibleWithAncestors(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

bool QVToolbar::onKeyReleased(eng::KeyCode key) {
    // A hidden toolbar refuses the key, which leaves it to the next listener.
    if (!isVisibleWithAncestors(this)) return false;
    eng::RefPtr<QVToolbar> keep(this);  // a handler may remove the toolbar
    if (key == eng::KeyCode::Back) return onBackKeyReleased();
    if (key == eng::KeyCode::Menu) return onMenuKeyReleased();
    return false;
}

// The first button that exists is taken, in the order back, home, close, even if it turns out to
// be disabled or hidden; the search does not go on to the next one. False means the key was not
// taken and may travel further.
bool QVToolbar::onBackKeyReleased() {
    YRButton* button = getButtonByTag(kTagBack);
    if (!button) button = getButtonByTag(kTagHome);
    if (!button) button = getButtonByTag(kTagClose);
    if (!s_backKeyEnabled || (!button && !onBackKey_)) return false;
    if (!acceptPress(&s_keyBackClickedTime)) return true;  // this press was someone's already
    if (button && button->isEnabled() && (invisibleBackKey_ || isVisibleWithAncestors(button))) {
        eng::RefPtr<YRButton> keepButton(button);
        // There is no touch behind a key press, so click handlers get a null event here. The
        // reference above keeps the button alive if its handler removes it.
        onMenuButtonClick(button, nullptr);
    }
    // Runs in addition to the button's click, not instead of it.
    if (onBackKey_) {
        BackKeyCallback callback = onBackKey_;  // the callback may replace itself
        callback();
    }
    return true;
}

bool QVToolbar::onMenuKeyReleased() {
    // A repeat within the window is still taken, so it cannot reach another toolbar, but it
    // requests nothing.
    if (acceptPress(&s_keyMenuClickedTime)) YRUtils::requestExit();
    return true;
}
