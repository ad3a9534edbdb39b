// Scrolling along one axis: layout of the items, dragging with resistance past
// the ends, flings and bounces, pages, lazy loading, animated insert and remove.
#include "framework/widgets/YRScrollLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "framework/widgets/YRTrackBar.h"

int YRScrollLayer::s_scheduleNo = 0;

namespace {
constexpr const char* kTag = "YRScrollLayer";
constexpr const char* kResumeKey = "scrollResumeKey";
constexpr const char* kLockBackgroundKey = "scrollLockBackgroundKey";

// Release rules.
constexpr int64_t kFlingMinMs = 1;
constexpr int64_t kFlingMaxMs = 299;
constexpr float kFlingMinDistance = 30.0f;
constexpr float kFlingGain = 200.0f;      // target = c + (kFlingGain / ms, whole) * distance
constexpr float kPageSwipeDistance = 100.0f;
constexpr float kOvershoot = 50.0f;       // how far a fling may run past an end before it comes back
constexpr float kDragResistance = 50.0f;  // past an end a step follows 50 / (overrun + 50) of the finger
constexpr float kPageSeconds = 0.3f;
constexpr float kFlingSeconds = 0.3f;
constexpr float kOvershootSeconds = 0.1f;
constexpr float kBounceBackSeconds = 0.2f;
constexpr float kResumeDelaySeconds = 0.1f;
// A remainder longer than this fraction of a window makes one more page.
constexpr float kPageRemainder = 0.05f;

eng::Vec2 touchInSpaceOf(const eng::Node* space, const eng::Touch* touch) {
    return space ? space->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}
}  // namespace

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

float YRScrollLayer::countPages(float length) const {
    const float window = windowLength();
    if (items_.empty() || window <= 0.0f) return 0.0f;
    const float ratio = length / window;
    float pages = std::floor(ratio);
    if (ratio - pages > kPageRemainder) pages += 1.0f;
    // A list shorter than a twentieth of a window still has its one page.
    return std::max(pages, 1.0f);
}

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
    const int last = std::min(index, getItemCount() - 1);
    for (int i = 0; i <= last; ++i) sum += axisLength(items_[i].get()) + itemSpacing_;
    return sum * axisScale();
}

// ---- building the list ----

void YRScrollLayer::configureItem(YRBase* base, float slotStart, float slotLength) {
    base->saveCurrentProperties();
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
    itemSpacing_ = std::max(0.0f, spacing);
    startOffset_ = startOffset;
    itemsEffectNone_ = effectOpacity == 255 && effectColor == eng::Color3B::White;
    itemsEffectOpacity_ = effectOpacity;
    itemsEffectColor_ = effectColor;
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
    removeAllChildrenWithCleanup(true);
    background_.clear();
    contentLengthH_ = contentLengthV_ = 0.0f;
    pageCount_ = currentPage_ = previousPage_ = 0.0f;
    firstPageLoaded_ = false;
    if (items_.empty()) return true;
    if (clip) setClipArea(scrollRect_, true);

    const bool horizontal = isHScrollbox();
    float cursor = horizontal ? scrollRect_.getMinX() + startOffset : scrollRect_.getMaxY() - startOffset;
    if (horizontal) {
        contentLengthV_ = scrollRect_.size.height;
    } else {
        contentLengthH_ = scrollRect_.size.width;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        YRScrollItem* item = items_[i].get();
        eng::Node* node = item->getNode();
        node->setTag(static_cast<int>(i));
        const float length = axisLength(item);
        const float offset = slotOffset(node, length);
        float slotStart = 0.0f;
        if (horizontal) {
            node->setPositionX(cursor + offset);
            slotStart = cursor;
            cursor += length + itemSpacing_;
            contentLengthH_ += length + itemSpacing_;
        } else {
            node->setPositionY(cursor - offset);
            slotStart = cursor - length;
            cursor -= length + itemSpacing_;
            contentLengthV_ += length + itemSpacing_;
        }
        configureItem(item->getContent(), slotStart, length);
        if (node->getParent()) node->removeFromParentAndCleanup(false);
        addChild(node);
    }
    contentLengthH_ *= getScaleX();
    contentLengthV_ *= getScaleY();
    pageCount_ = countPages(horizontal ? contentLengthH_ : contentLengthV_);
    updateTrackbarCount();
    return true;
}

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
            const float start = previous ? (previous->getBoundingBox().getMaxX() + box.getMinX()) * 0.5f : 0.0f;
            const float end = next ? (box.getMaxX() + next->getBoundingBox().getMinX()) * 0.5f : box.getMaxX();
            width = end - start;
            slotStart = start;
            farthest = std::max(farthest, box.getMaxX());
        } else {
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
        contentLengthV_ = scrollRect_.size.height + (-lowest) * getScaleY();
    }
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
    const bool clipping = isClipAreaEnabled();
    setClipArea(rect, true);
    setClipEnabled(clipping);
    setCustomizeTouchRect(touchRect_, true);
    // Pages are windows: a new window size makes a new count.
    pageCount_ = countPages(isHScrollbox() ? contentLengthH_ : contentLengthV_);
    updateTrackbarCount();
    updateScrollPosition(0.0f, 0);
}

void YRScrollLayer::resetScrollRectWithBoundingBox() {
    firstPagePosition_ = getPosition();
    setScrollRect(getBoundingBox());
}

void YRScrollLayer::setScrollFirstLastSpace(float first, float last) {
    firstSpace_ = first;
    lastSpace_ = last;
}

void YRScrollLayer::setLimitScroll(bool on, float before, float after) {
    limitScroll_ = on;
    if (!on) {
        setMoveAbleRect(eng::Rect());
        return;
    }
    const float lo = getMinPosition();
    const float span = getMaxPosition() - lo + before + after;
    if (isHScrollbox()) {
        setMoveAbleRect(eng::Rect(lo - before, -10000.0f, span, 20000.0f));
    } else {
        setMoveAbleRect(eng::Rect(-10000.0f, lo - before, 20000.0f, span));
    }
}

void YRScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox()) {
        contentLengthH_ = length;
    } else {
        contentLengthV_ = length;
    }
    pageCount_ = countPages(length);
    updateTrackbarCount();
}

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
    if (!hasProtectedNode() || backgroundLocked_) return;
    backgroundLocked_ = true;
    lockedTransform_.reset();
    schedule([this](float) { keepLayoutBackgroundStill(); }, kLockBackgroundKey);
}

void YRScrollLayer::keepLayoutBackgroundStill() {
    const eng::AffineTransform now = getNodeToParentTransform();
    if (lockedTransform_ && *lockedTransform_ == now) return;
    lockedTransform_ = now;
    const eng::Vec2 centre = getParentToNodeTransform().apply(scrollRect_.center());
    eng::Node* layout = getProtectedNode();
    for (eng::Node* child : layout->getChildren())
        if (child->getTag() == kLayoutBackgroundTag) child->setPosition(centre);
}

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
    if (count > 0 && trackbar->getCount() != count) trackbar->setCount(count);
    trackbar->setSelectIndex(static_cast<int>(getCurrentPage()));
    trackbar->setVisible(pageCount_ > 1.0f);
}

// ---- pages ----

void YRScrollLayer::walkPage(float page, int* first, int* last, float* start) {
    const float window = windowLength();
    const float scale = axisScale();
    const float pageStart = window * page;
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

float YRScrollLayer::getPageFromPosition(float position) {
    const float window = windowLength();
    if (window <= 0.0f || pageCount_ <= 0.0f) return 0.0f;
    const float page = isHScrollbox() ? (firstPagePosition_.x - position) / window
                                      : (position - firstPagePosition_.y) / window;
    return page >= pageCount_ ? pageCount_ - 1.0f : page;
}

float YRScrollLayer::getCurrentPage() { return pageMode_ ? currentPage_ : getPageFromPosition(axisCoordinate()); }

int YRScrollLayer::getCurrentPageFirstItem() {
    int first = -1;
    getPageItems(getCurrentPage(), &first, nullptr, nullptr);
    return first;
}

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

    const float target = isHScrollbox() ? -position : position;
    if (isPageScrollAni_ && animate) {
        runScrollAction(eng::EaseAction::create(eng::MoveTo::create(kPageSeconds, axisPoint(target)),
                                                eng::EasingType::SineOut));
    } else {
        stopActionByTag(kScrollActionTag);
        setAxisCoordinate(target);
        doEventScrollStoped(this);
    }

    if (currentPage_ != previousPage_) {
        if (YRTrackBar* trackbar = pageChangedTrackbar_.get())
            trackbar->setSelectIndex(static_cast<int>(currentPage_));
        if (onPageChange_) onPageChange_(this, static_cast<int>(currentPage_), static_cast<int>(previousPage_));
    }
    previousPage_ = currentPage_;
    firstPageLoaded_ = true;
}

void YRScrollLayer::loadFirstPageOnce(bool loadFlag, bool animate) {
    if (!firstPageLoaded_) showPage(currentPage_, loadFlag, animate);
}

void YRScrollLayer::showPageAndHideOther(float page) {
    showPage(page, lazyLoad_, false);
    int first = -1;
    int last = -1;
    getPageItems(currentPage_, &first, &last, nullptr);
    for (int i = 0; i < getItemCount(); ++i)
        if (i < first || i > last) items_[i]->getNode()->setVisible(false);
}

void YRScrollLayer::showLast(bool loadFlag, bool animate) {
    if (pageMode_) {
        showPage(pageCount_ - 1.0f, loadFlag, animate);
        return;
    }
    setAxisCoordinate(isHScrollbox() ? getMinPosition() : getMaxPosition());
    updateScrollPosition(0.0f, 0);
}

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
    return std::max(fy, fy + (contentLengthV_ - scrollRect_.size.height)) + lastSpace_;
}

eng::Vec2 YRScrollLayer::getLastPagePosition() const {
    return isHScrollbox() ? eng::Vec2(getMinPosition(), getPositionY()) : eng::Vec2(getPositionX(), getMaxPosition());
}

// ---- items ----

YRScrollItem* YRScrollLayer::getItem(int index) const {
    if (index < 0 || index >= getItemCount()) return nullptr;
    return items_[index].get();
}

YRScrollItem* YRScrollLayer::getItem(eng::Node* node) const {
    if (!node) return nullptr;
    YRScrollItem* byTag = getItem(node->getTag());
    if (byTag && byTag->getNode() == node) return byTag;
    for (const eng::RefPtr<YRScrollItem>& item : items_)
        if (item->getNode() == node) return item.get();
    return nullptr;
}

void YRScrollLayer::setSelectedItem(int index) {
    preSelectedItem_ = selectedItem_;
    if (YRScrollItem* old = getItem(selectedItem_)) old->getContent()->setIsSelected(false);
    selectedItem_ = index;
    if (YRScrollItem* now = getItem(index)) now->getContent()->setIsSelected(true);
}

void YRScrollLayer::onItemClicked(eng::Node* item, YRTouchEvent* event) {
    if (event->touch && !touchRect_.containsPoint(touchInSpaceOf(getParent(), event->touch))) return;
    if (selectOnClick_) setSelectedItem(item->getTag());
    if (onItemClick_) onItemClick_(item, event);
}

// ---- editing ----

eng::Vec2 YRScrollLayer::insertItem(int index, YRScrollItem* item, float moveDuration, const LayerCallback& callback,
                                    float delay) {
    if (!item || !item->getContent()) {
        eng::logWarn(kTag, "insertItem: no item to insert");
        return eng::Vec2();
    }
    index = std::clamp(index, 0, getItemCount());
    eng::RefPtr<YRScrollItem> held(item);
    items_.insert(items_.begin() + index, held);
    eng::Node* node = item->getNode();
    node->setTag(index);
    if (selectedItem_ >= index) ++selectedItem_;

    const bool horizontal = isHScrollbox();
    float origin = 0.0f;
    if (builtFromSubNodes_) {
        origin = horizontal ? 0.0f : getContentSize().height;
    } else {
        origin = horizontal ? scrollRect_.getMinX() + startOffset_ : scrollRect_.getMaxY() - startOffset_;
    }
    // Slots are summed without the spacing: the list's gaps stay where they were.
    float before = 0.0f;
    for (int i = 0; i < index; ++i) before += axisLength(items_[i].get());
    const float length = axisLength(item);
    const float slotEdge = horizontal ? origin + before : origin - before;  // left, or top
    const float slotFarEnd = horizontal ? slotEdge + length : slotEdge - length;
    const float halfNode = 0.5f * (horizontal ? node->getContentSize().width * node->getScaleX()
                                              : node->getContentSize().height * node->getScaleY());
    const float inward = horizontal ? 1.0f : -1.0f;  // from the origin towards the later items
    float axisPoint = slotEdge + inward * 0.5f * length;
    if (index == 0) {
        axisPoint = origin + inward * halfNode;
    } else if (index == getItemCount() - 1) {
        axisPoint = slotFarEnd - inward * halfNode;
    }
    const eng::Vec2 stand = horizontal ? eng::Vec2(axisPoint, node->getPositionY())
                                       : eng::Vec2(node->getPositionX(), axisPoint);

    // The items after it make room for the new slot alone.
    const eng::Vec2 shift = horizontal ? eng::Vec2(length, 0.0f) : eng::Vec2(0.0f, -length);
    for (int i = index + 1; i < getItemCount(); ++i) {
        eng::Node* later = items_[i]->getNode();
        later->setTag(i);
        YRBase* base = items_[i]->getContent();
        later->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveBy::create(moveDuration, shift),
                                               eng::CallFunc::create([base]() { base->saveCurrentPosition(); })));
    }

    const std::string key = "scrollInsertItemKey" + std::to_string(++s_scheduleNo);
    scheduleOnce(
        [this, held, stand, slotEdge, length, callback](float) {
            eng::Node* placed = held->getNode();
            const bool stillListed = std::find(items_.begin(), items_.end(), held) != items_.end();
            if (stillListed) {
                if (placed->getParent() != this) {
                    if (placed->getParent()) placed->removeFromParentAndCleanup(false);
                    addChild(placed);
                }
                const bool horizontal = isHScrollbox();
                placed->setPosition(horizontal ? eng::Vec2(stand.x, placed->getPositionY())
                                               : eng::Vec2(placed->getPositionX(), stand.y));
                // Set up like the others once it stands in its slot.
                configureItem(held->getContent(), horizontal ? slotEdge : slotEdge - length, length);
            }
            refreshScrollContent();
            if (callback) callback(this);
        },
        delay + moveDuration, key);
    return stand;
}

void YRScrollLayer::removeItem(int index, float moveDuration, bool removeNode, const LayerCallback& callback) {
    if (index < 0 || index >= getItemCount()) return;
    const eng::RefPtr<YRScrollItem> removed = items_[index];
    const float room = axisLength(removed.get());  // the spacing after it stays, as on insert
    const eng::Vec2 shift = isHScrollbox() ? eng::Vec2(-room, 0.0f) : eng::Vec2(0.0f, room);
    for (int i = index + 1; i < getItemCount(); ++i) {
        eng::Node* later = items_[i]->getNode();
        later->setTag(i - 1);
        YRBase* base = items_[i]->getContent();
        later->runAction(eng::Sequence::create(eng::MoveBy::create(moveDuration, shift),
                                               eng::CallFunc::create([base]() { base->saveCurrentPosition(); })));
    }
    if (selectedItem_ == index) {
        removed->getContent()->setIsSelected(false);
        selectedItem_ = -1;
    } else if (selectedItem_ > index) {
        --selectedItem_;
    }
    if (removeNode) removed->getNode()->removeFromParent();
    items_.erase(items_.begin() + index);

    const std::string key = "scrollRemoveItemKey" + std::to_string(++s_scheduleNo);
    scheduleOnce(
        [this, callback](float) {
            refreshScrollContent();
            if (callback) callback(this);
        },
        moveDuration, key);
}

void YRScrollLayer::removeItem(YRScrollItem* item, float moveDuration, bool removeNode, const LayerCallback& callback) {
    for (int i = 0; i < getItemCount(); ++i) {
        if (items_[i].get() == item) {
            removeItem(i, moveDuration, removeNode, callback);
            return;
        }
    }
}

void YRScrollLayer::removeItem(eng::Node* node, float moveDuration, bool removeNode, const LayerCallback& callback) {
    if (!node) return;
    removeItem(node->getTag(), moveDuration, removeNode, callback);
}

void YRScrollLayer::refreshScrollContent() {
    float length = 0.0f;
    for (const eng::RefPtr<YRScrollItem>& item : items_) length += axisLength(item.get()) + itemSpacing_;
    length *= axisScale();
    if (isHScrollbox()) {
        contentLengthH_ = length;
    } else {
        contentLengthV_ = length;
    }
    pageCount_ = countPages(length);
    currentPage_ = std::min(currentPage_, std::max(pageCount_ - 1.0f, 0.0f));
    updateTrackbarCount();
    if (!scrollPaused_) updateScrollPosition(0.0f, 0);
}

// ---- control ----

void YRScrollLayer::pauseScroll() {
    scrollPaused_ = true;
    unschedule(kResumeKey);  // a resume still waiting must not undo this pause
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

void YRScrollLayer::resumeScroll() {
    if (isScheduled(kResumeKey)) return;
    scheduleOnce(
        [this](float) {
            scrollPaused_ = false;
            if (isHScrollbox()) {
                setHorizontalMove(true);
            } else {
                setVerticalMove(true);
            }
            setEnabled(true, false);
        },
        kResumeDelaySeconds, kResumeKey);
}

void YRScrollLayer::runScrollAction(eng::FiniteTimeAction* move) {
    stopActionByTag(kScrollActionTag);
    eng::Action* action =
        eng::Sequence::create(move, eng::CallFunc::create([this]() { doEventScrollStoped(this); }));
    action->setTag(kScrollActionTag);
    runAction(action);
}

void YRScrollLayer::updateScrollPosition(float distance, int64_t durationMs) {
    if (!isPageScrollAni_) return;
    const bool horizontal = isHScrollbox();
    if (pageMode_) {
        // A swipe towards the start of the list shows the next page.
        const bool forward = horizontal ? distance < -kPageSwipeDistance : distance > kPageSwipeDistance;
        const bool backward = horizontal ? distance > kPageSwipeDistance : distance < -kPageSwipeDistance;
        if (forward) {
            showNextPage();
        } else if (backward) {
            showPrevPage();
        } else {
            showCurrPage(true);
        }
        return;
    }

    const float c = axisCoordinate();
    const float lo = getMinPosition();
    const float hi = getMaxPosition();
    auto easeOut = [this](float seconds, float to) {
        return eng::EaseAction::create(eng::MoveTo::create(seconds, axisPoint(to)), eng::EasingType::SineOut);
    };
    auto overshoot = [this](float to) -> eng::FiniteTimeAction* {
        if (limitScroll_) return eng::DelayTime::create(0.0f);
        return eng::EaseAction::create(eng::MoveTo::create(kOvershootSeconds, axisPoint(to)), eng::EasingType::SineIn);
    };

    float rest = c;
    const bool fling = durationMs >= kFlingMinMs && durationMs <= kFlingMaxMs && std::fabs(distance) > kFlingMinDistance;
    if (fling) {
        // Whole multiples only: a release after 101..200 ms carries on by one more drag length.
        const float gain = static_cast<float>(static_cast<int64_t>(kFlingGain) / durationMs);
        const float target = c + gain * distance;
        if (target < lo) {
            rest = lo;
            runScrollAction(eng::Sequence::create(overshoot(lo - kOvershoot), easeOut(kFlingSeconds, lo)));
        } else if (target > hi) {
            rest = hi;
            runScrollAction(eng::Sequence::create(overshoot(hi + kOvershoot), easeOut(kFlingSeconds, hi)));
        } else {
            rest = target;
            runScrollAction(easeOut(kFlingSeconds, target));
        }
    } else if (c < lo) {
        rest = lo;
        runScrollAction(easeOut(kBounceBackSeconds, lo));
    } else if (c > hi) {
        rest = hi;
        runScrollAction(easeOut(kBounceBackSeconds, hi));
    } else {
        doEventScrollStoped(this);
    }
    if (lazyLoad_) lazyLoadPage(getPageFromPosition(rest), true);
}

// ---- touch hooks ----

bool YRScrollLayer::doEventTouchAble(eng::Node* node, YRTouchEvent* event) {
    stopActionByTag(kScrollActionTag);
    if (event->touch) lastTouchPoint_ = touchInSpaceOf(getParent(), event->touch);
    return YRBase::doEventTouchAble(node, event);
}

bool YRScrollLayer::doEventWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    if (!limitScroll_ && event->touch) {
        const bool horizontal = isHScrollbox();
        const eng::Vec2 finger = touchInSpaceOf(getParent(), event->touch);
        const float d = horizontal ? finger.x - lastTouchPoint_.x : finger.y - lastTouchPoint_.y;
        lastTouchPoint_ = finger;
        const float c = axisCoordinate();
        const float lo = getMinPosition();
        const float hi = getMaxPosition();
        if (c < lo || c > hi) {
            // Past an end the layer follows less the further out it is.
            const float edge = c < lo ? lo : hi;
            const float bent = c + d * kDragResistance / (std::fabs(c - edge) + kDragResistance);
            if (horizontal) {
                event->position.x = bent;
            } else {
                event->position.y = bent;
            }
        }
    }
    return YRBase::doEventWillMoveTo(node, event);
}

void YRScrollLayer::doEventMoveEnded(eng::Node* node, YRTouchEvent* event) {
    YRBase::doEventMoveEnded(node, event);
    if (!isEnabled() || scrollPaused_) return;
    updateScrollPosition(isHScrollbox() ? event->offsetFromStart.x : event->offsetFromStart.y, event->elapsedMs);
}

void YRScrollLayer::doEventScrollStoped(eng::Node* node) {
    if (onScrollStoped_) onScrollStoped_(node);
}

bool YRScrollLayer::containsTouchLocation(eng::Touch* touch) {
    if (isCustomizeTouchRectEnabled()) {
        // The rectangle lives in the parent's space (or the world's), so it
        // stays put while the layer scrolls.
        const eng::Vec2 point = isCustomizeTouchRectInNode() ? touchInSpaceOf(getParent(), touch) : touch->getLocation();
        return getCustomizeTouchRect().containsPoint(point);
    }
    return getContentRectInNode().containsPoint(convertTouchToNodeSpace(touch));
}

void YRScrollLayer::onEnter() {
    YRLayer::onEnter();
    loadFirstPageOnce(true, false);
}
