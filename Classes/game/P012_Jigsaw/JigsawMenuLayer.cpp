/*
 * Fills a tray with the pieces of one jigsaw picture, shuffled, tilted and scattered over the
 * tray's four quarters. init() stores the size first, then creates one sprite per piece. The layer
 * does not handle drags itself: each sprite passes its touches to the owning scene, which must
 * therefore outlive the sprites.
 */
#include "Classes/game/P012_Jigsaw/JigsawMenuLayer.h"

#include <cstdlib>

#include "Classes/game/P012_Jigsaw/P012_Jigsaw.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

JigsawMenuLayer* JigsawMenuLayer::create(int picture, eng::Size size, std::vector<int>& pieces, P012_Jigsaw* owner) {
    return eng::createWith<JigsawMenuLayer>(picture, size, pieces, owner);
}

// Pieces count from 0 but files from 1: picture 2, piece 0 is
// "game/puzzle/jigsaw/jigsaw2/jigsaw1.png".
std::string JigsawMenuLayer::getJigsawFileName(int picture, int piece) {
    return "game/puzzle/jigsaw/jigsaw" + std::to_string(picture) + "/jigsaw" + std::to_string(piece + 1) + ".png";
}

std::string JigsawMenuLayer::getPieceName(int piece) { return "piece" + std::to_string(piece); }

// Quadrants 1 and 3 lie in the right half, 2 and 3 in the half with the larger y. In a tray of 400
// by 600, quadrant 3 with random (50, 100) gives (250, 400).
eng::Vec2 JigsawMenuLayer::quadrantPosition(eng::Size traySize, int quadrant, int randomX, int randomY) {
    const float halfWidth = traySize.width / 2, halfHeight = traySize.height / 2;
    float x = static_cast<float>(randomX), y = static_cast<float>(randomY);
    if (quadrant == 1 || quadrant == 3) x += halfWidth;
    if (quadrant == 2 || quadrant == 3) y += halfHeight;
    return eng::Vec2(x, y);
}

bool JigsawMenuLayer::init(int picture_, eng::Size size, std::vector<int>& pieces_, P012_Jigsaw* owner_) {
    if (!YRLayer::init()) return false;
    // Needed before the sprites are made, because createJigsawSprite() reads the content size.
    setContentSize(size);
    picture = picture_;
    owner = owner_;
    pieces = pieces_;
    initJigsawInMenu();
    return true;
}

void JigsawMenuLayer::initJigsawInMenu() {
    // Shuffles in place; with no piece or one piece the loop does not run.
    for (size_t p = 1; p < pieces.size(); ++p) std::swap(pieces[p], pieces[lrand48() % (p + 1)]);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Taking i % 4 spreads the pieces evenly: nine of them fall 3, 2, 2, 2.
        YRSprite* sprite = createJigsawSprite(picture, pieces[i], static_cast<int>(i % 4));
        if (!sprite) continue;
        addChild(sprite, static_cast<int>(i) + 1);
        sprite->noClickMoveEffect();
        sprite->saveCurrentPosition();
        sprite->saveCurrentRotation();
        P012_Jigsaw* scene = owner;
        sprite->setOnTouchAble([scene](eng::Node* n, YRTouchEvent* e) { return scene->onJigsawTouchAble(n, e); });
        sprite->setOnWillMoveTo([scene](eng::Node* n, YRTouchEvent* e) { return scene->onJigsawTouchMoved(n, e); });
        sprite->setOnTouchEnded([scene](eng::Node* n, YRTouchEvent* e) { scene->onJigsawTouchEnded(n, e); });
    }
}

YRSprite* JigsawMenuLayer::createJigsawSprite(int picture_, int piece, int quadrant) {
    YRSprite* sprite = YRSprite::create(getJigsawFileName(picture_, piece).c_str(), true);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Whole degrees from -kMaxTilt to kMaxTilt, which is 2 * kMaxTilt + 1 values.
    sprite->setRotation(static_cast<float>(YRUtils::randomInt(2 * kMaxTilt + 1) - kMaxTilt));
    const eng::Size size = getContentSize();
    const int x = YRUtils::randomInt(static_cast<int>(size.width / 2));
    const int y = YRUtils::randomInt(static_cast<int>(size.height / 2));
    sprite->setPosition(quadrantPosition(size, quadrant, x, y));
    // The tag is the piece number, not the shuffled index; getPieceSprite() relies on it.
    sprite->setTag(piece);
    sprite->setName(getPieceName(piece));  // how the autoplay bot finds it
    return sprite;
}

// Searches the direct children, so a piece moved to another parent gives null.
YRSprite* JigsawMenuLayer::getPieceSprite(int piece) const { return dynamic_cast<YRSprite*>(getChildByTag(piece)); }
