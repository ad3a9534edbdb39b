#pragma once
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/math/Size.h"
#include "framework/nodes/YRLayer.h"

class P012_Jigsaw;
class YRSprite;

// The tray of loose pieces: the won, unplaced pieces shuffled, spread over
// its four quarters in turn and tilted. Their touches go to the scene.
class JigsawMenuLayer : public YRLayer {
public:
    static constexpr int kMaxTilt = 20;  // degrees either way

    static JigsawMenuLayer* create(int picture, eng::Size size, std::vector<int>& pieces, P012_Jigsaw* owner);
    static std::string getJigsawFileName(int picture, int piece);
    // A tray piece's node name: "piece" + its number.
    static std::string getPieceName(int piece);
    // Where a piece of the given quarter lands, from two random draws in
    // [0, half width) and [0, half height): quarters 0-3 are lower left, lower
    // right, upper left, upper right.
    static eng::Vec2 quadrantPosition(eng::Size traySize, int quadrant, int randomX, int randomY);

    using YRLayer::init;
    bool init(int picture, eng::Size size, std::vector<int>& pieces, P012_Jigsaw* owner);
    YRSprite* createJigsawSprite(int picture, int piece, int quadrant);
    void initJigsawInMenu();

    const std::vector<int>& getPieces() const { return pieces; }
    YRSprite* getPieceSprite(int piece) const;

protected:
    JigsawMenuLayer() = default;
    friend struct eng::Creator;

private:
    int picture = -1;
    std::vector<int> pieces;
    P012_Jigsaw* owner = nullptr;  // the scene, which holds this tray
};
