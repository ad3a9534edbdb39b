// The scroll layer's list: its items, the selection, animated insert and remove.
#include "framework/widgets/YRScrollLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "framework/widgets/YRScrollLayerTuning.h"

using namespace scroll_layer;

// ---- items ----

YRScrollItem* YRScrollLayer::getItem(int index) const {
    if (index < 0 || index >= getItemCount()) return nullptr;
    return items_[index].get();
}

// The node's tag is tried first as an index, since inserting and removing keep tags equal to list
// positions. The node comparison guards against a tag that is out of step, and the scan then finds
// the item by address.
YRScrollItem* YRScrollLayer::getItem(eng::Node* node) const {
    if (!node) return nullptr;
    YRScrollItem* byTag = getItem(node->getTag());
    if (byTag && byTag->getNode() == node) return byTag;
    for (const eng::RefPtr<YRScrollItem>& item : items_)
        if (item->getNode() == node) return item.get();
    return nullptr;
}

// The index is stored even when no item has it, so -1 clears the selection. The old item is
// switched off before the new one is switched on, so choosing the same index again leaves it
// selected.
void YRScrollLayer::setSelectedItem(int index) {
    preSelectedItem_ = selectedItem_;
    if (YRScrollItem* old = getItem(selectedItem_)) old->getContent()->setIsSelected(false);
    selectedItem_ = index;
    if (YRScrollItem* now = getItem(index)) now->getContent()->setIsSelected(true);
}

void YRScrollLayer::onItemClicked(eng::Node* item, YRTouchEvent* event) {
    // The rectangle is tested in the parent's space, so it stays put while the items scroll under
    // it. An event without a touch skips the test.
    if (event->touch && !touchRect_.containsPoint(touchInSpaceOf(getParent(), event->touch))) return;
    // Selecting comes before the callback, which therefore already sees the new selection.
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
    // A negative index inserts at the front and one past the end appends.
    index = std::clamp(index, 0, getItemCount());
    eng::RefPtr<YRScrollItem> held(item);
    items_.insert(items_.begin() + index, held);
    eng::Node* node = item->getNode();
    node->setTag(index);
    // Keeps the same item selected: inserting at 2 while 2 is selected makes it 3. With no
    // selection, -1 stays as it is, because index is at least 0 here.
    if (selectedItem_ >= index) ++selectedItem_;

    const bool horizontal = isHScrollbox();
    float origin = 0.0f;
    if (builtFromSubNodes_) {
        // A vertical list starts at the top and grows towards smaller y, so its origin is the
        // upper edge.
        origin = horizontal ? 0.0f : getContentSize().height;
    } else {
        origin = horizontal ? scrollRect_.getMinX() + startOffset_ : scrollRect_.getMaxY() - startOffset_;
    }
    // Slots are summed without the spacing: the list's gaps stay where they were.
    float before = 0.0f;
    for (int i = 0; i < index; ++i) before += axisLength(items_[i].get());
    const float length = axisLength(item);
    // For a vertical list with origin 400, 200 of slots before it and a length of 60, the slot
    // runs from 200 down to 140 and its middle is 170.
    const float slotEdge = horizontal ? origin + before : origin - before;  // left, or top
    const float slotFarEnd = horizontal ? slotEdge + length : slotEdge - length;
    const float halfNode = 0.5f * (horizontal ? node->getContentSize().width * node->getScaleX()
                                              : node->getContentSize().height * node->getScaleY());
    const float inward = horizontal ? 1.0f : -1.0f;  // from the origin towards the later items
    float axisPoint = slotEdge + inward * 0.5f * length;
    // The first item sits against the origin and the last against the far end of its slot, while
    // those between are centred. The count already includes the new item, and a list that was
    // empty takes this first branch.
    if (index == 0) {
        axisPoint = origin + inward * halfNode;
    } else if (index == getItemCount() - 1) {
        axisPoint = slotFarEnd - inward * halfNode;
    }
    const eng::Vec2 stand = horizontal ? eng::Vec2(axisPoint, node->getPositionY())
                                       : eng::Vec2(node->getPositionX(), axisPoint);

    // The items after it make room for the new slot alone.
    const eng::Vec2 shift = horizontal ? eng::Vec2(length, 0.0f) : eng::Vec2(0.0f, -length);
    // Tags change at once, but the nodes wait for the delay and then slide. Each content saves its
    // position only after the slide, so that what it keeps is the final place.
    for (int i = index + 1; i < getItemCount(); ++i) {
        eng::Node* later = items_[i]->getNode();
        later->setTag(i);
        YRBase* base = items_[i]->getContent();
        later->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveBy::create(moveDuration, shift),
                                               eng::CallFunc::create([base]() { base->saveCurrentPosition(); })));
    }

    // A fresh number in the key gives each insert its own timer entry, so inserts that overlap in
    // time each finish.
    const std::string key = "scrollInsertItemKey" + std::to_string(++s_scheduleNo);
    scheduleOnce(
        [this, held, stand, slotEdge, length, callback](float) {
            eng::Node* placed = held->getNode();
            // The item may have been removed again during the animation. It is then not placed,
            // but the content is still refreshed and the callback still runs.
            const bool stillListed = std::find(items_.begin(), items_.end(), held) != items_.end();
            if (stillListed) {
                if (placed->getParent() != this) {
                    // Detached without clean-up, so that the node's actions survive the change of
                    // parent.
                    if (placed->getParent()) placed->removeFromParentAndCleanup(false);
                    addChild(placed);
                }
                const bool horizontal = isHScrollbox();
                // Only the scroll axis is set; the other coordinate is read now, so a change made
                // during the wait is kept.
                placed->setPosition(horizontal ? eng::Vec2(stand.x, placed->getPositionY())
                                               : eng::Vec2(placed->getPositionX(), stand.y));
                // Set up like the others once it stands in its slot.
                configureItem(held->getContent(), horizontal ? slotEdge : slotEdge - length, length);
            }
            refreshScrollContent();
            if (callback) callback(this);
        },
        delay + moveDuration, key);
    // Returned at once, before the node has been placed there.
    return stand;
}

void YRScrollLayer::removeItem(int index, float moveDuration, bool removeNode, const LayerCallback& callback) {
    if (index < 0 || index >= getItemCount()) return;
    const eng::RefPtr<YRScrollItem> removed = items_[index];
    const float room = axisLength(removed.get());  // the spacing after it stays, as on insert
    // The reverse of the insert shift: later items move back towards the origin, left in a
    // horizontal list and up in a vertical one.
    const eng::Vec2 shift = isHScrollbox() ? eng::Vec2(-room, 0.0f) : eng::Vec2(0.0f, room);
    for (int i = index + 1; i < getItemCount(); ++i) {
        eng::Node* later = items_[i]->getNode();
        // The item is still in the list here, so i - 1 is the position this one will have after
        // the erase below.
        later->setTag(i - 1);
        YRBase* base = items_[i]->getContent();
        later->runAction(eng::Sequence::create(eng::MoveBy::create(moveDuration, shift),
                                               eng::CallFunc::create([base]() { base->saveCurrentPosition(); })));
    }
    // Removing the selected item clears the selection. Removing an earlier one moves the index
    // with its item: selected 3 becomes 2 when item 1 goes.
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
            // The list is already shorter, but lengths and pages are worked out only once the
            // later items have finished sliding.
            refreshScrollContent();
            if (callback) callback(this);
        },
        moveDuration, key);
}

void YRScrollLayer::removeItem(YRScrollItem* item, float moveDuration, bool removeNode, const LayerCallback& callback) {
    for (int i = 0; i < getItemCount(); ++i) {
        // Matched by address; an item that is not in the list changes nothing and its callback is
        // not called.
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
    // Spacing is counted after every item, the last included: three items of 100 with spacing 10
    // give 330 before scaling.
    for (const eng::RefPtr<YRScrollItem>& item : items_) length += axisLength(item.get()) + itemSpacing_;
    length *= axisScale();
    if (isHScrollbox()) {
        contentLengthH_ = length;
    } else {
        contentLengthV_ = length;
    }
    pageCount_ = countPages(length);
    // Brings the current page back when pages have gone: page 4 becomes 2 when three are left. The
    // inner max keeps it at 0 for an empty list.
    currentPage_ = std::min(currentPage_, std::max(pageCount_ - 1.0f, 0.0f));
    updateTrackbarCount();
    // Zero distance and time can be neither fling nor swipe, so this only settles the layer: back
    // inside its limits or onto the current page.
    if (!scrollPaused_) updateScrollPosition(0.0f, 0);
}

