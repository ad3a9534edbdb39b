// assetgen: makes the game's resource pack from the sources in assets/.
//   assetgen --source <assets folder> --out <pack folder> [--cache <folder>] [--jobs N] [--no-sound]
//            [--preview <folder>]   (setup poses of the skeletons, to look at)
//            [--emoji <icons.json>] (the vector emoji set the object pictures come from)
// The same sources always give the same bytes; a mistake in a source is
// reported as file:line and makes the run fail.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "AssetSources.h"

namespace {

const char* const kUsage =
    "usage: assetgen --source DIR --out DIR [--cache DIR] [--jobs N] [--no-sound] [--preview DIR] [--emoji FILE]\n"
    "Makes the game's resource pack from the sources in assets/ (the build runs it). The same sources\n"
    "always give the same bytes; a mistake in a source is reported as file:line and fails the run.\n"
    "  --source DIR    the sources (assets/)\n"
    "  --out DIR       the pack to write\n"
    "  --cache DIR     made sounds kept between runs (default: OUT-cache)\n"
    "  --jobs N        sound programs run at once (default: the cores less one, at most 8)\n"
    "  --no-sound      skip the sounds\n"
    "  --preview DIR   also write the setup pose of every skeleton there, to look at\n"
    "  --emoji FILE    the vector emoji set's icons.json the object pictures come from\n"
    "  --help          this text\n"
    "example: assetgen --source assets --out /tmp/pack --preview /tmp/poses\n";

}  // namespace

int main(int argc, char** argv) {
    assetgen::GenerateOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "assetgen: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--source") options.source = value();
        else if (arg == "--out") options.out = value();
        else if (arg == "--cache") options.cache = value();
        else if (arg == "--jobs") {
            const std::string text = value();
            char* end = nullptr;
            const long jobs = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || jobs < 1 || jobs > 256) {
                std::fprintf(stderr, "assetgen: --jobs wants a number of jobs from 1 to 256, got \"%s\"\n",
                             text.c_str());
                return 2;
            }
            options.jobs = int(jobs);
        }
        else if (arg == "--no-sound") options.sounds = false;
        else if (arg == "--preview") options.preview = value();
        else if (arg == "--emoji") options.emoji = value();
        else {
            std::fprintf(stderr, "assetgen: %s is not an option\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (options.source.empty() || options.out.empty()) {
        std::fprintf(stderr, "assetgen: --source and --out are required\n%s", kUsage);
        return 2;
    }
    if (options.cache.empty()) options.cache = options.out + "-cache";
    if (options.jobs <= 0) {
        // The sound programs are single-threaded; leave a core for the rest of the build.
        unsigned cores = std::thread::hardware_concurrency();
        options.jobs = static_cast<int>(cores > 2 ? std::min(cores - 1, 8u) : 2u);
    }
    return assetgen::generatePack(options) ? 0 : 1;
}
