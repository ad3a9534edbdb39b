#include "SandpitPlayer.h"

#include <cmath>
#include <vector>

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRSprite.h"

namespace bot {

namespace {

constexpr double kSettleSeconds = 0.8;   // a tool flies home, a pile fades, a bucket slides
constexpr float kDropWindow = 60.0f;     // the rope is over her when this close
const eng::Vec2 kNozzleFromGrip(-75, 15);  // the drier blows left of where it is held

bool shown(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return node != nullptr;
}

eng::Vec2 worldOf(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

std::string withoutState(std::string picture) {  // chips show "_1" idle and "_2" held
    const size_t at = picture.rfind("_1.png");
    if (at != std::string::npos) picture.replace(at, 6, "_2.png");
    return picture;
}

// The shovel first jumps to the finger (0.2 s); only then does it follow it.
// A point given twice holds the finger there.
std::vector<eng::Vec2> holdThenGo(eng::Vec2 from, eng::Vec2 to) { return {from, from, to}; }

}  // namespace

bool SandpitPlayer::rest(PlayerContext& context, double seconds) {
    return context.sceneSeconds() - lastGestureAt_ < seconds;
}

ScenePlayer::Verdict SandpitPlayer::play(PlayerContext& context) {
    if (rest(context, kSettleSeconds)) return Verdict::Playing;
    if (playPuzzle(context) || playShoes(context) || playRope(context) || playTools(context))
        lastGestureAt_ = context.sceneSeconds();
    return Verdict::Playing;
}

bool SandpitPlayer::playRope(PlayerContext& context) {
    eng::Node* down = context.find("downButton");
    eng::Node* up = context.find("upButton");
    if (up && context.isTouchable(up) && shown(up) && worldOf(up).y > 0) {
        waiting_ = "her to come out of the sand";
        context.tap(up);
        return true;
    }
    if (!down || !context.isTouchable(down)) return false;
    eng::Node* rope = context.find("rope");
    eng::Node* target = context.find("rope_H");
    eng::Node* top = context.find("pos1");
    if (!rope || !target || !top || worldOf(down).y < 0) {
        waiting_ = "the down button";
        return false;
    }
    waiting_ = "the rope to swing over her";
    // At the top; coming in from above it would drop short of her.
    const bool atTop = std::fabs(worldOf(rope).y - worldOf(top).y) < 0.5f;
    if (!atTop || std::fabs(worldOf(rope).x - worldOf(target).x) > kDropWindow) return false;
    context.tap(down);
    lastGestureAt_ = context.sceneSeconds() + 0.7;  // let it drop and check
    return false;
}

bool SandpitPlayer::playTools(PlayerContext& context) {
    // While the finger shows the way to her hair, only the hairpin works.
    auto* hairpin = dynamic_cast<YRSprite*>(context.find("debris"));
    auto* sister = dynamic_cast<YRSkeletonAnimation*>(context.find("sister"));
    if (hairpin && sister && context.isTouchable(hairpin) &&
        hairpin->getSpriteFileName().find("hairpin") != std::string::npos) {
        waiting_ = "the hairpin to go in her hair";
        context.drag(hairpin, sister->getBoneWorldPosition("hairpin"));
        return true;
    }
    auto* drier = context.find("drier");
    if (drier && context.isTouchable(drier)) {
        for (int n = 1; n <= 6; ++n) {
            auto* patch = dynamic_cast<YRSprite*>(context.find("sand" + std::to_string(n)));
            if (!patch || !shown(patch)) continue;
            waiting_ = "the sand patches to blow away";
            // Held at its middle, the drier blows from its nozzle: rub to and fro
            // so that the nozzle stays on the patch for a couple of hundred moves.
            const eng::Vec2 over = context.worldCentre(patch) - kNozzleFromGrip;
            std::vector<eng::Vec2> path{over};
            for (int leg = 0; leg < 64; ++leg) path.push_back(over + eng::Vec2(leg % 2 ? 24.0f : -24.0f, 0));
            context.dragThrough(drier, path);
            return true;
        }
    }
    auto* icebag = context.find("icebag");
    if (icebag && context.isTouchable(icebag)) {
        for (int n = 1; n <= 3; ++n) {
            eng::Node* swelling = context.find("swollen" + std::to_string(n));
            if (!swelling || !shown(swelling)) continue;
            waiting_ = "the swellings to be cooled";
            context.drag(icebag, context.worldCentre(swelling));
            lastGestureAt_ = context.sceneSeconds() + 1.5;  // the bag squeezes for 1.2 s
            return false;
        }
    }
    if (hairpin && context.isTouchable(hairpin)) {
        waiting_ = "the hairpin puzzle";
        context.tap(hairpin);
        return true;
    }
    eng::Node* shovel = context.find("shovel");
    if (shovel && context.isTouchable(shovel) && shown(shovel)) {
        waiting_ = "the shoes dialog";
        context.tap(shovel);
        return true;
    }
    waiting_ = "the next tool";
    return false;
}

bool SandpitPlayer::playPuzzle(PlayerContext& context) {
    for (int set = 1; set <= 3; ++set) {
        // Only the layer of the hairpin being mended shows, and only while the puzzle is open.
        eng::Node* layer = context.find("chip" + std::to_string(set) + "_layer");
        if (!shown(layer)) continue;
        waiting_ = "a chip for the hairpin";
        eng::Node* targets = layer->getChildByName("ori_layer");
        eng::Node* pieces = layer->getChildByName("tool_layer");
        if (!targets || !pieces) return true;
        for (eng::Node* child : pieces->getChildren()) {
            auto* piece = dynamic_cast<YRSprite*>(child);
            if (!piece || !shown(piece) || !context.isTouchable(piece)) continue;
            for (eng::Node* place : targets->getChildren()) {
                auto* target = dynamic_cast<YRSprite*>(place);
                if (!target || target->getSpriteFileName() != withoutState(piece->getSpriteFileName())) continue;
                context.drag(piece, context.worldCentre(target));
                return true;
            }
        }
        return true;  // the pieces left are the other hairpins'
    }
    return false;
}

bool SandpitPlayer::playShoes(PlayerContext& context) {
    if (!shown(context.find("footAni"))) return false;  // the shoes dialog is closed
    auto* shovel = dynamic_cast<YRSkeletonAnimation*>(context.find("shovelAni"));
    eng::Node* bucket = context.find("bucket");
    if (!shovel || !bucket || !context.isTouchable(shovel) || shovel->getNumberOfRunningActions() > 0) {
        waiting_ = "the shovel";
        return true;
    }
    if (shovel->getUserTag() > 0.5f) {
        if (context.worldCentre(bucket).x < 0 || bucket->getNumberOfRunningActions() > 0) {
            waiting_ = "the bucket";
            return true;
        }
        waiting_ = "the sand to go into the bucket";
        context.dragThrough(shovel, holdThenGo(context.worldCentre(shovel), context.worldCentre(bucket)));
        lastGestureAt_ = context.sceneSeconds() + 1.0;  // tipping it out
        return false;
    }
    for (const char* side : {"sandL", "sandR"})
        for (int n = 1; n <= 2; ++n) {
            auto* pile = dynamic_cast<YRSprite*>(context.find(side + std::to_string(n)));
            if (!pile || !shown(pile) || pile->getOpacity() < 255) continue;
            waiting_ = "a pile of sand in her shoes";
            context.dragThrough(shovel, holdThenGo(context.worldCentre(shovel), worldOf(pile) + eng::Vec2(30, 80)));
            return true;
        }
    waiting_ = "the shoes dialog to close";
    return true;
}

}  // namespace bot
