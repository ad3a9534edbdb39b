/*
 * Builds a window-sized layer that accepts touches to hear of their start and end, yet lets them
 * pass on to the nodes below.
 */
#include "Classes/common/TouchWatch.h"

#include "framework/nodes/YRLayer.h"

YRLayer* createTouchWatch(const eng::Size& window, std::function<void()> onDown, std::function<void()> onUp) {
    YRLayer* watch = YRLayer::create();
    if (!watch) return nullptr;
    watch->setContentSize(window);
    watch->setCustomizeTouchRect(eng::Rect(0, 0, window.width, window.height), false);
    watch->setTouchSwallowsTouches(false);
    watch->noClickMoveEffect();
    watch->setOnTouchAble([down = std::move(onDown)](eng::Node*, YRTouchEvent*) {
        if (down) down();
        // Accepted even without a callback, since a refused touch would bring no end event.
        return true;
    });
    watch->setOnWillMoveTo([](eng::Node*, YRTouchEvent*) { return false; });  // it never moves
    // A cancelled touch ends too, so this hears of it as well.
    watch->setOnTouchEnded([up = std::move(onUp)](eng::Node*, YRTouchEvent*) {
        if (up) up();
    });
    return watch;
}
