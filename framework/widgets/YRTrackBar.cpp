/*
 * Draws a row of dots and marks one by hiding it and showing a highlight sprite in its place.
 * Changing the pictures or the count rebuilds all the sprites from the stored settings, after
 * which an index has to be selected again for the highlight to show. Pictures and count may be set
 * in either order, since nothing is built until both are known.
 */
#include "framework/widgets/YRTrackBar.h"

#include "engine/base/Log.h"
#include "framework/nodes/YRSprite.h"

namespace {
constexpr const char* kTag = "YRTrackBar";

std::optional<std::string> copyName(const char* name) {
    // A null name stays distinct from an empty one, and the rebuild tests for it.
    if (!name) return std::nullopt;
    return std::string(name);
}
}  // namespace

YRTrackBar* YRTrackBar::create() { return eng::createWith<YRTrackBar>(); }

bool YRTrackBar::init() {
    if (!YRLayer::init()) return false;
    // Placed by its centre, unlike a plain layer.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return true;
}

void YRTrackBar::setSpriteFile(const char* normalFile, const char* selectedFile, float scale, float spacing) {
    normalFile_ = copyName(normalFile);
    selectedFile_ = copyName(selectedFile);
    scale_ = scale;
    spacing_ = spacing;
    recreateSprites();
}

void YRTrackBar::setCount(int n) {
    if (n <= 0) return;
    count_ = n;
    if (selectedIndex_ >= count_) selectedIndex_ = -1;  // that dot is gone
    recreateSprites();
    // With a single dot, index 1 is out of range and ignored, so the highlight stays hidden until
    // index 0 is selected.
    setSelectIndex(1);
}

void YRTrackBar::recreateSprites() {
    removeAllChildrenWithCleanup(true);
    // The highlight was one of the children just removed, so the reference must not outlast it on
    // the early return below.
    selectedSprite_.clear();
    if (count_ <= 0 || !normalFile_) return;

    YRSprite* highlight = selectedFile_ ? YRSprite::create(selectedFile_->c_str(), true) : nullptr;
    eng::Size dot;
    if (highlight) {
        highlight->setScale(scale_);
        highlight->setAnchorPoint(eng::Vec2(0, 0));
        highlight->setVisible(false);
        addChild(highlight, 1, kHighlightTag);
        selectedSprite_ = highlight;
        // Read after scaling, so the dots are spaced by the size at which they are drawn.
        dot = highlight->getBoundingBox().size;
    } else {
        eng::logWarn(kTag, "no highlight picture \"%s\"; dots only",
                     selectedFile_ ? selectedFile_->c_str() : "(none)");
    }

    for (int i = 0; i < count_; ++i) {
        YRSprite* sprite = YRSprite::create(normalFile_->c_str(), true);
        if (!sprite) {
            eng::logWarn(kTag, "no dot picture \"%s\"", normalFile_->c_str());
            break;
        }
        sprite->setScale(scale_);
        sprite->setAnchorPoint(eng::Vec2(0, 0));
        // Without a highlight the dots space themselves by their own width.
        if (!highlight && i == 0) dot = sprite->getBoundingBox().size;
        // With dots 10 wide and spacing 4, dot 2 stands at x = 28, and three dots make the bar 38
        // wide.
        sprite->setPosition(static_cast<float>(i) * (dot.width + spacing_), 0.0f);
        addChild(sprite, 0, i);
    }
    setContentSize(eng::Size(dot.width * static_cast<float>(count_) + static_cast<float>(count_ - 1) * spacing_,
                             dot.height));
}

void YRTrackBar::setSelectIndex(int index) {
    if (index < 0 || index >= count_) return;
    // The previous dot is shown before the new one is hidden, so selecting the same index twice
    // still ends with that dot hidden.
    if (selectedIndex_ >= 0) {
        if (eng::Node* previous = getChildByTag(selectedIndex_)) previous->setVisible(true);
    }
    // Stored even when there is no highlight to move, so the selected index can still be read
    // back.
    selectedIndex_ = index;
    YRSprite* highlight = selectedSprite_.get();
    eng::Node* dot = getChildByTag(index);
    if (!highlight || !dot) return;  // keep the plain dot rather than leave a hole
    highlight->setPosition(dot->getPosition());
    highlight->setVisible(true);
    dot->setVisible(false);
}

YRBase* YRTrackBar::clone(bool copyTouch, bool /*clonePlainChildren*/) {
    YRTrackBar* copy = create();
    if (!copy) return nullptr;
    copyProperties(this, copy, copyTouch);
    copy->normalFile_ = normalFile_;
    copy->selectedFile_ = selectedFile_;
    copy->scale_ = scale_;
    copy->spacing_ = spacing_;
    copy->count_ = count_;
    // The sprites are rebuilt from the copied settings rather than cloned. An index of -1 is then
    // ignored and leaves the copy without a highlight.
    copy->recreateSprites();
    copy->setSelectIndex(selectedIndex_);
    return copy;
}
