#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "BotFinger.h"
#include "PlayerContext.h"
#include "ScenePlayer.h"
#include "Trace.h"

namespace eng {
class View;
}

namespace bot {

struct AutoplayOptions {
    long seed = 0;
    double seconds = -1;  // game time limit; -1: until nothing is left to play
    std::string outDir = ".";
    // A child's stray taps between the bot's own gestures, about this many a
    // minute of game time, at seeded random places below the menu strip; 0: none.
    // With them, a touch the scene does not take is retried, not a failure.
    double strayTouchesPerMinute = 0;
};

// Plays the game from launch by touches alone: it sees which scene runs, hands
// it to that scene's player, sends the player's gestures through the view and
// writes the trace and a screenshot at each scene entry. The runner calls
// beforeStep and afterStep around each fixed step.
class Autoplay : public PlayerContext {
public:
    using SaveScreen = std::function<bool(const std::string& path)>;
    Autoplay(const AutoplayOptions& options, eng::View& view, SaveScreen saveScreen);
    ~Autoplay() override;

    bool start();  // false when the trace cannot be written
    void beforeStep(double now);
    void afterStep(double now);
    // Who took a touch the bot started (from the dispatcher, via the runner).
    void onClaim(const std::string& claimerName);
    // An error line the game logged: the run has failed. Called from the
    // log's sink, on any thread and under the log's lock, so it only notes
    // the line (failing here would log again and wait on that lock for
    // ever); the next step fails the run.
    void noteError(const std::string& line);
    // The run stopped before the bot was done (the game quit, frames ran out).
    void interrupt(const std::string& why);

    bool isOver() const { return over_; }
    int exitStatus() const { return failure_.empty() ? 0 : 1; }
    const std::string& failure() const { return failure_; }

    // PlayerContext
    eng::Node* find(const std::string& name) const override;
    bool isTouchable(eng::Node* node) const override;
    eng::Vec2 worldCentre(eng::Node* node) const override;
    void tap(eng::Node* node) override;
    void tapAt(eng::Node* node, eng::Vec2 world) override;
    void drag(eng::Node* node, eng::Vec2 toWorld) override;
    void dragThrough(eng::Node* node, const std::vector<eng::Vec2>& worldPoints) override;
    double sceneSeconds() const override { return now_ - sceneEnteredAt_; }
    const RunProgress& progress() const override { return progress_; }
    bool canPlay(const std::string& sceneName) const override;
    std::mt19937& random() override { return random_; }

private:
    void watchScene();
    bool strayTouch();
    void checkPressClaimed();
    void fail(const std::string& why);
    void failOnNotedError();
    void end(const std::string& why);
    std::string traceSceneName() const;

    AutoplayOptions options_;
    eng::View& view_;
    SaveScreen saveScreen_;
    Trace trace_;
    BotFinger finger_;
    std::mt19937 random_;
    std::mt19937 strayRandom_;  // apart from random_, so the players draw the same with or without
    double nextStrayAt_ = -1;
    double now_ = 0.0;

    std::string sceneName_;  // the entered scene, "" before the first
    int sceneNumber_ = 0;
    double sceneEnteredAt_ = 0.0;
    double lastProgressAt_ = 0.0;  // the last scene entered, game finished or piece won or placed
    std::unique_ptr<ScenePlayer> player_;
    RunProgress progress_;

    std::string pressTarget_;  // the node the last press aimed at, until its claims are checked
    std::vector<std::string> pressClaims_;
    bool over_ = false;
    std::string failure_;
    std::mutex errorMutex_;
    std::string notedError_;  // the first error line logged, until a step fails the run on it
};

}  // namespace bot
