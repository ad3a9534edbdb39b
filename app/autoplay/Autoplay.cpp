/*
 * Runs the bot in step with the game. beforeStep drops the claims of the last press and sends the
 * finger's next frame, the nodes that take the touch are reported through onClaim, and afterStep
 * judges those claims, notices a new scene, lets a stray tap or the scene's player start the next
 * gesture and applies the time limits. Progress events and logged errors arrive between these
 * calls and are recorded for a later check. Success and failure both finish in end, which takes
 * effect once; after that the steps do nothing.
 */
#include "Autoplay.h"

#include <cstdio>

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/Loading.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/nodes/YRBase.h"
#include "players/Players.h"

namespace bot {
namespace {

constexpr const char* kTag = "autoplay";
// Measured from the last trace line, so a gesture or a progress event restarts it; it catches a
// bot that has gone silent.
constexpr double kStallSeconds = 60.0;
// Touching on and on with nothing to show for it is a stall too: no scene
// takes a child this long between entering, finishing and rewards.
constexpr double kProgressSeconds = 600.0;
constexpr int kMainLayerTag = 4004;

// Depth first, the node before its children, so with duplicate names the first one met wins. Null
// is accepted, which lets find run without a scene.
eng::Node* findByName(eng::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findByName(child, name)) return found;
    return nullptr;
}

std::string formatPoint(eng::Vec2 p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f %.1f", double(p.x), double(p.y));
    return buffer;
}

// "homepage/play" was taken by "play", and so was "play" itself.
bool claimNames(const std::string& claimer, const std::string& target) {
    // The target must be the whole last part of the path: for "homepage/play" the character before
    // "play" is a slash, while "replay" has an "e" there and does not match.
    if (claimer == target) return true;
    return claimer.size() > target.size() && claimer.compare(claimer.size() - target.size(), target.size(), target) == 0 &&
           claimer[claimer.size() - target.size() - 1] == '/';
}

}  // namespace

// Both generators come from the one seed, so a seed repeats both series; the XOR only makes them
// start differently.
Autoplay::Autoplay(const AutoplayOptions& options, eng::View& view, SaveScreen saveScreen)
    : options_(options), view_(view), saveScreen_(std::move(saveScreen)), finger_(view),
      random_(static_cast<std::mt19937::result_type>(options.seed)),
      strayRandom_(static_cast<std::mt19937::result_type>(options.seed) ^ 0x5eed57a7u) {}

// The observer captures this object, so it must be gone before the object is.
Autoplay::~Autoplay() { GameManager::setProgressObserver(nullptr); }

bool Autoplay::start() {
    const std::string path = options_.outDir + "/trace.txt";
    if (!trace_.open(path)) {
        eng::logError(kTag, "cannot write %s", path.c_str());
        return false;
    }
    // Set only once the trace is open, as each event writes to it. Events carry no time of their
    // own and get that of the latest step. A repeated event leaves the sets as they are but still
    // counts as progress.
    GameManager::setProgressObserver([this](const GameManager::ProgressEvent& event) {
        switch (event.kind) {
            case GameManager::ProgressEvent::Kind::GameFinished:
                progress_.finishedGames.insert(int(event.game));
                lastProgressAt_ = now_;
                trace_.write(now_, "finish " + std::to_string(int(event.game)));
                break;
            case GameManager::ProgressEvent::Kind::PieceWon:
                progress_.piecesWon.insert({event.picture, event.piece});
                lastProgressAt_ = now_;
                trace_.write(now_, "piece " + std::to_string(event.picture) + " " + std::to_string(event.piece));
                break;
            case GameManager::ProgressEvent::Kind::PiecePlaced:
                progress_.piecesPlaced.insert({event.picture, event.piece});
                lastProgressAt_ = now_;
                trace_.write(now_, "placed " + std::to_string(event.picture) + " " + std::to_string(event.piece));
                break;
        }
    });
    return true;
}

void Autoplay::beforeStep(double now) {
    now_ = now;
    if (over_) return;
    // An error noted since the last step ends the run before another touch goes out.
    failOnNotedError();
    if (over_) return;
    // Claims and target are renewed before the frame is sent, so claims it causes are matched with
    // this press and not the one before.
    pressClaims_.clear();
    pressTarget_ = finger_.pressTargetThisFrame();
    finger_.sendFrame();
}

// Claims count only while a named press is being checked; stray taps have no name and are ignored
// here.
void Autoplay::onClaim(const std::string& claimerName) {
    if (!pressTarget_.empty()) pressClaims_.push_back(claimerName);
}

void Autoplay::afterStep(double now) {
    now_ = now;
    if (over_) return;
    // Comes before the press check, so that a logged error is reported as the cause and not the
    // missed touch it may have led to.
    failOnNotedError();
    if (over_) return;
    checkPressClaimed();
    if (over_) return;
    watchScene();
    if (over_) return;
    // A stray tap uses the finger, so the player and the time limits wait for a later step.
    if (strayTouch()) return;
    // The player is asked only when the finger is idle, so gestures never overlap.
    if (player_ && !finger_.isBusy() && player_->play(*this) == ScenePlayer::Verdict::NothingLeft) {
        end("nothing is left to play");
        return;
    }
    // A negative limit means none. The small tolerance lets a sum of steps that falls just short,
    // such as 9.9999999999 for 10, count as reached.
    if (options_.seconds >= 0 && now_ + 1e-9 >= options_.seconds) {
        end("the time is up");
        return;
    }
    if (now_ - lastProgressAt_ > kProgressSeconds) {
        fail("no progress for 600 s in " + sceneName_ + " though the bot kept touching; its player was waiting for " +
             (player_ ? player_->waitingFor() : std::string("a scene it knows")));
        return;
    }
    if (now_ - trace_.lastLineSeconds() > kStallSeconds) {
        fail("no progress for 60 s in " + (sceneName_.empty() ? std::string("the start-up") : sceneName_) +
             "; its player was waiting for " + (player_ ? player_->waitingFor() : std::string("a scene it knows")));
    }
}

// Between the bot's gestures, now and then a tap anywhere a child's other
// hand might land. The menu strip at the top is left alone: a stray "back"
// would only make the trip longer. Nobody has to take the touch.
bool Autoplay::strayTouch() {
    if (options_.strayTouchesPerMinute <= 0 || finger_.isBusy() || sceneName_.empty()) return false;
    // Gaps are drawn evenly up to twice the mean: at 6 taps a minute the mean is 10 s, the first
    // tap comes within 20 s and later ones 0.2 to 20 s apart.
    const double meanGap = 60.0 / options_.strayTouchesPerMinute;
    if (nextStrayAt_ < 0) nextStrayAt_ = now_ + std::uniform_real_distribution<double>(0.0, 2 * meanGap)(strayRandom_);
    if (now_ < nextStrayAt_) return false;
    // Planned from now and not from the missed moment, so a long gesture is not followed by a
    // burst of late taps.
    nextStrayAt_ = now_ + std::uniform_real_distribution<double>(0.2, 2 * meanGap)(strayRandom_);
    constexpr float kMenuStrip = 120.0f;
    const eng::Size design = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 at(std::uniform_real_distribution<float>(0.0f, design.width)(strayRandom_),
                       std::uniform_real_distribution<float>(0.0f, design.height - kMenuStrip)(strayRandom_));
    trace_.write(now_, "stray " + formatPoint(at));
    // The empty name tells checkPressClaimed that nobody has to take this touch.
    finger_.tap(at, "");
    return true;
}

// A press the scene should have taken and did not is a failure: the child's
// finger would have done nothing there either.
void Autoplay::checkPressClaimed() {
    if (pressTarget_.empty()) return;
    const std::string target = pressTarget_;
    // Cleared at once, so each press is judged a single time.
    pressTarget_.clear();
    for (const std::string& claimer : pressClaims_)
        if (claimNames(claimer, target)) return;
    std::string took = pressClaims_.empty() ? "nothing" : pressClaims_.front();
    if (options_.strayTouchesPerMinute > 0) {
        // A stray tap may have changed what shows: the player looks again.
        trace_.write(now_, "missed " + target);
        eng::logWarn(kTag, "the %s scene did not take the touch on \"%s\" (it went to %s); trying again",
                     sceneName_.c_str(), target.c_str(), took.c_str());
        // Retries cannot go on for ever: the "missed" line restarts the 60 s clock but not the 600
        // s one.
        if (player_) player_->tapMissed(target);
        return;
    }
    fail("the " + sceneName_ + " scene did not take the touch on \"" + target + "\" (it went to " + took + ")");
}

// The scene's main layer carries the game's name for the scene it is; an
// entrance is over when no transition and no loading screen is running.
void Autoplay::watchScene() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* running = director->getRunningScene();
    if (!running || running->isTransition() || Loading::s_isLoading) return;
    eng::Node* layer = running->getChildByTag(kMainLayerTag);
    const std::string name = layer ? layer->getName() : "";
    // An entrance is recognised by a change of name, so the same scene seen on each step is
    // entered once.
    if (name.empty() || name == sceneName_) return;
    sceneName_ = name;
    sceneNumber_ = int(Common::getGameNumber(name));
    sceneEnteredAt_ = now_;
    lastProgressAt_ = now_;
    player_ = makePlayerFor(name);
    trace_.write(now_, "enter " + std::to_string(sceneNumber_) + " " + name);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", now_);
    // Scene 3 named X, entered at 12.5 s, gives enter-3-X-12.500.png. The picture is saved before
    // the check below, so an unknown scene is on record too.
    saveScreen_(options_.outDir + "/enter-" + std::to_string(sceneNumber_) + "-" + name + "-" + stamp + ".png");
    if (!player_) fail("no player knows the " + name + " scene");
}

// Builds a player and drops it again, so constructing one must not have effects on the game.
bool Autoplay::canPlay(const std::string& sceneName) const { return makePlayerFor(sceneName) != nullptr; }

eng::Node* Autoplay::find(const std::string& name) const {
    return findByName(eng::Director::getInstance()->getRunningScene(), name);
}

// One hidden ancestor is enough to rule the node out. A YRBase node must also be enabled and
// accept clicks or moves; other nodes pass on visibility alone.
bool Autoplay::isTouchable(eng::Node* node) const {
    if (!node) return false;
    for (eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (YRBase* touch = YRBase::convertToYRBase(node))
        return touch->isEnabled() && (touch->isClickAble() || touch->isMoveAble());
    return true;
}

// The middle of what the node shows: a skeleton has no content size and its
// origin is often at its feet, the very edge of what takes the touch.
eng::Vec2 Autoplay::worldCentre(eng::Node* node) const {
    const eng::Rect box = node->getBoundingBox();  // in the parent's space
    const eng::Vec2 middle(box.origin.x + box.size.width * 0.5f, box.origin.y + box.size.height * 0.5f);
    // The box is already in the parent's space, so the parent converts it; the node itself would
    // apply its own transform twice. A box at (100, 50) sized 40 by 20 gives (120, 60) to convert.
    return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
}

void Autoplay::tap(eng::Node* node) {
    if (node) tapAt(node, worldCentre(node));
}

void Autoplay::tapAt(eng::Node* node, eng::Vec2 at) {
    if (!node) return;
    trace_.write(now_, "tap " + formatPoint(at) + " " + node->getName());
    // The node's name travels with the gesture and becomes the target that checkPressClaimed looks
    // for.
    finger_.tap(at, node->getName());
}

void Autoplay::drag(eng::Node* node, eng::Vec2 toWorld) {
    if (!node) return;
    const eng::Vec2 from = worldCentre(node);
    trace_.write(now_, "drag " + formatPoint(from) + " " + formatPoint(toWorld) + " " + node->getName());
    finger_.drag(from, toWorld, node->getName());
}

void Autoplay::dragThrough(eng::Node* node, const std::vector<eng::Vec2>& worldPoints) {
    if (!node || worldPoints.empty()) return;
    const eng::Vec2 from = worldCentre(node);
    // The trace keeps only the start and the last point; the finger gets the whole path.
    trace_.write(now_, "drag " + formatPoint(from) + " " + formatPoint(worldPoints.back()) + " " + node->getName());
    finger_.dragThrough(from, worldPoints, node->getName());
}

void Autoplay::noteError(const std::string& line) {
    std::lock_guard<std::mutex> lock(errorMutex_);
    // Only the first line is kept, since later errors may just follow from it.
    if (notedError_.empty()) notedError_ = line;
}

void Autoplay::failOnNotedError() {
    std::string line;
    {
        // The lock covers the copy alone. fail logs an error itself, which can come back into
        // noteError on this thread, and a std::mutex cannot be locked twice.
        std::lock_guard<std::mutex> lock(errorMutex_);
        line = notedError_;
    }
    if (!line.empty()) fail("the game logged an error: " + line);
}

void Autoplay::interrupt(const std::string& why) {
    failOnNotedError();  // the error, not the quit it may have led to, is why the run failed
    // Has no effect if the noted error has already failed the run.
    fail(why);
}

void Autoplay::fail(const std::string& why) {
    if (over_) return;
    // Set before end is called, because end reads it to choose between "done" and "failed".
    failure_ = why;
    eng::logError(kTag, "%s", why.c_str());
    end(why);
}

void Autoplay::end(const std::string& why) {
    if (over_) return;
    over_ = true;
    eng::logInfo(kTag, "the run ends at %.3f s: %s", now_, why.c_str());
    trace_.write(now_, failure_.empty() ? "done" : "failed");
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", now_);
    saveScreen_(options_.outDir + "/end-" + stamp + ".png");
}

}  // namespace bot
