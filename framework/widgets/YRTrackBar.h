#pragma once
#include <optional>
#include <string>

#include "engine/base/Create.h"
#include "engine/base/WeakRef.h"
#include "framework/nodes/YRLayer.h"

class YRSprite;

// A page indicator: a row of equal dots, one of them replaced by a highlight.
// Dot i has tag i (z-order 0); the highlight has tag -1 (z-order 1).
class YRTrackBar : public YRLayer {
public:
    static constexpr int kHighlightTag = -1;

    static YRTrackBar* create();
    bool init() override;

    // The names are copied. Rebuilds the dots.
    void setSpriteFile(const char* normalFile, const char* selectedFile, float scale, float spacing);
    // n <= 0 is ignored; otherwise rebuilds and highlights dot 1 (the caller
    // then highlights the real page).
    void setCount(int n);
    int getCount() const { return count_; }
    // Out of range is ignored.
    void setSelectIndex(int index);
    int getSelectedIndex() const { return selectedIndex_; }
    // The highlight (tag -1, which the engine's tag lookup does not find), or null.
    YRSprite* getSelectedSprite() const { return selectedSprite_.get(); }

    YRBase* clone(bool copyTouch, bool clonePlainChildren) override;

protected:
    YRTrackBar() = default;
    friend struct eng::Creator;

    void recreateSprites();

private:
    int selectedIndex_ = -1;
    int count_ = 0;
    std::optional<std::string> normalFile_;
    std::optional<std::string> selectedFile_;
    float scale_ = 1.0f;
    float spacing_ = 0.0f;
    eng::WeakRef<YRSprite> selectedSprite_;  // a child; weak so a cleared bar never dangles
};
