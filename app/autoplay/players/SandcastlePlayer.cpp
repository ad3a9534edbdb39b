/*
 * Plays the sandcastle scene by at most one gesture a call: play looks at which nodes are present,
 * visible or touchable, takes the first step that is possible and returns Playing. The photo comes
 * first once taken, then shovel or bucket, a scroll's piece, the scraper, the flag and the camera.
 * The fields remember what the scene itself doesn't tell, such as the row being swept and the taps
 * already made, and tapMissed takes a remembered tap back so that it is repeated.
 */
#include "SandcastlePlayer.h"

#include <algorithm>
#include <cmath>

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"

namespace bot {

namespace {

constexpr float kRowSpacing = 25.0f;  // closer than half a sand cell: every cell is passed
constexpr float kScreenWidth = 1363.0f;
constexpr double kLookAtPhotoSeconds = 1.5;  // a child looks at the framed castle first
const char* const kPieceLists[] = {"castleHead", "castleMid", "castleTail"};

// Pads to the width used in node names: 2 gives "002".
std::string threeDigits(int n) {
    std::string text = std::to_string(n);
    while (text.size() < 3) text.insert(text.begin(), '0');
    return text;
}

// The node's box in world units.
void worldBox(eng::Node* node, eng::Vec2* low, eng::Vec2* high) {
    // Two opposite corners are converted and then sorted on each axis, so a mirrored node still
    // gives low at or below high.
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
    *low = eng::Vec2(std::min(a.x, b.x), std::min(a.y, b.y));
    *high = eng::Vec2(std::max(a.x, b.x), std::max(a.y, b.y));
}

bool onScreen(PlayerContext& context, eng::Node* node) {
    const float x = context.worldCentre(node).x;
    return x > 0 && x < kScreenWidth;
}

}  // namespace

ScenePlayer::Verdict SandcastlePlayer::play(PlayerContext& context) {
    if (closed_) return Verdict::Playing;  // the map comes next
    if (photoTaken_) {
        eng::Node* close = context.find("close");
        if (close && context.isTouchable(close)) {
            // The look starts when the close button can first be touched, not when the camera was
            // tapped; -1 means not seen yet.
            if (photoSeenAt_ < 0) photoSeenAt_ = context.sceneSeconds();
            if (context.sceneSeconds() - photoSeenAt_ < kLookAtPhotoSeconds) return Verdict::Playing;
            context.tap(close);
            closed_ = true;
            waiting_ = "the map after the photo";
            return Verdict::Playing;
        }
        waiting_ = "the photo frame";
        return Verdict::Playing;
    }
    eng::Node* area = context.find("sandArea");
    for (const char* toolName : {"sandShovel", "bucket"}) {
        eng::Node* tool = context.find(toolName);
        if (tool && area && context.isTouchable(tool) && onScreen(context, tool)) {
            context.drag(tool, context.worldCentre(area));
            waiting_ = std::string("the ") + toolName + " to tip out";
            return Verdict::Playing;
        }
    }
    for (int k = 1; k <= 3; ++k) {
        eng::Node* list = context.find("castleRollList" + threeDigits(k));
        eng::Node* scroll = context.find("castleRollLayer");
        if (!list || !list->isVisible() || !scroll || !scroll->isVisible()) continue;
        // The remainder is 0 to 2, so the choice is 1 to 3: on the second scroll a remainder of 2
        // names "castleMid003". If that piece can't be touched, a later call draws again.
        const int choice = 1 + static_cast<int>(context.random()() % 3);
        eng::Node* item = context.find(kPieceLists[k - 1] + threeDigits(choice));
        if (item && context.isTouchable(item)) {
            context.tap(item);
            waiting_ = "the scroll to roll up";
            return Verdict::Playing;
        }
    }
    eng::Node* scraper = context.find("sandScratch");
    // scrape returns false while no scroll's list is visible or the castle piece isn't found, and
    // the call then goes on to the flag.
    if (scraper && context.isTouchable(scraper) && onScreen(context, scraper) && scrape(context, scraper))
        return Verdict::Playing;
    if (paintFlag(context)) return Verdict::Playing;
    eng::Node* camera = context.find("photograph");
    if (flagConfirmed_ && camera && context.isTouchable(camera)) {
        context.tap(camera);
        photoTaken_ = true;
        waiting_ = "the photo frame";
        return Verdict::Playing;
    }
    if (waiting_.empty()) waiting_ = "the next tool or scroll";
    return Verdict::Playing;
}

// One sweep along the next row of the castle piece that is buried now (the
// last scroll's piece). The scraper works at its lower-left corner.
bool SandcastlePlayer::scrape(PlayerContext& context, eng::Node* scraper) {
    int piece = 0;
    // Counts down so that the newest scroll wins even when the lists of earlier ones are still
    // visible.
    for (int k = 3; k >= 1; --k) {
        eng::Node* list = context.find("castleRollList" + threeDigits(k));
        if (list && list->isVisible()) {
            piece = k;
            break;
        }
    }
    eng::Node* castle = piece ? context.find("castle" + threeDigits(piece)) : nullptr;
    if (!castle) return false;
    // A new piece is swept from its bottom row; without the reset it would start at the row the
    // last piece had reached.
    if (piece != scrapedPiece_) {
        scrapedPiece_ = piece;
        nextRow_ = 0;
    }
    eng::Vec2 low, high, cornerLow, cornerHigh;
    worldBox(castle, &low, &high);
    worldBox(scraper, &cornerLow, &cornerHigh);
    // The way from the scraper's lower-left corner to its centre. Added to a drag's target, it
    // brings the corner to the row instead of the centre.
    const eng::Vec2 grip = context.worldCentre(scraper) - cornerLow;
    // A piece 110 high gives 4 + 1 = 5 rows, at 0, 25, 50, 75 and 100 above its lower edge.
    const int rows = std::max(1, static_cast<int>((high.y - low.y) / kRowSpacing) + 1);
    // After the top row the sweep begins again at the bottom, for as long as the same piece is
    // current.
    const int row = nextRow_ % rows;
    const float y = low.y + row * kRowSpacing;
    // Left to right on even rows, back on odd ones; the first drag of a row
    // brings the scraper to the row's start.
    const float startX = (row % 2 == 0) ? low.x : high.x;
    const float endX = (row % 2 == 0) ? high.x : low.x;
    const eng::Vec2 corner = scraper->convertToWorldSpace(eng::Vec2(0, 0));
    // nextRow_ moves on only after a sweep, so a positioning drag that fell short is repeated
    // until the corner is within 2 units of the start.
    const bool atStart = std::abs(corner.x - startX) < 2.0f && std::abs(corner.y - y) < 2.0f;
    if (!atStart) {
        context.drag(scraper, eng::Vec2(startX, y) + grip);
    } else {
        context.drag(scraper, eng::Vec2(endX, y) + grip);
        ++nextRow_;
    }
    waiting_ = "the sand over castle piece " + std::to_string(piece) + " to be scraped off";
    return true;
}

// Picks a colour, fills the cloth, confirms.
bool SandcastlePlayer::paintFlag(PlayerContext& context) {
    // flagStep_ leads through three calls: 0 picks the colour, 1 fills the cloth, 2 confirms.
    // False means nothing was done, which lets play go on to the camera.
    eng::Node* fill = context.find("paint");
    if (!fill || !context.isTouchable(fill)) return false;
    if (flagStep_ == 0) {
        const int colour = 1 + static_cast<int>(context.random()() % 7);
        eng::Node* blob = context.find("color" + threeDigits(colour));
        if (blob && context.isTouchable(blob)) context.tap(blob);
        flagStep_ = 1;
    } else if (flagStep_ == 1) {
        context.tap(fill);
        flagStep_ = 2;
    } else {
        eng::Node* yes = context.find("yes");
        if (!yes || !context.isTouchable(yes)) return false;
        context.tap(yes);
        flagConfirmed_ = true;
    }
    waiting_ = "the flag to be painted";
    return true;
}

// Without this a missed tap would count as done, and play would wait for a photo frame or a map
// that doesn't come. A missed "paint" goes back to step 1, which keeps the colour already picked.
void SandcastlePlayer::tapMissed(const std::string& node) {
    if (node == "close") closed_ = false;
    if (node == "photograph") photoTaken_ = false;
    if (node == "paint") flagStep_ = 1;
    if (node == "yes") flagConfirmed_ = false;
}

}  // namespace bot
