#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Create.h"
#include "framework/nodes/YRLayer.h"

namespace eng {
class KeyboardListener;
enum class KeyCode;
}  // namespace eng
class YRButton;

// A layer of image buttons whose clicks all go to one callback. It owns the
// music on/off button (tag 3102) and turns the device's back and menu keys
// into a click on its back button and a platform request.
class QVToolbar : public YRLayer {
public:
    using ButtonCallback = std::function<void(eng::Node*, YRTouchEvent*)>;
    using BackKeyCallback = std::function<void()>;

    static constexpr int kTagMenu = 3101;
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagBack = 3103;
    static constexpr int kTagClose = 3104;
    static constexpr int kTagHome = 3105;
    static constexpr int64_t kKeyRepeatMilliseconds = 800;  // presses closer than this count once
    static constexpr const char* kDefaultMusicOnFile = "button/music_def_on.png";
    static constexpr const char* kDefaultMusicOffFile = "button/music_def_off.png";

    static QVToolbar* create(const ButtonCallback& onButtonClick);
    // A toolbar without buttons that only receives the back key.
    static QVToolbar* createBackKey(const BackKeyCallback& onBackKey);

    // Clicks on the button go to onMenuButtonClick. suffix1/suffix2 name the
    // pressed image (see YRBase::setSelectedSpriteSuffix); null keeps the gray look.
    YRButton* addButton(const char* image, float x, float y, int tag, float scale = 1.0f,
                        const char* suffix1 = nullptr, const char* suffix2 = "", int zOrder = 0,
                        int touchPriority = 0);
    YRButton* getButtonByTag(int tag) const;

    void setMusicButtonFile(const std::string& onImage, const std::string& offImage);
    // Shows the music button's image for the current mute flag.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }

    void setOnButtonClick(const ButtonCallback& callback) { onButtonClick_ = callback; }
    void setOnBackKey(const BackKeyCallback& callback) { onBackKey_ = callback; }
    // The back key presses the back button even while it (or a parent) is hidden.
    void setInvisibleBackKey(bool on) { invisibleBackKey_ = on; }
    bool isInvisibleBackKey() const { return invisibleBackKey_; }
    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }
    static bool isBackKeyEnabled() { return s_backKeyEnabled; }

    // The music toggle, then onButtonClick.
    virtual void onMenuButtonClick(eng::Node* button, YRTouchEvent* event);
    using YRLayer::init;
    virtual bool init(const ButtonCallback& onButtonClick);

    void onEnter() override;

    // Shared by every toolbar, so two on screen cannot both act on one press.
    static bool s_backKeyEnabled;
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;

    // True when the node and all its ancestors are visible.
    static bool isVisibleWithAncestors(const eng::Node* node);

protected:
    QVToolbar() = default;
    friend struct eng::Creator;

    // True when this toolbar took the key, so no other one hears it.
    bool onKeyReleased(eng::KeyCode key);
    bool onBackKeyReleased();
    bool onMenuKeyReleased();

    std::string musicOnFile_;
    std::string musicOffFile_;
    ButtonCallback onButtonClick_;
    BackKeyCallback onBackKey_;
    bool invisibleBackKey_ = false;
};
