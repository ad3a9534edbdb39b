/*
 * Tries the tools in a fixed order and lets the first helper that returns true claim the call,
 * whether it queued a drag or is just waiting. The glass dialog goes first, because the tools
 * behind it must be left alone while it is up. Nodes are looked up by name afresh on each call, so
 * what is left to do is read from the scene; what is kept between calls is two cursors, the
 * dialog's times and the waiting text.
 */
#include "BeachPlayer.h"

#include <cmath>
#include <vector>

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"
#include "framework/platform/YRUtils.h"

namespace bot {

namespace {

// Side of one square of the yacht that the sponge is dragged to, in world units.
constexpr float kSquare = 50.0f;
constexpr double kDialogSettleSeconds = 1.0;  // the zoom's overshoot has settled
// How long play still holds back after the dialog was last found showing.
constexpr double kDialogGoneSeconds = 0.5;          // the sponge's squares
const eng::Vec2 kClampJaw(90, 90);        // the picker's jaw lies this far below-left of the finger
const eng::Vec2 kNetHoop(37, 37);         // the hoop's middle, below-left of the finger

std::string named(const char* prefix, int n) { return YRUtils::stringAddInt(prefix, n, 3); }

// The first child tagged `tag`, when it shows.
eng::Node* shownChild(eng::Node* parent, int tag) {
    if (!parent) return nullptr;
    eng::Node* child = parent->getChildByTag(tag);
    return child && child->isVisible() ? child : nullptr;
}

// It and every parent show.
bool shownInScene(eng::Node* node) {
    if (!node) return false;
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// The bounding box is in the parent's space, so its two opposite corners are converted through the
// parent. Taking the minimum and the absolute difference keeps the size positive when a parent is
// mirrored.
eng::Rect worldBox(eng::Node* node) {
    const eng::Rect box = node->getBoundingBox();
    eng::Node* parent = node->getParent();
    if (!parent) return box;
    const eng::Vec2 a = parent->convertToWorldSpace(box.origin);
    const eng::Vec2 b = parent->convertToWorldSpace(eng::Vec2(box.getMaxX(), box.getMaxY()));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace

ScenePlayer::Verdict BeachPlayer::play(PlayerContext& context) {
    if (playGlassDialog(context) || playClamp(context) || playBroom(context) || playSponge(context) ||
        playWindow(context) || playNet(context))
        return Verdict::Playing;
    waiting_ = "a tool to come home, or the yacht to sail away";
    return Verdict::Playing;
}

bool BeachPlayer::playGlassDialog(PlayerContext& context) {
    eng::Node* close = context.find("close");
    if (!shownInScene(close)) {
        // Its mask takes touches a little longer than the dialog shows.
        return context.sceneSeconds() - dialogLastSeenAt_ < kDialogGoneSeconds;
    }
    // Stamped on each call that finds the close button showing, zooming included, so the half
    // second above counts from about when it disappears.
    dialogLastSeenAt_ = context.sceneSeconds();
    waiting_ = "a glass piece to fit";
    if (!context.isTouchable(close)) return true;  // zooming in or out
    // Touches land where they look only once the dialog has zoomed in.
    eng::Node* board = context.find("board");
    // At full size the board's width in the world equals its own content width, give or take one
    // unit. Until then the settle clock is reset, so the full second is counted again for each
    // opening.
    if (!board || std::abs(worldBox(board).size.width - board->getContentSize().width) > 1.0f) {
        dialogSeenAt_ = -1;
        return true;
    }
    if (dialogSeenAt_ < 0) dialogSeenAt_ = context.sceneSeconds();
    if (context.sceneSeconds() - dialogSeenAt_ < kDialogSettleSeconds) return true;
    for (int w = 1; w <= 3; ++w) {
        eng::Node* window = context.find(named("window", w));
        if (!window || !window->isVisible()) continue;
        for (eng::Node* variant : window->getChildren()) {
            if (!variant->isVisible()) continue;
            for (eng::Node* slot : variant->getChildren()) {
                if (!slot->isVisible()) continue;
                for (int i = 1; i <= 10; ++i) {
                    eng::Node* piece = context.find("Image_" + std::to_string(i));
                    if (!piece || !context.isTouchable(piece)) continue;
                    // The hundreds of a piece's tag give its window and the last digit its slot:
                    // 203 goes to window 2, slot 3. The tens digit is not looked at.
                    const int code = piece->getTag();
                    if (code / 100 != w || code % 10 != slot->getTag()) continue;
                    context.drag(piece, context.worldCentre(slot));
                    return true;
                }
            }
        }
    }
    return true;  // the dialog is open: nothing else to touch
}

bool BeachPlayer::playBroom(PlayerContext& context) {
    eng::Node* broom = context.find(named("scrollProp", 1));
    if (broom && context.isTouchable(broom)) {
        for (int p = 1; p <= 10; ++p) {
            eng::Node* piece = shownChild(context.find(named("garbagePoint", p)), 1);
            // A piece with running actions may still be moving, so its present middle would be a
            // poor aim; the next one is tried.
            if (!piece || piece->getNumberOfRunningActions() > 0) continue;
            waiting_ = "the rubbish to reach the heap";
            context.drag(broom, context.worldCentre(piece));
            return true;
        }
    }
    eng::Node* heap = context.find("garbageDeposit");
    eng::Node* trash = context.find("trash");
    // The heap waits until the broom can no longer be touched. While the broom is touchable but
    // finds no resting piece, the function returns false and the later tools get their turn.
    if (heap && trash && heap->isVisible() && context.isTouchable(heap) &&
        !(broom && context.isTouchable(broom))) {
        waiting_ = "the heap to go into the bin";
        context.drag(heap, context.worldCentre(trash));
        return true;
    }
    return false;
}

bool BeachPlayer::playSponge(PlayerContext& context) {
    eng::Node* sponge = context.find(named("scrollProp", 2));
    eng::Node* surface = context.find("yachtSurface");
    if (!sponge || !surface || !context.isTouchable(sponge)) return false;
    const eng::Rect yacht = worldBox(surface);
    const int columns = std::max(1, int(yacht.size.width / kSquare));
    const int rows = std::max(1, int(yacht.size.height / kSquare));
    // The cursor goes along a row, then up to the next, and starts over after the last square. On
    // a yacht of 420 by 160 there are 8 columns and 3 rows, so cursor 10 is column 2, row 1, with
    // its middle 125 right of and 75 above the lower left corner. While the sponge is touchable
    // this helper claims the call, so the window and the net come after it.
    const int square = spongeCursor_++ % (columns * rows);
    const eng::Vec2 middle(yacht.getMinX() + (square % columns + 0.5f) * kSquare,
                           yacht.getMinY() + (square / columns + 0.5f) * kSquare);
    waiting_ = "the yacht to be clean";
    context.drag(sponge, middle);
    return true;
}

bool BeachPlayer::playWindow(PlayerContext& context) {
    eng::Node* picture = context.find(named("scrollProp", 3));
    if (!picture || !context.isTouchable(picture)) return false;
    std::vector<eng::Node*> broken;
    for (int w = 1; w <= 3; ++w)
        if (eng::Node* window = context.find(named("yachtWindow", w)); window && window->isVisible())
            broken.push_back(window);
    if (broken.empty()) return false;
    waiting_ = "the glass dialog";
    // The cursor moves on with each try, so a window that stays broken does not hold up the
    // others. The remainder keeps the index in range as the list gets shorter.
    context.drag(picture, context.worldCentre(broken[windowCursor_++ % broken.size()]));
    return true;
}

bool BeachPlayer::playNet(PlayerContext& context) {
    eng::Node* net = context.find(named("scrollProp", 4));
    eng::Node* trash = context.find("trash");
    if (!net || !trash || !context.isTouchable(net)) return false;
    for (int p = 1; p <= 5; ++p) {
        eng::Node* piece = shownChild(context.find(named("floatingPoint", p)), 1);
        if (!piece) continue;
        waiting_ = "the net's catch to go into the bin";
        // The finger goes above and right of the piece so that the hoop lies on it: for a piece at
        // (400, 200) it goes to (437, 237).
        context.dragThrough(net, {context.worldCentre(piece) + kNetHoop, context.worldCentre(trash)});
        return true;
    }
    return false;
}

bool BeachPlayer::playClamp(PlayerContext& context) {
    eng::Node* button = context.find(named("scrollProp", 5));
    eng::Node* clamp = context.find("clickLater");
    eng::Node* trash = context.find("trash");
    if (!button || !clamp || !trash || !context.isTouchable(button)) return false;
    // A child tagged 100 on the picker means it has a catch; this is asked first, so it is emptied
    // before another piece is sought.
    if (clamp->getChildByTag(100)) {  // holding: into the bin
        waiting_ = "the picker's catch to go into the bin";
        // With the bin's middle at (600, 100) the finger stops at (690, 150), which puts the jaw
        // at (600, 60), 40 below that middle.
        context.drag(button, context.worldCentre(trash) + kClampJaw - eng::Vec2(0, 40));
        return true;
    }
    for (int p = 1; p <= 10; ++p) {
        eng::Node* place = context.find(named("trashPoint", p));
        eng::Node* piece = place && place->isVisible() ? shownChild(place, 1) : nullptr;
        if (!piece) continue;
        waiting_ = "the picker to take a piece";
        // For a piece at (300, 120) the finger goes to (340, 200) and the jaw to (250, 110), a
        // little left of and below the piece's middle.
        context.drag(button, context.worldCentre(piece) + kClampJaw + eng::Vec2(-50, -10));
        return true;
    }
    return false;
}

}  // namespace bot
