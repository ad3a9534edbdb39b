/*
 * Turns argv into an AppOptions in one pass from left to right, with small parsers that check
 * numbers, times and sizes strictly. The first bad option stops the pass with a message, leaving
 * the options partly filled, so they are to be used only after a true result. A repeated option
 * overwrites its earlier value, except --shots, which adds to the list. Rules that concern two
 * options are checked after the pass, so their order on the command line does not matter.
 */
#include "AppOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace app {
namespace {

// Takes a whole decimal number from 0 to 100000000, which always fits an int. On failure *out
// keeps its value.
bool parseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise fail a
    // good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator: "12x" stops at the x and is refused.
    if (errno != 0 || *end != '\0' || value < 0 || value > 100000000) return false;
    *out = int(value);
    return true;
}

bool parseSeconds(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Written as a negated comparison so that NaN, which strtod accepts as text, is refused too;
    // the upper limit shuts out infinity.
    if (errno != 0 || *end != '\0' || !(value >= 0.0) || value > 1e7) return false;
    *out = value;
    return true;
}

// Splits at the first x: "1363x768" gives 1363 and 768. "800x600x2" fails because "600x2" is not a
// whole number, and a missing side fails as empty text. Zero passes parseInt, so it is refused
// here. The width may already be written when the height fails.
bool parseSize(const std::string& text, int* w, int* h) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInt(text.substr(0, x), w) && parseInt(text.substr(x + 1), h) && *w > 0 && *h > 0 && *w <= 16384 &&
           *h <= 16384;
}

}  // namespace

// This text is kept by hand: an option, default or range changed in parseAppOptions or AppOptions
// has to be changed here as well. It is a string literal, so the caller does not free it.
const char* appUsage() {
    return "usage: pelmora [options]\n"
           "Runs the game in a window, or headless (for tests, screenshots and the autoplay bot).\n"
           "  --headless            draw off-screen (EGL), fixed 1/60 s steps\n"
           "  --window WxH          frame size in pixels (default 1363x768)\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --shots T1,T2,...     write DIR/shot-T.png at these game times (seconds)\n"
           "  --out DIR             folder for --shots, made when missing (default .)\n"
           "  --screenshot FILE     write the last frame (with --frames or --seconds)\n"
           "  --showcase            run the engine showcase scene\n"
           "  --background-at S     send the game to the background at S seconds\n"
           "  --foreground-at S     bring it back at S seconds\n"
           "  --goto N@S            change to scene N (1-14) at S seconds, through the loading screen\n"
           "  --resources DIR       resource pack folder\n"
           "  --override DIR        folder searched before the pack\n"
           "  --writable DIR        folder for saved data\n"
           "  --scrambled           the pack is scrambled (key: PELMORA_RESOURCE_KEY, else the game's)\n"
           "  --record FILE         write every touch and key of the session to FILE\n"
           "  --replay FILE         play a recorded session back frame by frame\n"
           "  --seed N              seed every random draw of the run\n"
           "  --autoplay            the bot plays from launch; DIR/trace.txt and a shot per scene\n"
           "  --draw-every N        headless: draw one frame in N (faster; the game runs the same)\n"
           "  --verbose             print debug lines too\n"
           "  --help                this text\n"
           "example: pelmora --headless --seconds 8 --shots 1,4.5 --out shots\n";
}

bool parseAppOptions(int argc, const char* const argv[], AppOptions* options, std::string* error) {
    *options = AppOptions();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value, so the loop does not read it again as an option. The next
        // argument is taken as it stands, even when it begins with dashes.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--scrambled") {
            options->scrambled = true;
        } else if (arg == "--showcase") {
            options->showcase = true;
        } else if (arg == "--verbose") {
            options->verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--window") {
            if (!value(&text)) return false;
            if (!parseSize(text, &options->windowWidth, &options->windowHeight)) {
                *error = "--window wants WxH, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--frames") {
            if (!value(&text)) return false;
            if (!parseInt(text, &options->frames)) {
                *error = "--frames wants a whole number, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--seconds") {
            if (!value(&text)) return false;
            if (!parseSeconds(text, &options->seconds)) {
                *error = "--seconds wants a number of seconds, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--shots") {
            if (!value(&text)) return false;
            size_t start = 0;
            // The <= makes a trailing comma an error: after "1," start equals the size, and the
            // empty item is refused. For "1,4.5" the items are "1" and "4.5", after which start is
            // 6, past the size of 5, and the loop ends.
            while (start <= text.size()) {
                const size_t comma = std::min(text.find(',', start), text.size());
                const std::string item = text.substr(start, comma - start);
                double t = 0;
                if (!parseSeconds(item, &t)) {
                    *error = "--shots wants seconds like 0.5,2,10; bad item \"" + item + "\"";
                    return false;
                }
                options->shotTimes.push_back(t);
                // Kept at the same index as its time, since ShotList pairs the two lists by index.
                // The text is stored as typed, so "0.50" names shot-0.50.png.
                options->shotNames.push_back(item);
                start = comma + 1;
            }
        } else if (arg == "--background-at" || arg == "--foreground-at") {
            if (!value(&text)) return false;
            // Both options share one check; the pointer picks the field to fill.
            double* at = arg == "--background-at" ? &options->backgroundAt : &options->foregroundAt;
            if (!parseSeconds(text, at)) {
                *error = arg + " wants a number of seconds, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--draw-every") {
            if (!value(&text)) return false;
            // parseInt lets 0 through, but an interval of zero frames is refused.
            if (!parseInt(text, &options->drawEvery) || options->drawEvery < 1) {
                *error = "--draw-every wants a whole number of frames, 1 or more, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--autoplay") {
            options->autoplay = true;
        } else if (arg == "--goto") {
            if (!value(&text)) return false;
            const size_t at = text.find('@');
            // The order of the tests matters: the text is cut only once an @ is found, and the
            // range is tested only after the number is parsed. For "14@4" the @ is at 2, giving
            // scene 14 and time 4.
            if (at == std::string::npos || !parseInt(text.substr(0, at), &options->gotoScene) ||
                options->gotoScene < 1 || options->gotoScene > 14 || !parseSeconds(text.substr(at + 1), &options->gotoAt)) {
                *error = "--goto wants a scene number 1-14 and a time, like 14@4, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--record") {
            if (!value(&options->recordFile)) return false;
        } else if (arg == "--replay") {
            if (!value(&options->replayFile)) return false;
        } else if (arg == "--seed") {
            if (!value(&text)) return false;
            // Parsed into a local because parseInt fills an int while options->seed is a long.
            int seed = 0;
            if (!parseInt(text, &seed)) {
                *error = "--seed wants a whole number, got \"" + text + "\"";
                return false;
            }
            // Needed beside the number, because 0 is both a valid seed and the default.
            options->hasSeed = true;
            options->seed = seed;
        } else if (arg == "--out") {
            if (!value(&options->outDir)) return false;
        } else if (arg == "--screenshot") {
            if (!value(&options->screenshotFile)) return false;
        } else if (arg == "--resources") {
            if (!value(&options->resourcesDir)) return false;
        } else if (arg == "--override") {
            if (!value(&options->overrideDir)) return false;
        } else if (arg == "--writable") {
            if (!value(&options->writableDir)) return false;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    // Waits until the whole command line is read, so the clash is found whichever option comes
    // first.
    if (options->autoplay && !options->replayFile.empty()) {
        *error = "--autoplay and --replay both want to touch the game; pick one";
        return false;
    }
    // The test for an empty name comes first because both names are empty by default and would
    // compare equal. The names are compared as typed.
    if (!options->recordFile.empty() && options->recordFile == options->replayFile) {
        *error = "--record and --replay name the same file";
        return false;
    }
    return true;
}

}  // namespace app
