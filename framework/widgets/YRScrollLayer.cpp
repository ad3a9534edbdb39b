// Scrolling along one axis: the items laid out, set-up, pages and lazy
// loading, the limits. Editing the list and the scrolling motion are in
// YRScrollLayerEditing.cpp and YRScrollLayerMotion.cpp.
#include "framework/widgets/YRScrollLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "framework/widgets/YRScrollLayerTuning.h"
#include "framework/widgets/YRTrackBar.h"

int YRScrollLayer::s_scheduleNo = 0;

using namespace scroll_layer;

YRScrollLayer::YRScrollLayer() {
    setMoveAble(true);
    setClickAble(false);
    setRelativeMove(false);
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
}

YRScrollLayer::~YRScrollLayer() = default;

// ---- axis helpers ----

float YRScrollLayer::axisCoordinate() const { return isHScrollbox() ? getPositionX() : getPositionY(); }

eng::Vec2 YRScrollLayer::axisPoint(float value) const {
    return isHScrollbox() ? eng::Vec2(value, getPositionY()) : eng::Vec2(getPositionX(), value);
}

void YRScrollLayer::setAxisCoordinate(float value) { setPosition(axisPoint(value)); }

float YRScrollLayer::axisScale() const { return isHScrollbox() ? getScaleX() : getScaleY(); }

float YRScrollLayer::axisLength(const YRScrollItem* item) const {
    return isHScrollbox() ? item->getWidth() : item->getHeight();
}

float YRScrollLayer::windowLength() const { return isHScrollbox() ? scrollRect_.size.width : scrollRect_.size.height; }

// Pages in a scaled length, the last partly filled one included. With a window of 400, a length of
// 1000 gives 2.5 and so 3 pages, while 1210 gives 3.025, whose remainder is too small to open a
// fourth. Without items or a window the count is 0, which the paging methods take as nothing to
// page through.
float YRScrollLayer::countPages(float length) const {
    const float window = windowLength();
    if (items_.empty() || window <= 0.0f) return 0.0f;
    const float ratio = length / window;
    float pages = std::floor(ratio);
    if (ratio - pages > kPageRemainder) pages += 1.0f;
    // A list shorter than a twentieth of a window still has its one page.
    return std::max(pages, 1.0f);
}

// May change the node: with spacing on, its anchor moves to the slot's leading edge, so the offset
// is 0. Without spacing the anchor stays and the offset makes up for it: a slot of 100 with a
// vertical anchor of 0.25 puts the node 75 below the slot's top.
float YRScrollLayer::slotOffset(eng::Node* node, float slotLength) const {
    const bool ignoresAnchor = node->isIgnoreAnchorPointForPosition();
    const eng::Vec2 anchor = node->getAnchorPoint();
    if (isHScrollbox()) {
        if (ignoresAnchor) return 0.0f;  // placed by its left edge whatever its anchor says
        if (itemSpacing_ > 0.0f) {
            node->setAnchorPoint(eng::Vec2(0.0f, anchor.y));
            return 0.0f;
        }
        return slotLength * anchor.x;
    }
    if (ignoresAnchor) return slotLength;  // placed by its bottom edge
    if (itemSpacing_ > 0.0f) {
        node->setAnchorPoint(eng::Vec2(anchor.x, 1.0f));
        return 0.0f;
    }
    return slotLength * (1.0f - anchor.y);
}

float YRScrollLayer::scrolledLength(int index) const {
    float sum = 0.0f;
    // An index past the end sums the whole list, and a negative one gives 0. Two items of 100 with
    // spacing 10 at scale 0.5 give 110 for index 1.
    const int last = std::min(index, getItemCount() - 1);
    for (int i = 0; i <= last; ++i) sum += axisLength(items_[i].get()) + itemSpacing_;
    return sum * axisScale();
}

// ---- building the list ----

void YRScrollLayer::configureItem(YRBase* base, float slotStart, float slotLength) {
    base->saveCurrentProperties();
    // An item that swallowed its touches would keep the layer from seeing a drag that begins on
    // it.
    base->setTouchSwallowsTouches(false);
    if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);
    if (selectedSuffix_) base->setSelectedSpriteSuffix(selectedSuffix_->c_str(), selectedSuffixExtra_.c_str(), false);
    if (builtFromSubNodes_) {
        // Layout items keep their own looks and clicks; selecting needs the click.
        if (!selectOnClick_) return;
    } else {
        base->setClickAble(itemsClickAble_);
        if (itemsEffectNone_) {
            base->noClickMoveEffect();
        } else {
            base->setEffectOpacity(itemsEffectOpacity_);
            base->setEffectColor(itemsEffectColor_);
        }
        if (limitItemTouchRect_ && base->getYRInstanceType() == kTypeLayer) {
            // Along the axis its own slot, across it the layer's touch rectangle.
            const eng::Rect across = getParentToNodeTransform().applyToRect(touchRect_);
            const eng::Rect inLayer = isHScrollbox()
                                          ? eng::Rect(slotStart, across.getMinY(), slotLength, across.size.height)
                                          : eng::Rect(across.getMinX(), slotStart, across.size.width, slotLength);
            // touchRect_ is in the parent's space and the slot in the layer's, so both are brought
            // into the layer's space first, and the result is then turned into the item's own.
            base->setCustomizeTouchRect(base->nodeInstance()->getParentToNodeTransform().applyToRect(inLayer), true);
        }
        if (!itemsClickAble_) return;
    }
    // Weak: an item taken out of the layer must not call into a dead one.
    eng::WeakRef<YRScrollLayer> self(this);
    base->setOnClick([self](eng::Node* node, YRTouchEvent* event) {
        if (YRScrollLayer* layer = self.get()) layer->onItemClicked(node, event);
    });
}

// Replaces the whole list: keeps the usable items, drops the old children, lays the slots end to
// end from the leading edge and counts the pages. Select-on-click and the selected suffix are read
// while items are set up, so they must be set before this call.
bool YRScrollLayer::initWithItems(const YRScrollItem::List& items, const eng::Rect& scrollRect,
                                  const eng::Rect* touchRect, bool lazyLoad, uint8_t effectOpacity,
                                  const eng::Color3B& effectColor, bool clickAble, bool limitItemTouchRect,
                                  bool clip, float spacing, float startOffset) {
    builtFromSubNodes_ = false;
    scrollRect_ = scrollRect;
    touchRect_ = touchRect ? *touchRect : scrollRect;
    lazyLoad_ = lazyLoad;
    selectedItem_ = -1;
    preSelectedItem_ = -2;
    setCustomizeTouchRect(touchRect_, true);
    // Negative spacing becomes 0, so spacing never pulls slots into each other.
    itemSpacing_ = std::max(0.0f, spacing);
    startOffset_ = startOffset;
    // Full opacity with white means no click effect at all, and configureItem then switches the
    // effect off instead of setting values.
    itemsEffectNone_ = effectOpacity == 255 && effectColor == eng::Color3B::White;
    itemsEffectOpacity_ = effectOpacity;
    itemsEffectColor_ = effectColor;
    // Selecting depends on the click handler, so it makes the items clickable even when the caller
    // passed false.
    itemsClickAble_ = clickAble || selectOnClick_;
    limitItemTouchRect_ = limitItemTouchRect;

    items_.clear();
    for (const eng::RefPtr<YRScrollItem>& item : items) {
        if (item && item->getContent()) {
            items_.push_back(item);
        } else {
            eng::logWarn(kTag, "initWithItems: an empty item left out");
        }
    }
    // Nodes that were already children of this layer survive the removal, because their items hold
    // them.
    removeAllChildrenWithCleanup(true);
    // The background was a child too and has just been removed, so setBackground has to come after
    // this call.
    background_.clear();
    contentLengthH_ = contentLengthV_ = 0.0f;
    pageCount_ = currentPage_ = previousPage_ = 0.0f;
    firstPageLoaded_ = false;
    // An empty list is not a failure: the page count stays 0, and showPage then rests at page 0.
    if (items_.empty()) return true;
    if (clip) setClipArea(scrollRect_, true);

    const bool horizontal = isHScrollbox();
    // The cursor is the leading edge of the next slot. Horizontally, a left edge of 20, a start
    // offset of 10 and items of 100 with spacing 5 give slots at 30 and 135. Vertically it starts
    // at the top and goes down.
    float cursor = horizontal ? scrollRect_.getMinX() + startOffset : scrollRect_.getMaxY() - startOffset;
    if (horizontal) {
        contentLengthV_ = scrollRect_.size.height;
    } else {
        contentLengthH_ = scrollRect_.size.width;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        YRScrollItem* item = items_[i].get();
        eng::Node* node = item->getNode();
        // The tag is the item's index, and getItemIndex reads it back, so tags must follow the
        // list order.
        node->setTag(static_cast<int>(i));
        const float length = axisLength(item);
        const float offset = slotOffset(node, length);
        float slotStart = 0.0f;
        if (horizontal) {
            node->setPositionX(cursor + offset);
            slotStart = cursor;
            cursor += length + itemSpacing_;
            // Spacing is counted after the last item as well: three items of 100 with spacing 10
            // make 330.
            contentLengthH_ += length + itemSpacing_;
        } else {
            node->setPositionY(cursor - offset);
            slotStart = cursor - length;
            cursor -= length + itemSpacing_;
            contentLengthV_ += length + itemSpacing_;
        }
        configureItem(item->getContent(), slotStart, length);
        // No cleanup, so the node's running actions are not torn down by the move; the item's
        // reference keeps it alive between the two parents.
        if (node->getParent()) node->removeFromParentAndCleanup(false);
        addChild(node);
    }
    // Slots are in the layer's units and the window is in the parent's. Scaling here lets
    // countPages and the limits compare the two directly.
    contentLengthH_ *= getScaleX();
    contentLengthV_ *= getScaleY();
    pageCount_ = countPages(horizontal ? contentLengthH_ : contentLengthV_);
    updateTrackbarCount();
    return true;
}

// Turns children already placed by a layout into items without moving them; slots are worked out
// from the gaps between neighbours. Children that are not framework nodes get no item, though one
// can still mark where the slot before it ends.
bool YRScrollLayer::initWithSubNodes(bool clip) {
    builtFromSubNodes_ = true;
    scrollRect_ = getBoundingBox();
    if (clip) setClipArea(scrollRect_, true);
    touchRect_ = scrollRect_;
    setCustomizeTouchRect(touchRect_, true);
    selectedItem_ = -1;
    preSelectedItem_ = -2;
    items_.clear();

    const bool horizontal = isHScrollbox();
    // Sorted as a copy, so the children keep their own order in the layer. The sort is stable:
    // children at the same coordinate stay in child order.
    std::vector<eng::Node*> sorted(getChildren().begin(), getChildren().end());
    if (horizontal) {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](eng::Node* a, eng::Node* b) { return a->getPositionX() < b->getPositionX(); });
    } else {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](eng::Node* a, eng::Node* b) { return a->getPositionY() > b->getPositionY(); });
    }

    // Each slot runs from halfway to the previous item to halfway to the next child.
    const eng::Node* previous = nullptr;
    float farthest = 0.0f;
    float lowest = 99999.0f;
    for (size_t k = 0; k < sorted.size(); ++k) {
        eng::Node* child = sorted[k];
        YRBase* base = convertToYRBase(child);
        if (!base) continue;
        const eng::Rect box = child->getBoundingBox();
        const eng::Node* next = k + 1 < sorted.size() ? sorted[k + 1] : nullptr;
        float width = getContentSize().width;
        float height = getContentSize().height;
        float slotStart = 0.0f;
        if (horizontal) {
            // The first slot starts at the layer's edge and the last ends at its own box. Boxes at
            // 10 to 90 and 110 to 190 give slots 0 to 100 and 100 to 190.
            const float start = previous ? (previous->getBoundingBox().getMaxX() + box.getMinX()) * 0.5f : 0.0f;
            const float end = next ? (box.getMaxX() + next->getBoundingBox().getMinX()) * 0.5f : box.getMaxX();
            width = end - start;
            slotStart = start;
            farthest = std::max(farthest, box.getMaxX());
        } else {
            // The same from the top down: in a layer 300 high, boxes at 210 to 290 and 110 to 190
            // give slots 300 to 200 and 200 to 110.
            const float start =
                previous ? (previous->getBoundingBox().getMinY() + box.getMaxY()) * 0.5f : getContentSize().height;
            const float end = next ? (box.getMinY() + next->getBoundingBox().getMaxY()) * 0.5f : box.getMinY();
            height = start - end;
            slotStart = end;
            lowest = std::min(lowest, box.getMinY());
        }
        child->setTag(static_cast<int>(items_.size()));
        items_.emplace_back(YRScrollItem::create(child, width, height));
        configureItem(base, slotStart, horizontal ? width : height);
        previous = child;
    }

    if (items_.empty()) {
        contentLengthH_ = contentLengthV_ = 0.0f;
    } else if (horizontal) {
        contentLengthH_ = farthest * getScaleX();
        contentLengthV_ = scrollRect_.size.height;
    } else {
        contentLengthH_ = scrollRect_.size.width;
        // Children below the layer's bottom edge have negative coordinates, which lengthen the
        // content: a window of 300 with the lowest edge at -200 and scale 1 gives 500.
        contentLengthV_ = scrollRect_.size.height + (-lowest) * getScaleY();
    }
    // Where the layout put the layer becomes the place of page 0; both limits and the page numbers
    // are measured from here.
    firstPagePosition_ = getPosition();
    pageCount_ = countPages(horizontal ? contentLengthH_ : contentLengthV_);
    currentPage_ = previousPage_ = 0.0f;
    firstPageLoaded_ = false;
    updateTrackbarCount();
    return true;
}

// ---- set-up ----

void YRScrollLayer::setScrollRect(const eng::Rect& rect) {
    scrollRect_ = touchRect_ = rect;
    // Setting the clip area also passes true for clipping, so the earlier state is read first and
    // put back afterwards.
    const bool clipping = isClipAreaEnabled();
    setClipArea(rect, true);
    setClipEnabled(clipping);
    setCustomizeTouchRect(touchRect_, true);
    // Pages are windows: a new window size makes a new count.
    pageCount_ = countPages(isHScrollbox() ? contentLengthH_ : contentLengthV_);
    updateTrackbarCount();
    // Counts as a release over no distance, so the layer settles again under the new window.
    updateScrollPosition(0.0f, 0);
}

void YRScrollLayer::resetScrollRectWithBoundingBox() {
    // Must come before setScrollRect, which makes the layer settle, and the limits are measured
    // from this position.
    firstPagePosition_ = getPosition();
    setScrollRect(getBoundingBox());
}

// Widens the limits at the list's start and end. A horizontal layer with its first page at 0,
// content of 1000 and a window of 400 goes from -600 to 0; spaces of 20 and 30 make that -630 to
// 20.
void YRScrollLayer::setScrollFirstLastSpace(float first, float last) {
    firstSpace_ = first;
    lastSpace_ = last;
}

// Takes a snapshot of the limits, so content, window and end spaces should be set first. `before`
// widens the low-coordinate side, which is the list's end when horizontal and its start when
// vertical. With limits -600 to 0 and 50 on both sides, the rectangle starts at -650 and is 700
// long.
void YRScrollLayer::setLimitScroll(bool on, float before, float after) {
    limitScroll_ = on;
    if (!on) {
        setMoveAbleRect(eng::Rect());
        return;
    }
    const float lo = getMinPosition();
    const float span = getMaxPosition() - lo + before + after;
    if (isHScrollbox()) {
        // The wide range across the axis is there so that this rectangle limits movement along the
        // scroll axis only.
        setMoveAbleRect(eng::Rect(lo - before, -10000.0f, span, 20000.0f));
    } else {
        setMoveAbleRect(eng::Rect(-10000.0f, lo - before, 20000.0f, span));
    }
}

// The length is compared with the window as it is, so it must already be scaled. With no items the
// page count stays 0 whatever the length.
void YRScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox()) {
        contentLengthH_ = length;
    } else {
        contentLengthV_ = length;
    }
    pageCount_ = countPages(length);
    updateTrackbarCount();
}

// The background is a child of the layer and scrolls with it, but is not an item. Set it after
// initWithSubNodes, which would otherwise make an item of a framework node. An old background that
// has since moved to another parent is left there.
void YRScrollLayer::setBackground(eng::Node* node, float x, float y) {
    if (eng::Node* old = background_.get()) {
        if (old->getParent() == this) removeChild(old, true);
    }
    background_ = node;
    if (!node) return;
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    node->setPosition(x, y);
    addChild(node, kBackgroundZOrder);
}

// A null suffix means none, and configureItem then leaves the item's suffix alone; an empty string
// still counts as a suffix and is passed on.
void YRScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const char* extra) {
    if (suffix) {
        selectedSuffix_ = suffix;
    } else {
        selectedSuffix_.reset();
    }
    selectedSuffixExtra_ = extra ? extra : "";
}

void YRScrollLayer::setIsPageScrollAni(bool on) {
    isPageScrollAni_ = on;
    setMoveAble(on);
}

void YRScrollLayer::lockLayerJsonBackground() {
    // Calling this again while locked does nothing, so the callback is scheduled once.
    if (!hasProtectedNode() || backgroundLocked_) return;
    backgroundLocked_ = true;
    lockedTransform_.reset();
    schedule([this](float) { keepLayoutBackgroundStill(); }, kLockBackgroundKey);
}

void YRScrollLayer::keepLayoutBackgroundStill() {
    const eng::AffineTransform now = getNodeToParentTransform();
    // Runs on every tick, so it stops here unless the layer has moved or changed scale. The
    // cleared transform makes the first tick always place the background.
    if (lockedTransform_ && *lockedTransform_ == now) return;
    lockedTransform_ = now;
    // The window's centre stays fixed in the parent, so in the layer it shifts against the scroll:
    // at scale 1, moving the layer 200 to the left moves this point 200 to the right.
    const eng::Vec2 centre = getParentToNodeTransform().apply(scrollRect_.center());
    eng::Node* layout = getProtectedNode();
    for (eng::Node* child : layout->getChildren())
        if (child->getTag() == kLayoutBackgroundTag) child->setPosition(centre);
}

// The bar is held weakly, so its owner must keep it alive; null detaches it. It is hidden while
// there is a single page or none.
void YRScrollLayer::setPageChangedTrackbar(YRTrackBar* trackbar) {
    pageChangedTrackbar_ = trackbar;
    if (!trackbar) return;
    trackbar->setCount(static_cast<int>(pageCount_));
    trackbar->setSelectIndex(static_cast<int>(getCurrentPage()));
    trackbar->setVisible(pageCount_ > 1.0f);
}

YRTrackBar* YRScrollLayer::getPageChangedTrackbar() const { return pageChangedTrackbar_.get(); }

void YRScrollLayer::updateTrackbarCount() {
    YRTrackBar* trackbar = pageChangedTrackbar_.get();
    if (!trackbar) return;
    const int count = static_cast<int>(pageCount_);
    // A count of 0 is not passed on; the bar keeps its old count and is hidden below.
    if (count > 0 && trackbar->getCount() != count) trackbar->setCount(count);
    trackbar->setSelectIndex(static_cast<int>(getCurrentPage()));
    trackbar->setVisible(pageCount_ > 1.0f);
}

// ---- pages ----

void YRScrollLayer::walkPage(float page, int* first, int* last, float* start) {
    const float window = windowLength();
    const float scale = axisScale();
    const float pageStart = window * page;
    // One unit of slack lets rounded sizes close a page: three items of 133.3 end at 399.9 and
    // still fill a window of 400.
    const float boundary = window * (page + 1.0f) - 1.0f;
    int firstFound = -1;
    int lastFound = -1;
    float firstStart = pageStart;
    float runningEnd = 0.0f;
    float sizes = 0.0f;
    for (int i = 0; i < getItemCount() && lastFound < 0; ++i) {
        const float length = axisLength(items_[i].get());
        const float size = length * scale;
        const float before = runningEnd;
        runningEnd += (length + itemSpacing_) * scale;
        sizes += size;
        if (firstFound < 0 && sizes - pageStart > size * 0.5f) {
            firstFound = i;
            firstStart = before;
        }
        if (firstFound >= 0 && runningEnd >= boundary) lastFound = i;
    }
    // The list ended before the page was full, so the last item closes it. The first index can
    // still be -1 here, and callers have to allow for that.
    if (lastFound < 0 && !items_.empty()) lastFound = getItemCount() - 1;
    if (first) *first = firstFound;
    if (last) *last = lastFound;
    if (start) *start = firstStart;
}

void YRScrollLayer::getPageItems(float page, int* first, int* last, float* position) {
    float start = 0.0f;
    walkPage(page, first, last, &start);
    if (position) *position = start - firstPagePosition_.x;
}

// The reverse of scrolling to a page: with a window of 400 and the first page at 0, a horizontal
// layer at -600 is on page 1.5. Past the end the result is held at the last page, but dragging
// before the start gives a negative fraction.
float YRScrollLayer::getPageFromPosition(float position) {
    const float window = windowLength();
    if (window <= 0.0f || pageCount_ <= 0.0f) return 0.0f;
    const float page = isHScrollbox() ? (firstPagePosition_.x - position) / window
                                      : (position - firstPagePosition_.y) / window;
    return page >= pageCount_ ? pageCount_ - 1.0f : page;
}

// In page mode this is the page last shown, so it does not change while a finger drags the layer.
float YRScrollLayer::getCurrentPage() { return pageMode_ ? currentPage_ : getPageFromPosition(axisCoordinate()); }

int YRScrollLayer::getCurrentPageFirstItem() {
    int first = -1;
    getPageItems(getCurrentPage(), &first, nullptr, nullptr);
    return first;
}

// With three pages, asking for page 3 gives page 2 while page animation is on and wraps to page 0
// while it is off; -1 gives 0 or 2. Items are loaded before the layer moves, and the track bar and
// callback hear of a change after the move has been started or made.
void YRScrollLayer::showPage(float page, bool loadFlag, bool animate) {
    if (pageCount_ <= 0.0f) {
        page = 0.0f;  // an empty list rests at its first page
    } else if (page < 0.0f) {
        page = isPageScrollAni_ ? 0.0f : pageCount_ - 1.0f;
    } else if (page >= pageCount_) {
        page = isPageScrollAni_ ? pageCount_ - 1.0f : 0.0f;
    }
    currentPage_ = page;
    float position = 0.0f;
    getPageItems(page, nullptr, nullptr, &position);
    if (lazyLoad_) lazyLoadPage(page, loadFlag);

    // Going forward moves a horizontal layer towards lower x: with the first page at 20 and an
    // item start of 400, position is 380 and the target -380.
    const float target = isHScrollbox() ? -position : position;
    if (isPageScrollAni_ && animate) {
        runScrollAction(eng::EaseAction::create(eng::MoveTo::create(kPageSeconds, axisPoint(target)),
                                                eng::EasingType::SineOut));
    } else {
        // A scroll still running would overwrite the position set next, so it is stopped first.
        stopActionByTag(kScrollActionTag);
        setAxisCoordinate(target);
        doEventScrollStoped(this);
    }

    if (currentPage_ != previousPage_) {
        if (YRTrackBar* trackbar = pageChangedTrackbar_.get())
            trackbar->setSelectIndex(static_cast<int>(currentPage_));
        if (onPageChange_) onPageChange_(this, static_cast<int>(currentPage_), static_cast<int>(previousPage_));
    }
    // Updated after the callback, which needs the old page.
    previousPage_ = currentPage_;
    firstPageLoaded_ = true;
}

// Any showPage counts as the first load. Both init methods clear the flag, so a rebuilt list loads
// its first page again.
void YRScrollLayer::loadFirstPageOnce(bool loadFlag, bool animate) {
    if (!firstPageLoaded_) showPage(currentPage_, loadFlag, animate);
}

void YRScrollLayer::showPageAndHideOther(float page) {
    // Comes before the hiding, because lazy loading makes the neighbouring pages visible.
    showPage(page, lazyLoad_, false);
    int first = -1;
    int last = -1;
    // Uses currentPage_, not the argument, because showPage may have clamped or wrapped it.
    getPageItems(currentPage_, &first, &last, nullptr);
    for (int i = 0; i < getItemCount(); ++i)
        if (i < first || i > last) items_[i]->getNode()->setVisible(false);
}

void YRScrollLayer::showLast(bool loadFlag, bool animate) {
    if (pageMode_) {
        showPage(pageCount_ - 1.0f, loadFlag, animate);
        return;
    }
    // Without page mode the layer jumps to its end limit, the lowest x or the highest y, and both
    // arguments go unused.
    setAxisCoordinate(isHScrollbox() ? getMinPosition() : getMaxPosition());
    updateScrollPosition(0.0f, 0);
}

// Loads and shows the page with its neighbours on both sides, so a drag uncovers items that are
// ready; the rest are hidden. With three pages of four items, page 0 covers items 0 to 7 and page
// 1 covers 0 to 11.
void YRScrollLayer::lazyLoadPage(float page, bool flag) {
    if (items_.empty()) return;
    int from = -1;
    int to = -1;
    getPageItems(page > 0.0f ? page - 1.0f : page, &from, nullptr, nullptr);
    getPageItems(page < pageCount_ - 1.0f ? page + 1.0f : page, nullptr, &to, nullptr);
    if (from < 0) from = 0;
    if (to < 0) to = getItemCount() - 1;
    for (int i = 0; i < getItemCount(); ++i) {
        eng::Node* node = items_[i]->getNode();
        if (i >= from && i <= to) {
            items_[i]->getContent()->loadSpriteTexture(flag);
            node->setVisible(true);
        } else {
            node->setVisible(false);
        }
    }
}

// ---- limits ----

float YRScrollLayer::getMinPosition() const {
    if (isHScrollbox()) {
        const float fx = firstPagePosition_.x;
        return std::min(fx, fx - (contentLengthH_ - scrollRect_.size.width)) - lastSpace_;
    }
    return firstPagePosition_.y - firstSpace_;
}

float YRScrollLayer::getMaxPosition() const {
    if (isHScrollbox()) return firstPagePosition_.x + firstSpace_;
    const float fy = firstPagePosition_.y;
    // The vertical end of the list: the layer moves up to show lower items, so content of 1000 in
    // a window of 400 gives 600 above the first page position.
    return std::max(fy, fy + (contentLengthV_ - scrollRect_.size.height)) + lastSpace_;
}

// Taken from the limits and not from the page walk, so it includes the space set after the last
// item.
eng::Vec2 YRScrollLayer::getLastPagePosition() const {
    return isHScrollbox() ? eng::Vec2(getMinPosition(), getPositionY()) : eng::Vec2(getPositionX(), getMaxPosition());
}

