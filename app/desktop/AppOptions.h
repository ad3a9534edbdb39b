#pragma once
#include <string>
#include <vector>

namespace app {

// What the command line asked for. Times are game seconds.
struct AppOptions {
    bool headless = false;
    int windowWidth = 1363;  // pixels
    int windowHeight = 768;
    int frames = -1;       // stop after this many frames (-1: no limit)
    double seconds = -1;   // stop after this much game time (-1: no limit)
    std::vector<double> shotTimes;       // write <outDir>/shot-<text>.png at these times
    std::vector<std::string> shotNames;  // the times as written, for the file names
    std::string outDir = ".";
    std::string screenshotFile;  // the last frame, with --frames
    bool showcase = false;
    // Headless stand-ins for the window losing focus and getting it back.
    double backgroundAt = -1;  // game seconds; -1: never
    double foregroundAt = -1;
    // A scene change by hand, as a button would ask for it; -1: none.
    int gotoScene = -1;
    double gotoAt = 0;
    std::string resourcesDir;
    std::string overrideDir;
    std::string writableDir;
    bool scrambled = false;  // the pack's files are scrambled: read them through the unscrambling layer
    // Session recording: every touch and key by frame, with the seed.
    std::string recordFile;
    std::string replayFile;  // feed a recording back in, frame-exactly
    bool autoplay = false;   // the bot plays the game from launch (trace in outDir)
    bool hasSeed = false;    // --seed: every random draw of the run starts here
    long seed = 0;
    int drawEvery = 1;     // headless: draw one frame in this many (pictures are always drawn)
    bool verbose = false;  // debug lines too
    bool help = false;
};

// Parses argv; false with `*error` set on a bad option (the caller prints usage).
bool parseAppOptions(int argc, const char* const argv[], AppOptions* options, std::string* error);
const char* appUsage();

}  // namespace app
