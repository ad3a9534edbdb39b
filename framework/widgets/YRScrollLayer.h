#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/math/AffineTransform.h"
#include "framework/nodes/YRLayer.h"
#include "framework/widgets/YRScrollItem.h"

namespace eng {
class FiniteTimeAction;
}
class YRTrackBar;

// A framework layer holding a row (horizontal) or column (vertical) of items
// that the finger drags along one axis, flings, bounces at the ends and,
// in page mode, snaps one window at a time. The layer itself is what moves:
// scrolling is the layer's own drag, bent near the ends, and a release that
// animates it to where it should rest.
//
// Page numbers are fractions; callbacks and the track bar get them truncated.
// Rectangles (scroll and touch) are in the parent's space, so they stay put
// while the layer moves.
class YRScrollLayer : public YRLayer {
public:
    using ItemClickCallback = std::function<void(eng::Node* item, YRTouchEvent* event)>;
    using PageChangeCallback = std::function<void(eng::Node* layer, int newPage, int oldPage)>;
    using LayerCallback = std::function<void(eng::Node* layer)>;

    static constexpr int kScrollActionTag = 3101;
    static constexpr int kLayoutBackgroundTag = 32020;
    static constexpr int kBackgroundZOrder = -1000;

    // ---- building the list ----
    bool initWithItems(const YRScrollItem::List& items, const eng::Rect& scrollRect, const eng::Rect* touchRect,
                       bool lazyLoad, uint8_t effectOpacity, const eng::Color3B& effectColor, bool clickAble,
                       bool limitItemTouchRect, bool clip, float spacing, float startOffset);
    // From the layer's own children (layout files).
    bool initWithSubNodes(bool clip);

    // ---- set-up ----
    void setScrollRect(const eng::Rect& rect);
    void resetScrollRectWithBoundingBox();
    void setScrollFirstLastSpace(float first, float last);
    void setLimitScroll(bool on, float before, float after);
    void setScrollContentLength(float length);  // along the layer's own axis; recounts the pages
    void setBackground(eng::Node* node, float x, float y);
    // Given to the items set up from now on (init, insert); both are copied.
    void setSpriteItemSelectedSuffix(const char* suffix, const char* extra);
    void setIsPageScrollAni(bool on);  // off: no drags, and out-of-range pages wrap
    void setFirstPageLoaded(bool loaded) { firstPageLoaded_ = loaded; }
    void lockLayerJsonBackground();  // keeps the layout background still on screen
    void setPageMode(bool on) { pageMode_ = on; }
    bool isPageMode() const { return pageMode_; }
    void setSelectOnClick(bool on) { selectOnClick_ = on; }
    bool isSelectOnClick() const { return selectOnClick_; }
    void setOnItemClick(const ItemClickCallback& callback) { onItemClick_ = callback; }
    void setOnPageChange(const PageChangeCallback& callback) { onPageChange_ = callback; }
    void setOnScrollStoped(const LayerCallback& callback) { onScrollStoped_ = callback; }
    void setPageChangedTrackbar(YRTrackBar* trackbar);

    // ---- paging ----
    void showPage(float page, bool loadFlag, bool animate);
    void showCurrPage(bool animate) { showPage(currentPage_, true, animate); }
    void showNextPage() { showPage(currentPage_ + 1, true, true); }
    void showPrevPage() { showPage(currentPage_ - 1, true, true); }
    void loadFirstPageOnce(bool loadFlag, bool animate);
    void showPageAndHideOther(float page);
    void showLast(bool loadFlag, bool animate);

    // ---- queries ----
    float getCurrentPage();
    float getPageCount() const { return pageCount_; }
    float getPageFromPosition(float position);
    int getCurrentPageFirstItem();
    float getMinPosition() const;
    float getMaxPosition() const;
    const eng::Vec2& getFirstPagePosition() const { return firstPagePosition_; }
    eng::Vec2 getLastPagePosition() const;
    const eng::Rect& getScrollRect() const { return scrollRect_; }
    const eng::Rect& getTouchRect() const { return touchRect_; }
    const YRScrollItem::List& getItems() const { return items_; }
    YRScrollItem* getItem(int index) const;
    YRScrollItem* getItem(eng::Node* node) const;
    int getItemIndex(eng::Node* node) const { return node ? node->getTag() : -1; }
    int getItemCount() const { return static_cast<int>(items_.size()); }
    int getSelectedItem() const { return selectedItem_; }
    int getPreSelectedItem() const { return preSelectedItem_; }
    void setSelectedItem(int index);
    bool getIsPageScrollAni() const { return isPageScrollAni_; }
    YRTrackBar* getPageChangedTrackbar() const;
    bool isScrollPaused() const { return scrollPaused_; }
    float getContentLengthH() const { return contentLengthH_; }
    float getContentLengthV() const { return contentLengthV_; }
    float getItemSpacing() const { return itemSpacing_; }

    // ---- editing ----
    // Returns where the new item will stand once the others made room.
    eng::Vec2 insertItem(int index, YRScrollItem* item, float moveDuration, const LayerCallback& callback,
                         float delay);
    eng::Vec2 addItem(YRScrollItem* item, float moveDuration, const LayerCallback& callback, float delay) {
        return insertItem(getItemCount(), item, moveDuration, callback, delay);
    }
    void removeItem(int index, float moveDuration, bool removeNode, const LayerCallback& callback);
    void removeItem(YRScrollItem* item, float moveDuration, bool removeNode, const LayerCallback& callback);
    void removeItem(eng::Node* node, float moveDuration, bool removeNode, const LayerCallback& callback);
    void refreshScrollContent();

    // ---- control ----
    void pauseScroll();
    void resumeScroll();  // 0.1 s later, unless paused again before then
    // Where the layer should rest after a release of `distance` over `durationMs`.
    void updateScrollPosition(float distance, int64_t durationMs);

    // ---- hooks ----
    bool doEventTouchAble(eng::Node* node, YRTouchEvent* event) override;
    bool doEventWillMoveTo(eng::Node* node, YRTouchEvent* event) override;
    void doEventMoveEnded(eng::Node* node, YRTouchEvent* event) override;
    // The items of a page: first (-1 when none), last, and the start of the
    // first item relative to the first page position.
    virtual void getPageItems(float page, int* first, int* last, float* position);
    virtual void doEventScrollStoped(eng::Node* node);
    virtual bool isHScrollbox() const = 0;
    virtual float getItemScrollPosition(int index) = 0;
    bool containsTouchLocation(eng::Touch* touch) override;

    void onEnter() override;

protected:
    YRScrollLayer();
    ~YRScrollLayer() override;

    void lazyLoadPage(float page, bool flag);
    // The page walk shared by both axes; `start` is the first item's scaled
    // start along the axis (the page's own start when no item qualifies).
    void walkPage(float page, int* first, int* last, float* start);
    // Sum of (size + spacing) over items 0..index, scaled.
    float scrolledLength(int index) const;
    // From a slot's leading edge (left, or top) to where the node stands.
    float slotOffset(eng::Node* node, float slotLength) const;
    float axisCoordinate() const;          // the layer's position on its axis
    void setAxisCoordinate(float value);   // at once
    eng::Vec2 axisPoint(float value) const;  // the layer's position with the axis replaced
    float axisScale() const;
    float axisLength(const YRScrollItem* item) const;
    float windowLength() const;
    float countPages(float length) const;
    void configureItem(YRBase* base, float slotStart, float slotLength);
    void onItemClicked(eng::Node* item, YRTouchEvent* event);
    void runScrollAction(eng::FiniteTimeAction* move);
    void updateTrackbarCount();
    void keepLayoutBackgroundStill();

    bool lazyLoad_ = false;
    YRScrollItem::List items_;
    bool builtFromSubNodes_ = false;
    float contentLengthH_ = 0.0f;
    float contentLengthV_ = 0.0f;
    float pageCount_ = 0.0f;
    float currentPage_ = 0.0f;
    float previousPage_ = 0.0f;
    eng::Rect scrollRect_;
    eng::Rect touchRect_;
    int selectedItem_ = -1;
    int preSelectedItem_ = -2;
    float itemSpacing_ = 0.0f;
    eng::WeakRef<YRTrackBar> pageChangedTrackbar_;
    eng::WeakRef<eng::Node> background_;
    ItemClickCallback onItemClick_;
    PageChangeCallback onPageChange_;
    LayerCallback onScrollStoped_;
    bool isPageScrollAni_ = true;
    bool firstPageLoaded_ = false;
    std::optional<std::string> selectedSuffix_;
    std::string selectedSuffixExtra_;
    bool scrollPaused_ = false;
    bool limitScroll_ = false;
    eng::Vec2 firstPagePosition_;
    eng::Vec2 lastTouchPoint_;
    float firstSpace_ = 0.0f;
    float lastSpace_ = 0.0f;
    bool pageMode_ = false;
    bool selectOnClick_ = false;

    // How items were set up, so inserted items get the same.
    float startOffset_ = 0.0f;
    bool itemsClickAble_ = false;
    bool itemsEffectNone_ = true;
    uint8_t itemsEffectOpacity_ = 255;
    eng::Color3B itemsEffectColor_ = eng::Color3B::White;
    bool limitItemTouchRect_ = false;

    bool backgroundLocked_ = false;
    std::optional<eng::AffineTransform> lockedTransform_;

    static int s_scheduleNo;
};
