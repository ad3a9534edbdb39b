#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Pack.h"

namespace assetgen {

// One sound file to make: the programs to run in a scratch folder (or a
// function writing the first file itself), ending with the result in "out".
struct SoundJob {
    std::string name;                           // pack path, e.g. sound/button.mp3
    std::string cacheKey;                       // everything the bytes depend on
    std::function<std::string()> renderSource;  // optional: bytes of in.wav, made in-process
    std::vector<std::vector<std::string>> commands;
};

// Reads sounds/catalogue.txt with effects.txt, voices.txt and music/*.tune
// and returns one job per catalogue line.
std::vector<SoundJob> planSounds(const std::string& soundsFolder);

// Runs the jobs on `workers` threads. A result already in the cache folder
// under the same key is reused. Every failure is reported with the file's
// name and the failing program's output; returns false if any job failed.
bool runSoundJobs(const std::vector<SoundJob>& jobs, const std::string& cacheFolder, int workers, Pack* pack);

}  // namespace assetgen
