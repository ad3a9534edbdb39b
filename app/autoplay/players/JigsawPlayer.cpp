#include "JigsawPlayer.h"

#include <cstdio>

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"

namespace bot {
namespace {
std::string pieceName(int piece) { return "piece" + std::to_string(piece); }
std::string targetName(int piece) {
    char name[24];
    std::snprintf(name, sizeof name, "jigsaw10%02d", piece);
    return name;
}
}  // namespace

ScenePlayer::Verdict JigsawPlayer::play(PlayerContext& context) {
    // The scene waits a moment after its entrance before pieces may be held.
    if (context.sceneSeconds() < 0.5) return Verdict::Playing;
    eng::Node* top = nullptr;
    int topPiece = -1;
    bool anyInTray = false;
    for (int piece = 0; piece < kPieceCount; ++piece) {
        eng::Node* node = context.find(pieceName(piece));
        // A laid piece leaves the tray but keeps its name; it no longer takes touches.
        if (!node || !context.isTouchable(node)) continue;
        anyInTray = true;
        if (!top || node->getLocalZOrder() > top->getLocalZOrder()) {
            top = node;
            topPiece = piece;
        }
    }
    if (!anyInTray) {
        // A finished picture ends with the camera popping up; an unfinished one
        // only needs its last snap to settle. Then back to the map.
        eng::Node* camera = context.find("camera");
        const bool settled = (camera && context.isTouchable(camera)) || context.sceneSeconds() - lastDragAt_ > kSettleSeconds;
        eng::Node* back = context.find("back");
        if (settled && !leaving_ && back && context.isTouchable(back)) {
            context.tap(back);
            leaving_ = true;
        }
        waiting_ = leaving_ ? "the map after the back button" : "the finished picture's camera, or the last snap to settle";
        return Verdict::Playing;
    }
    eng::Node* target = context.find(targetName(topPiece));
    if (!target) {
        waiting_ = "the place of " + pieceName(topPiece);
        return Verdict::Playing;
    }
    context.drag(top, context.worldCentre(target));
    lastDragAt_ = context.sceneSeconds();
    waiting_ = "the snap of " + pieceName(topPiece);
    return Verdict::Playing;
}

std::string JigsawPlayer::waitingFor() const { return waiting_; }

void JigsawPlayer::tapMissed(const std::string& node) {
    if (node == "back") leaving_ = false;
}

}  // namespace bot
