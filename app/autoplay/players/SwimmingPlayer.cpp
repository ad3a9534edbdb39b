/*
 * Plays the scene one gesture at a time: a call to play() looks up the nodes, works out from their
 * visibility, animation and position what is still to be done, makes at most one drag and returns
 * Playing. No progress is stored between calls except the text for waitingFor(), so a drag that
 * failed is simply tried again. The order of the blocks in play() is the priority: the zoomed-in
 * bandaging comes first, then seaweed, ointment, hammer, pliers, tweezers and the choice of a
 * swelling. A block whose tool is missing, not ready or out of work lets control fall to the next.
 */
#include "SwimmingPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRBase.h"

namespace bot {

namespace {

// The order matters: play() pairs swelling k with kAnimals[k - 1], so swelling001 belongs to the
// octopus and swelling003 to the fish.
const char* const kAnimals[] = {"octopus", "crab", "fish"};
const eng::Vec2 kContainerSlide(700, 0);
// Where the bandage goes round each swelling, as parts of its rectangle.
const eng::Vec2 kWrapPath[3][4] = {
    {{0.1f, 0.9f}, {0.9f, 0.6f}, {0.1f, 0.3f}, {0.9f, 0.1f}},
    {{0.667f, 0.197f}, {0.903f, 0.244f}, {0.667f, 0.295f}, {0.853f, 0.418f}},
    {{0.326f, 0.188f}, {0.092f, 0.219f}, {0.333f, 0.289f}, {0.143f, 0.379f}},
};

// Pads the number to three digits, so numbered("wound", 3) gives "wound003". Names that do not fit
// the 48-byte buffer are cut short by snprintf.
std::string numbered(const char* prefix, int n, const char* suffix = "") {
    char name[48];
    std::snprintf(name, sizeof name, "%s%03d%s", prefix, n, suffix);
    return name;
}

// Enabled and taking touches, shown or not (a working tool waits hidden on its icon).
bool ready(eng::Node* node) {
    YRBase* touch = YRBase::convertToYRBase(node);
    return touch && touch->isEnabled() && (touch->isMoveAble() || touch->isClickAble());
}

// A node that does not convert to YRBase gives a default rectangle, so callers check the node
// itself before trusting the result.
eng::Rect rectOf(eng::Node* node) {
    YRBase* base = YRBase::convertToYRBase(node);
    return base ? base->getContentRectInWorld() : eng::Rect();
}

// Where a container stands once it has come in.
eng::Vec2 inPlace(PlayerContext& context, eng::Node* container) {
    // A centre left of the screen edge means the container is still out, so the slide is added: x
    // = -200 becomes 500. From zero upwards the position is taken as it is.
    eng::Vec2 at = context.worldCentre(container);
    if (at.x < 0) at = at + kContainerSlide;
    return at;
}

// The tweezers take a spine as soon as their rectangle meets it and then settle this far from it.
const eng::Vec2 kTweezersOnSpine(40, 25);
constexpr float kFingerStep = 12.0f;  // about what the finger moves in a frame

// The first shown spine the tweezers' rectangle meets on the straight way from where they are to `to`.
int firstSpineMet(PlayerContext& context, eng::Node* tweezers, eng::Vec2 to) {
    // Samples the straight way at most kFingerStep apart: a way of 100 units takes 9 steps and so
    // 10 positions, both ends included. At least one step is kept so that t never divides by zero
    // when the tweezers are already there. If several spines are met at the same position, the
    // lowest number wins; 0 means that none was met.
    const eng::Rect home = rectOf(tweezers);
    const eng::Vec2 from = context.worldCentre(tweezers);
    const float length = from.distance(to);
    const int steps = std::max(1, int(std::ceil(length / kFingerStep)));
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        eng::Rect at = home;
        at.origin = home.origin + (to - from) * t;
        for (int n = 1; n <= 8; ++n) {
            eng::Node* spine = context.find(numbered("urchin", n));
            if (spine && spine->isVisible() && at.intersectsRect(rectOf(spine))) return n;
        }
    }
    return 0;
}

// A shown spine that the tweezers meet first on their way to it, so the one taken is the one
// aimed at (taking another on the way would leave the tweezers off the finger's line). 0: none.
int spineToPick(PlayerContext& context, eng::Node* tweezers) {
    // The fallback is the lowest-numbered shown spine, used when no spine can be reached without
    // meeting another first. The result is therefore 0 only when no spine is shown.
    int fallback = 0;
    for (int n = 1; n <= 8; ++n) {
        eng::Node* spine = context.find(numbered("urchin", n));
        if (!spine || !spine->isVisible()) continue;
        if (!fallback) fallback = n;
        const int met = firstSpineMet(context, tweezers, context.worldCentre(spine));
        if (met == n) return n;
    }
    return fallback;
}

// The cast gives null for a null node as well as for one of another kind, so callers may pass
// either.
std::string animationOf(eng::Node* node) {
    auto* skeleton = dynamic_cast<YRSkeletonAnimation*>(node);
    return skeleton ? skeleton->getPlayingAnimationName() : "";
}

}  // namespace

ScenePlayer::Verdict SwimmingPlayer::play(PlayerContext& context) {
    // Bandaging happens zoomed in on one swelling: the one drawn large.
    eng::Node* zoomedOn = nullptr;
    int zoomedK = 0;
    const eng::Vec2 middle(1363 / 2.0f, 768 / 2.0f);
    // Serves both as the limit and as the running minimum: a swelling counts as zoomed on only
    // within 120 of the middle, and the closest one wins.
    float nearest = 120;
    for (int k = 1; k <= 3; ++k) {
        eng::Node* swelling = context.find(numbered("swelling", k));
        const eng::Rect r = rectOf(swelling);
        const float off = eng::Vec2(r.getMidX(), r.getMidY()).distance(middle);
        if (swelling && swelling->isVisible() && r.size.width > 150 && off < nearest) {
            nearest = off;
            zoomedOn = swelling;
            zoomedK = k;
        }
    }
    // Every path in this block returns, so no other tool is touched while the view is zoomed in.
    if (zoomedOn) {
        const eng::Rect r = rectOf(zoomedOn);
        if (eng::Node* roll = context.find("roll")) {
            if (!ready(roll)) {
                waiting_ = "the bandage roll at its start";
                return Verdict::Playing;
            }
            std::vector<eng::Vec2> path;
            // Point 0 is not dragged to, since the roll is expected to wait there; it only gives
            // the direction of the first stroke.
            for (int i = 1; i < 4; ++i) {
                const eng::Vec2 f = kWrapPath[zoomedK - 1][i];
                // The overshoot follows the direction of the stroke. For the first swelling the
                // points go right, left, right, so 8 is added, taken off and added again; with a
                // rectangle 200 wide starting at x = 100, the first point lies at 100 + 180 + 8 =
                // 288.
                const float past = f.x >= kWrapPath[zoomedK - 1][i - 1].x ? 8.0f : -8.0f;  // a little beyond
                path.push_back(eng::Vec2(r.getMinX() + f.x * r.size.width + past, r.getMinY() + f.y * r.size.height));
            }
            context.dragThrough(roll, path);
            waiting_ = "the bandage wound round";
            return Verdict::Playing;
        }
        eng::Node* menu = context.find("rollerMenu");
        eng::Node* first = context.find("roller001");
        // The menu must have its centre left of x = 1000 before a roll is pulled from it; until
        // then the player only waits.
        if (menu && first && ready(first) && context.worldCentre(menu).x < 1000) {
            const eng::Vec2 from = context.worldCentre(first);
            const eng::Vec2 at(r.getMidX(), r.getMidY());
            // Pulls the roll 60 to the left out of the menu first, then across to the middle of
            // the swelling.
            context.dragThrough(first, {from - eng::Vec2(60, 0), at, at});
            waiting_ = "a roll on the swelling";
            return Verdict::Playing;
        }
        waiting_ = "the roll menu";
        return Verdict::Playing;
    }

    eng::Node* hint = context.find("hint");
    eng::Node* scissors = context.find("scissors2");
    eng::Node* firstWeed = context.find("seaweed003_001");
    // A first weed that is turned at all ends this step, so the scissors are left alone from then
    // on.
    if (scissors && hint && firstWeed && firstWeed->getRotation() == 0 && ready(scissors)) {
        const eng::Rect line = rectOf(hint);
        // Cutting takes two calls. The first drags the scissors to the middle of the hint; a later
        // one finds them within 40 of this point beside its lower right corner and makes the cut.
        // For a hint spanning x 400 to 500 and y 200 to 400 the point is (530, 175), and the cut
        // runs at the scissors' own x to y = 460.
        const eng::Vec2 engagedAt(line.getMaxX() + 30, line.getMinY() - 25);
        const eng::Vec2 at = context.worldCentre(scissors);
        if (at.distance(engagedAt) < 40) {
            context.dragThrough(scissors, {eng::Vec2(at.x, line.getMaxY() + 60)});
            waiting_ = "the seaweed to be cut";
        } else {
            context.drag(scissors, eng::Vec2(line.getMidX(), line.getMidY()));
            waiting_ = "the scissors at the cutting line";
        }
        return Verdict::Playing;
    }

    eng::Node* tube = context.find("ointment2");
    eng::Node* ointmentIcon = context.find("ointment");
    YRBase* ointmentTouch = YRBase::convertToYRBase(ointmentIcon);
    // The tube alone is not enough: once the icon's user string is "star", the ointment step is
    // passed over.
    if (tube && ready(tube) && ointmentTouch && ointmentTouch->getUserString() != "star") {
        std::vector<eng::Vec2> path;
        for (int n = 1; n <= 6; ++n) {
            eng::Node* graze = context.find(numbered("wound", n));
            if (!graze || !graze->isVisible() || graze->getTag() == 4040) continue;
            const eng::Vec2 at = context.worldCentre(graze);
            path.push_back(at);
            // Rubs by swinging 8 to the right and 8 to the left of the centre, 24 points for each
            // graze. All grazes that remain go into one stroke, so six of them make a path of 150
            // points.
            for (int i = 0; i < 24; ++i) path.push_back(at + eng::Vec2(i % 2 ? -8.0f : 8.0f, 0));
        }
        if (!path.empty()) {
            context.dragThrough(tube, path);
            waiting_ = "the grazes to heal";
            return Verdict::Playing;
        }
    }

    eng::Node* hammer = context.find("hammer2");
    if (hammer && ready(hammer))
        for (const char* name : kAnimals) {
            eng::Node* animal = context.find(name);
            // Only an animal playing "animation1" is hit, one in each call, so the next is chosen
            // from fresh animation states.
            if (!animal || animationOf(animal) != "animation1") continue;
            context.drag(hammer, context.worldCentre(animal));
            waiting_ = std::string("the ") + name + " to be bonked";
            return Verdict::Playing;
        }

    eng::Node* pliers = context.find("pliers2");
    eng::Node* bucket = context.find("bucket");
    if (pliers && bucket && ready(pliers))
        for (const char* name : kAnimals) {
            eng::Node* animal = context.find(name);
            // An animal with the bucket's own parent and z-order counts as already dropped in, and
            // is not gripped again.
            if (!animal || !animal->isVisible() || animationOf(animal) != "animation3" ||
                (animal->getParent() == bucket->getParent() && animal->getLocalZOrder() == bucket->getLocalZOrder()))
                continue;
            const eng::Vec2 grip = context.worldCentre(animal);
            // Aims a full bucket height above the bucket's centre, at the place where it stands
            // after sliding in. With its centre at (-200, 150) and a height of 180, the target is
            // (500, 330).
            const eng::Vec2 into = inPlace(context, bucket) + eng::Vec2(0, rectOf(bucket).size.height);
            context.dragThrough(pliers, {grip, grip, into, into});
            waiting_ = std::string("the ") + name + " in the bucket";
            return Verdict::Playing;
        }

    eng::Node* tweezers = context.find("tweezers2");
    eng::Node* plate = context.find("plate");
    if (tweezers && plate && ready(tweezers))
        if (const int n = spineToPick(context, tweezers)) {
            eng::Node* spine = context.find(numbered("urchin", n));
            const eng::Vec2 grip = context.worldCentre(spine);
            // The tweezers take the spine and settle a little off it, then follow the finger's moves
            // from there: aim the finger so that the tweezers, not the finger, come onto the plate.
            const eng::Vec2 drop = inPlace(context, plate) - kTweezersOnSpine;
            // With the plate at (500, 200) the finger ends at (460, 175), which puts the tweezers,
            // 40 and 25 further on, at the plate's centre.
            context.dragThrough(tweezers, {grip, grip, drop, drop});
            waiting_ = "a spine on the plate";
            return Verdict::Playing;
        }

    eng::Node* bandage = context.find("bandage");
    if (bandage && ready(bandage) && context.isTouchable(bandage))
        for (int k = 1; k <= 3; ++k) {
            eng::Node* swelling = context.find(numbered("swelling", k));
            eng::Node* animal = context.find(kAnimals[k - 1]);
            // A swelling is due when it is shown, has no bandaged node of its number yet and its
            // animal exists but is hidden. One whose animal is still in view has to wait.
            if (!swelling || !swelling->isVisible() || context.find(numbered("bandaged", k)) || !animal ||
                animal->isVisible())
                continue;
            context.drag(bandage, context.worldCentre(swelling));
            waiting_ = "the bandage on a swelling";
            return Verdict::Playing;
        }
    // Reached when no tool has anything to do at the moment, for example while one is not ready;
    // the next call looks again.
    waiting_ = "the boy to be treated";
    return Verdict::Playing;
}

}  // namespace bot
