#pragma once
#include <vector>

#include "engine/math/Size.h"
#include "framework/widgets/QVToolbar.h"

// A toolbar with one main button that unfolds the other buttons in a row and a
// column next to it, towards the screen centre, and folds them back. Fixed
// buttons stay beside the main button while folded.
class QVPopupMenu : public QVToolbar {
public:
    static constexpr int kTagSlideAction = 9681;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kRemoveDelaySeconds = 0.5f;

    static QVPopupMenu* create(const ButtonCallback& onButtonClick);

    YRButton* setMainButton(const char* image, float x, float y, int tag = kTagMenu, float scale = 1.0f,
                            const char* suffix1 = nullptr, const char* suffix2 = "", int zOrder = 0,
                            int touchPriority = 0);
    YRButton* addHorizontalButton(const char* image, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                  const char* suffix2 = "", int touchPriority = 0);
    YRButton* addVerticalButton(const char* image, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                const char* suffix2 = "", int touchPriority = 0);
    YRButton* addFixedHorizontalButton(const char* image, int tag, float scale = 1.0f,
                                       const char* suffix1 = nullptr, const char* suffix2 = "",
                                       int touchPriority = 0);
    YRButton* addFixedVerticalButton(const char* image, int tag, float scale = 1.0f,
                                     const char* suffix1 = nullptr, const char* suffix2 = "",
                                     int touchPriority = 0);
    // Replace a list (or the main button) and fold at once.
    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    void setMainButtonTag(int tag);
    int getMainButtonTag() const { return mainButtonTag_; }

    // notify: the toolbar's click handling runs for the main button.
    void openMenu(bool notify);
    void closeMenu(bool notify, bool immediate);
    void toggleMenu(bool notify);
    bool isOpened() const { return opened_; }
    void removeItem(int tag);
    int getHorizontalButtonCount() const { return static_cast<int>(horizontalTags_.size()); }
    int getVerticalButtonCount() const { return static_cast<int>(verticalTags_.size()); }
    int getButtonSpace() const { return buttonSpace_; }
    void setButtonSpace(int space) { buttonSpace_ = space; }
    // A touch anywhere folds the menu (the touch still reaches what lies beneath).
    void setAutoCloseMenu(bool on) { autoCloseMenu_ = on; }
    bool isAutoCloseMenu() const { return autoCloseMenu_; }
    // Refolds at once, putting the main button's image back to the folded one.
    void refreshMainItem();

    void onMenuButtonClick(eng::Node* button, YRTouchEvent* event) override;
    using QVToolbar::init;
    bool init(const ButtonCallback& onButtonClick) override;
    void onEnter() override;

protected:
    QVPopupMenu() = default;
    friend struct eng::Creator;

    struct Steps {
        eng::Vec2 row;     // one slot along the row
        eng::Vec2 column;  // one slot along the column
    };
    Steps slotSteps() const;
    YRButton* mainButton() const { return getButtonByTag(mainButtonTag_); }
    YRButton* addListButton(std::vector<int>* list, std::vector<int>* fixed, const char* image, int tag,
                            float scale, const char* suffix1, const char* suffix2, int touchPriority);
    void unfoldList(const std::vector<int>& tags, const eng::Vec2& step);
    void foldList(const std::vector<int>& tags, const std::vector<int>& fixed, const eng::Vec2& step,
                  bool immediate);
    void markMainButton(bool opened);

    int mainButtonTag_ = kTagMenu;
    eng::Size mainButtonSize_;
    std::vector<int> horizontalTags_;
    std::vector<int> verticalTags_;
    std::vector<int> fixedHorizontalTags_;
    std::vector<int> fixedVerticalTags_;
    bool opened_ = false;
    int buttonSpace_ = 10;
    bool autoCloseMenu_ = false;
};
