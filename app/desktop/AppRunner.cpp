#include "AppRunner.h"

#include <ctime>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "AppFolders.h"
#include "LaunchScreen.h"
#include "QuitSignals.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/GLContext.h"
#include "engine/window/WindowContext.h"
#include "engine/render/GLSceneRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderShutdown.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/layout/YRLayerJsonPreload.h"
#include "framework/platform/QVDecryptFileUtils.h"
#include "SessionTape.h"
#include "app/autoplay/Autoplay.h"

namespace app {
namespace {

constexpr const char* kTag = "pelmora";
constexpr double kStepSeconds = 1.0 / 60.0;
constexpr float kDesignWidth = 1363.0f;
constexpr float kDesignHeight = 768.0f;
constexpr const char* kLaunchPicture = "launch/launch.png";

// The --shots list in time order, written as the run passes each time.
class ShotList {
public:
    explicit ShotList(const AppOptions& options) : outDir_(options.outDir) {
        for (size_t i = 0; i < options.shotTimes.size(); ++i)
            shots_.push_back({options.shotTimes[i], options.shotNames[i]});
        std::stable_sort(shots_.begin(), shots_.end(), [](const Shot& a, const Shot& b) { return a.time < b.time; });
    }
    double lastTime() const { return shots_.empty() ? -1.0 : shots_.back().time; }
    bool allTaken() const { return next_ == shots_.size(); }

    // After a frame that ended at game time `now`; false when a picture could not be written.
    bool takeDue(double now, eng::GLContext& context) {
        bool ok = true;
        while (next_ < shots_.size() && now + 1e-9 >= shots_[next_].time) {
            const std::string path = outDir_ + "/shot-" + shots_[next_].name + ".png";
            ok = saveScreen(context, path) && ok;
            ++next_;
        }
        return ok;
    }

    static bool saveScreen(eng::GLContext& context, const std::string& path) {
        eng::Director* director = eng::Director::getInstance();
        if (!director->didDrawLastFrame()) director->drawNow();  // the draw interval left this frame out
        eng::AutoreleasePool::Scope pool;
        eng::Image* image = eng::Image::create();
        if (!context.readScreen(image) || !image->saveToFile(path, /*keepAlpha=*/false)) {
            eng::logError(kTag, "cannot write the screenshot %s", path.c_str());
            return false;
        }
        eng::logInfo(kTag, "wrote %s", path.c_str());
        return true;
    }

private:
    struct Shot {
        double time;
        std::string name;
    };
    std::vector<Shot> shots_;
    size_t next_ = 0;
    std::string outDir_;
};

int framesToRun(const AppOptions& options, const ShotList& shots) {
    int frames = options.frames;
    if (frames < 0 && options.seconds >= 0) frames = int(std::ceil(options.seconds / kStepSeconds - 1e-6));
    const int forShots = shots.lastTime() >= 0 ? int(std::floor(shots.lastTime() / kStepSeconds + 1e-6)) + 1 : -1;
    if (frames >= 0 && forShots > frames) {
        eng::logWarn(kTag, "running %d frames instead of %d to reach the last shot", forShots, frames);
        frames = forShots;
    }
    if (frames < 0) frames = forShots;
    return frames;  // -1: until the window closes (headless: one frame)
}

// False when a scrambled pack cannot be read with the key given.
bool setUpScrambling(const AppOptions& options) {
    if (!options.scrambled) return true;
    // Before anything is loaded: loader threads keep the reader they start with.
    QVDecryptFileUtils* layer = QVDecryptFileUtils::getInstance();
    if (!layer->setDecryptEnabled(true, QVDecryptFileUtils::keyFromSettings())) return false;
    std::string why;
    if (!layer->keyFitsPack(&why)) {
        eng::logError(kTag, "cannot read the scrambled pack: %s (set PELMORA_RESOURCE_KEY to its key)", why.c_str());
        return false;
    }
    return true;
}


// The app going to the background or coming back: the game's own handler
// (which pauses the director and the sound), else the director alone.
void setAppActive(const AppHooks& hooks, bool active) {
    eng::Director* director = eng::Director::getInstance();
    if (hooks.onActiveChanged) {
        hooks.onActiveChanged(active);
    } else if (active) {
        director->resume();
    } else {
        director->pause();
    }
}

int runHeadless(const AppOptions& options, eng::GLContext& context, ShotList& shots, eng::ManualClock& clock,
                const AppHooks& hooks, SessionTape& tape, bot::Autoplay* autoplay) {
    eng::Director* director = eng::Director::getInstance();
    auto setActive = [&](bool active) { setAppActive(hooks, active); };
    bool inBackground = false;
    int frames = framesToRun(options, shots);
    if (tape.isReplaying()) frames = std::max(frames, tape.replay()->endFrame + 1);
    if (autoplay && frames < 0) frames = INT_MAX;  // until the bot is done
    if (frames < 0) frames = 1;
    bool ok = true;
    double now = 0.0;  // game seconds at the end of the frame
    catchQuitSignals();
    for (int frame = 0; frame < frames && !director->hasEnded(); ++frame) {
        if (autoplay && autoplay->isOver()) break;
        if (quitSignalled()) {
            eng::logWarn(kTag, "asked to quit at %.3f s of game time", now);
            if (autoplay) autoplay->interrupt("the run was asked to quit");
            ok = false;
            break;
        }
        if (hooks.settleBackgroundWork) hooks.settleBackgroundWork();
        tape.beginFrame(frame);
        if (autoplay) autoplay->beforeStep(now);
        const double step = tape.stepFor(frame, kStepSeconds);
        clock.advanceSeconds(step);
        now += step;
        if (!inBackground && options.backgroundAt >= 0 && now + 1e-9 >= options.backgroundAt &&
            (options.foregroundAt < 0 || now < options.foregroundAt)) {
            inBackground = true;
            setActive(false);
        } else if (inBackground && options.foregroundAt >= 0 && now + 1e-9 >= options.foregroundAt) {
            inBackground = false;
            setActive(true);
        }
        director->step(float(step));
        tape.endFrame(frame, step);
        if (autoplay) autoplay->afterStep(now);
        ok = shots.takeDue(now, context) && ok;
        if (frame + 1 == frames && !options.screenshotFile.empty())
            ok = ShotList::saveScreen(context, options.screenshotFile) && ok;
        context.swapBuffers();
    }
    return ok ? 0 : 1;
}

int runWindow(const AppOptions& options, eng::WindowContext& window, ShotList& shots, const AppHooks& hooks,
              SessionTape& tape) {
    eng::Director* director = eng::Director::getInstance();
    eng::WindowCallbacks callbacks;
    callbacks.onActiveChanged = [&](bool active) { setAppActive(hooks, active); };
    callbacks.onResized = [director](int, int) { director->requestRedraw(); };
    callbacks.onExposed = [director] { director->requestRedraw(); };
    const int frames = framesToRun(options, shots);
    // A screenshot reads the frame just drawn, so runs that take them draw every frame.
    const bool takesShots = shots.lastTime() >= 0 || !options.screenshotFile.empty();
    director->setSkipsIdleFrames(!takesShots);
    double gameTime = 0.0;
    bool ok = true;
    using SteadyClock = std::chrono::steady_clock;
    const SteadyClock::time_point started = SteadyClock::now();
    SteadyClock::time_point deadline = started;
    bool inBackground = false;
    int looped = 0, drawn = 0;
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        tape.beginFrame(frame);  // before the window's events, so they are recorded in this frame
        if (!window.pumpEvents(*director->getView(), callbacks) || director->hasEnded()) break;
        // In a window the background times are wall-clock times: game time stops while paused.
        const double wall = std::chrono::duration<double>(SteadyClock::now() - started).count();
        if (!inBackground && options.backgroundAt >= 0 && wall >= options.backgroundAt &&
            (options.foregroundAt < 0 || wall < options.foregroundAt)) {
            inBackground = true;
            callbacks.onActiveChanged(false);
        } else if (inBackground && options.foregroundAt >= 0 && wall >= options.foregroundAt) {
            inBackground = false;
            callbacks.onActiveChanged(true);
        }
        if (tape.isReplaying()) {
            director->step(float(tape.stepFor(frame, kStepSeconds)));  // the recorded frame times
        } else {
            director->mainLoop();
        }
        ++looped;
        drawn += director->didDrawLastFrame() ? 1 : 0;
        gameTime += director->getDeltaTime();
        tape.endFrame(frame, director->getDeltaTime());
        ok = shots.takeDue(gameTime, window) && ok;
        if (frame + 1 == frames && !options.screenshotFile.empty())
            ok = ShotList::saveScreen(window, options.screenshotFile) && ok;
        if (director->didDrawLastFrame()) window.swapBuffers();
        // Where vsync does not hold the loop back (a virtual display), pace it
        // ourselves: deadlines a whole interval apart, so rounding never adds up.
        const auto interval = std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(director->getAnimationInterval()));
        deadline += interval;
        const SteadyClock::time_point now = SteadyClock::now();
        if (now < deadline) {
            std::this_thread::sleep_until(deadline);
        } else if (now - deadline > std::chrono::milliseconds(250)) {
            deadline = now;  // far behind (a stall): start afresh rather than race to catch up
        }  // a little behind: the next frames start at once until the pace is back
    }
    const double wall = std::chrono::duration<double>(SteadyClock::now() - started).count();
    eng::logInfo(kTag, "window: %d frames in %.2f s (%.2f a second), %d of them drawn", looped, wall,
                 wall > 0 ? looped / wall : 0.0, drawn);
    return ok ? 0 : 1;
}

// The seed the run starts from: a replay's own, else --seed, else the clock's
// (written into a recording so that it replays).
std::optional<long> seedFor(const AppOptions& options, const SessionRecording* replay) {
    if (replay) {
        if (options.hasSeed && options.seed != replay->seed)
            eng::logWarn(kTag, "--seed %ld ignored: the recording was made with seed %ld", options.seed, replay->seed);
        return replay->seed;
    }
    if (options.hasSeed) return options.seed;
    if (options.autoplay) return 1;  // a bot run is the same run every time unless asked otherwise
    if (!options.recordFile.empty()) return long(std::time(nullptr));
    return std::nullopt;
}

}  // namespace

int runApp(const AppOptions& options, const AppHooks& hooks) {
    std::string folderError;
    if (!applyFolders(options, &folderError)) {
        eng::logError(kTag, "%s", folderError.c_str());
        return 2;
    }
    if (!setUpScrambling(options)) return 1;
    std::optional<SessionRecording> replay;
    if (!options.replayFile.empty()) {
        std::string error;
        replay = SessionRecording::load(options.replayFile, &error);
        if (!replay) {
            eng::logError(kTag, "cannot replay: %s", error.c_str());
            return 1;
        }
    }
    eng::ContextAttributes attributes;
    attributes.width = replay ? replay->windowWidth : options.windowWidth;  // touches are in its pixels
    attributes.height = replay ? replay->windowHeight : options.windowHeight;

    std::unique_ptr<eng::GLContext> context;
    eng::WindowContext* window = nullptr;
    if (options.headless) {
        context = eng::HeadlessContext::create(attributes);
    } else {
        auto created = eng::WindowContext::create(attributes);
        window = created.get();
        context = std::move(created);
    }
    if (!context) return 1;  // the context logged why

    eng::Director* director = eng::Director::getInstance();
    eng::View* view = director->getView();
    view->setFrameSize(float(context->getWidth()), float(context->getHeight()));
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NoBorder);
    director->setAnimationInterval(kStepSeconds);
    eng::GLSceneRenderer sceneRenderer(context.get());
    LaunchScreen launchScreen(&sceneRenderer, kLaunchPicture);
    director->setSceneRenderer(&launchScreen);

    // Headless time is game time from the very first read, scene building included.
    eng::ManualClock clock;
    if (!window) clock.install();

    const std::optional<long> seed = seedFor(options, replay ? &*replay : nullptr);
    if (seed && hooks.seedRandom) hooks.seedRandom(*seed);
    SessionTape tape(*view, *director->getEventDispatcher());
    if (!options.recordFile.empty()) tape.startRecording(*seed, context->getWidth(), context->getHeight());
    if (replay) tape.startReplay(std::move(*replay));

    std::unique_ptr<bot::Autoplay> autoplay;
    if (options.autoplay) {
        if (window) {
            eng::logError(kTag, "--autoplay runs headless only; add --headless");
            eng::shutDownRendering();
            return 2;
        }
        bot::AutoplayOptions botOptions;
        botOptions.seed = seed.value_or(0);
        botOptions.seconds = options.seconds;
        botOptions.outDir = options.outDir;
        botOptions.strayTouchesPerMinute = options.strayTouches;
        eng::GLContext* screen = context.get();
        autoplay = std::make_unique<bot::Autoplay>(
            botOptions, *view, [screen](const std::string& path) { return ShotList::saveScreen(*screen, path); });
        if (!autoplay->start()) {
            eng::shutDownRendering();
            return 1;
        }
        bot::Autoplay* watcher = autoplay.get();
        tape.setClaimListener([watcher](const std::string& claimer) { watcher->onClaim(claimer); });
        // An error line from the game fails the run; the line is still printed.
        eng::setLogSink([watcher](eng::LogLevel level, const std::string& tag, const std::string& line) {
            std::fprintf(stderr, "[%s] %s: %s\n", eng::logLevelName(level), tag.c_str(), line.c_str());
            if (level == eng::LogLevel::Error && tag != "autoplay") watcher->noteError(tag + ": " + line);
        });
    }

    const FirstSceneFactory& factory = options.showcase ? hooks.showcaseScene : hooks.firstScene;
    eng::Scene* scene = factory ? factory() : nullptr;
    if (!scene) {
        eng::logError(kTag, "the %s scene could not be made", options.showcase ? "showcase" : "first");
        eng::shutDownRendering();
        return 1;
    }
    director->runWithScene(scene);
    if (!window) director->setDrawInterval(options.drawEvery);
    // Where a phone shows its launch screen, the window shows the launch picture.
    if (!options.showcase) launchScreen.cover(scene);

    ShotList shots(options);
    int result = window ? runWindow(options, *window, shots, hooks, tape)
                        : runHeadless(options, *context, shots, clock, hooks, tape, autoplay.get());
    if (result == 0 && !shots.allTaken()) eng::logWarn(kTag, "the run ended before every shot was taken");
    if (!options.recordFile.empty()) {
        std::string error;
        if (tape.saveRecording(options.recordFile, &error)) {
            eng::logInfo(kTag, "recorded the session in %s", options.recordFile.c_str());
        } else {
            eng::logError(kTag, "%s", error.c_str());
            result = 1;
        }
    }
    if (!tape.divergence().empty()) result = 1;
    if (autoplay) {
        if (!autoplay->isOver()) autoplay->interrupt("the game ended before the bot was done");
        eng::setLogSink(nullptr);
        if (autoplay->exitStatus() != 0) result = 1;
        autoplay.reset();
    }
    launchScreen.drop();
    // Workers first: a skeleton load must not outlive the caches it fills.
    YRLayerJsonPreload::destroyInstance();
    eng::shutDownRendering();
    return result == 0 && shots.allTaken() ? 0 : 1;
}

}  // namespace app
