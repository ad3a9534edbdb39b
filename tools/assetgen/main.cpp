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
        if (arg == "--source") options.source = value();
        else if (arg == "--out") options.out = value();
        else if (arg == "--cache") options.cache = value();
        else if (arg == "--jobs") options.jobs = std::atoi(value().c_str());
        else if (arg == "--no-sound") options.sounds = false;
        else if (arg == "--preview") options.preview = value();
        else if (arg == "--emoji") options.emoji = value();
        else {
            std::fprintf(stderr,
                         "usage: assetgen --source <assets> --out <pack> [--cache <folder>] [--jobs N] [--no-sound] [--preview <folder>] [--emoji <icons.json>]\n");
            return 2;
        }
    }
    if (options.source.empty() || options.out.empty()) {
        std::fprintf(stderr, "assetgen: --source and --out are required\n");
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
