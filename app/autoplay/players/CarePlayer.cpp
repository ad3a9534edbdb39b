/*
 * Works through buckles, dog, sister and brother in that order. A stage that returns true claims
 * the call, with a gesture or just a wait; false means it has nothing left to do, and the next one
 * is asked. Gestures go through act, which stamps the time, and play then stays idle until the
 * settle time has passed, so that panels and flying things come to rest. The brother's stage
 * shifts that stamp to make the pause longer or shorter.
 */
#include "CarePlayer.h"

#include <cmath>

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"
#include "framework/nodes/YRBase.h"

namespace bot {

namespace {

constexpr double kSettleSeconds = 0.8;  // panels open in 0.4 s, things fly home in 0.4 s
constexpr double kZoomSeconds = 1.2;
constexpr float kBiteReach = 90.0f;     // screen units from the food's middle, zoomed in

// A null node skips the loop and counts as not shown, so results of find can be passed in
// directly.
bool shown(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return node != nullptr;
}

bool isOk(eng::Node* buckle) {
    YRBase* base = YRBase::convertToYRBase(buckle);
    return base && base->getUserString() == "ok";
}

bool isOpen(eng::Node* panel) { return panel && panel->getScaleX() > 0.99f; }

}  // namespace

void CarePlayer::act(PlayerContext& context, const std::string& what) {
    lastActionAt_ = context.sceneSeconds();
    waiting_ = what;
}

ScenePlayer::Verdict CarePlayer::play(PlayerContext& context) {
    // The waiting text stays as act set it, so during the pause it still names what the last
    // gesture should bring about.
    if (context.sceneSeconds() - lastActionAt_ < kSettleSeconds) return Verdict::Playing;
    if (buckle(context) || dog(context) || sister(context) || brother(context)) return Verdict::Playing;
    waiting_ = "the car to drive on";
    return Verdict::Playing;
}

bool CarePlayer::buckle(PlayerContext& context) {
    const char* const pairs[][2] = {{"bucklel", "portl"}, {"buckler", "portr"}, {"bucklez", "portz"}};
    bool all = true;
    for (const auto& pair : pairs) {
        eng::Node* buckle = context.find(pair[0]);
        eng::Node* port = context.find(pair[1]);
        // A missing buckle or port is passed over like a fastened one, so it cannot hold up the
        // stages that follow.
        if (!buckle || !port || isOk(buckle)) continue;
        all = false;
        // all is already false here, so the stage still claims the call if no other buckle can be
        // dragged.
        if (!context.isTouchable(buckle)) continue;  // still gliding back
        context.drag(buckle, context.worldCentre(port));
        act(context, std::string(pair[0]) + " to click in");
        return true;
    }
    if (!all) waiting_ = "a buckle to glide back";
    return !all;
}

// A stray tap can open the sister's music player out of turn; it covers the
// other buttons till it is closed.
bool CarePlayer::closeMusicPlayer(PlayerContext& context) {
    eng::Node* close = context.find("close");
    if (!shown(close) || !context.isTouchable(close)) return false;
    context.tap(close);
    act(context, "the music player a stray tap opened to close");
    return true;
}

bool CarePlayer::dog(PlayerContext& context) {
    // The dog is done once dogRight shows; the sister's and brother's stages end in the same way
    // on their own nodes.
    if (shown(context.find("dogRight"))) return false;
    eng::Node* panel = context.find("necklet_layer");
    eng::Node* button = context.find("button_dog");
    if (!isOpen(panel)) {
        if (!context.isTouchable(button)) {
            // The button may be out of reach because the music player lies over it, so that is
            // closed before settling down to wait.
            if (closeMusicPlayer(context)) return true;
            waiting_ = "the dog's button";
            return true;
        }
        context.tap(button);
        act(context, "the necklets to show");
        return true;
    }
    eng::Node* necklet = context.find("necklet2");
    eng::Node* neck = context.find("dogNeck");
    if (!necklet || !neck || !context.isTouchable(necklet)) {
        waiting_ = "a necklet to take";
        return true;
    }
    context.drag(necklet, context.worldCentre(neck));
    act(context, "the necklet to go on");
    return true;
}

bool CarePlayer::sister(PlayerContext& context) {
    if (shown(context.find("girlRight"))) return false;
    eng::Node* close = context.find("close");
    if (shown(close)) {
        eng::Node* right = context.find("right");
        // The song is changed once before the player is closed. The flag is set with the tap, not
        // with its effect, which is why tapMissed has to clear it when the tap did not take.
        if (!songChanged_ && context.isTouchable(right)) {
            context.tap(right);
            songChanged_ = true;
            act(context, "the next song");
            return true;
        }
        if (!context.isTouchable(close)) {
            waiting_ = "the music player to open";
            return true;
        }
        context.tap(close);
        act(context, "the music player to close");
        return true;
    }
    eng::Node* button = context.find("button_girl");
    if (!context.isTouchable(button)) {
        waiting_ = "the sister's button";
        return true;
    }
    context.tap(button);
    act(context, "the music player");
    return true;
}

bool CarePlayer::brother(PlayerContext& context) {
    if (shown(context.find("boyRight"))) return false;
    eng::Node* mouth = context.find("boy_mid");
    eng::Node* residue = context.find("residue");
    eng::Node* bib = context.find("boy_up");
    // Without the mouth or the bib there is nothing to aim at, so the stage gives up its claim.
    if (!mouth || !bib) return false;
    eng::Node* car = context.find("in");
    // The scene counts as zoomed when the parent of "in" has a scale that differs from 1 by more
    // than 0.001.
    const bool zoomed = car && car->getParent() && std::fabs(car->getParent()->getScaleX() - 1.0f) > 0.001f;
    // With the bib or the crumbs showing, a meal is under way and the code further down takes
    // over. Otherwise the view must be back at normal size before the food panel is opened.
    if (!shown(bib) && !shown(residue)) {  // nothing in his mouth yet
        if (zoomed) {
            waiting_ = "the zoom back out";
            return true;
        }
        eng::Node* panel = context.find("picnic_layer");
        if (!isOpen(panel)) {
            eng::Node* button = context.find("button_boy");
            if (!context.isTouchable(button)) {
                if (closeMusicPlayer(context)) return true;
                waiting_ = "the brother's button";
                return true;
            }
            context.tap(button);
            act(context, "the food to show");
            return true;
        }
        for (const char* name : {"food1", "food2", "food3", "food4"}) {
            eng::Node* food = context.find(name);
            if (!context.isTouchable(food)) continue;
            context.drag(food, context.worldCentre(mouth));
            // A new food starts the pattern of bites from its beginning.
            bites_ = 0;
            act(context, "the zoom onto his face");
            // Puts the stamp 1.2 s into the future, so play rests for 1.2 + 0.8 = 2 s while the
            // view zooms.
            lastActionAt_ += kZoomSeconds;
            return true;
        }
        waiting_ = "a food to give";
        return true;
    }
    eng::Node* hanky = context.find("hanky");
    if (shown(bib)) {
        // Bites radiating out from the middle of the food.
        const float angle = static_cast<float>(bites_) * 2.39996f;  // the golden angle
        const eng::Vec2 from = context.worldCentre(mouth);
        const float reach = kBiteReach * (0.4f + 0.6f * static_cast<float>(bites_ % 3) / 2.0f);
        context.drag(mouth, eng::Vec2(from.x + reach * std::cos(angle), from.y + reach * std::sin(angle)));
        ++bites_;
        act(context, "the food to be eaten");
        // Moving the stamp back by 0.4 s halves the pause, so bites follow one another faster than
        // other gestures.
        lastActionAt_ -= kSettleSeconds * 0.5;
        return true;
    }
    // Reached when the bib no longer shows, so the wiping comes after the eating.
    if (shown(residue) && hanky && context.isTouchable(hanky)) {
        const eng::Vec2 crumbs = context.worldCentre(residue);
        context.drag(hanky, eng::Vec2(crumbs.x - 160, crumbs.y));
        act(context, "the crumbs to be wiped away");
        lastActionAt_ -= kSettleSeconds * 0.5;
        return true;
    }
    waiting_ = "the brother to be done";
    return true;
}

// Of the taps made here only the one on "right" is remembered; the others are made again from what
// the scene shows.
void CarePlayer::tapMissed(const std::string& node) {
    if (node == "right") songChanged_ = false;
}

}  // namespace bot
