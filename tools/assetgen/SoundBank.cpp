/*
 * Turns the sound catalogue into command lists for sox, espeak-ng and lame, then runs those lists
 * and hands the finished bytes to the pack. Planning happens on the calling thread and throws at
 * the first source mistake, so no program starts from a faulty catalogue. Running spreads the jobs
 * over worker threads, where a failed job is reported and the others carry on. The two halves meet
 * in the cache key: it is built from the planned commands, and later names the cached file that
 * lets a job skip its programs.
 */
#include "SoundBank.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "Process.h"
#include "SourceText.h"
#include "Tune.h"

namespace assetgen {
namespace {

// Bump when the way sounds are made changes, so cached results are redone.
constexpr const char* kSoundRecipeVersion = "sound-v1";

struct Speaker {
    std::string voice;
    std::string speed, pitch;
};

// The hash names the cache files, so changing either constant makes every cached result
// unfindable. Bytes are taken as unsigned char because a negative char would sign-extend and flip
// the high bits too; the multiplication wraps modulo 2^64.
uint64_t fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Zero-padded to 16 hex digits, so all names have the same width; the 17th char holds the
// terminator.
std::string hexKey(const std::string& key) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
    return text;
}

// Returns the text after the last dot without changing case, so "a.MP3" gives "MP3", which
// planSounds rejects.
std::string extensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// The last step of every sound: LAME for .mp3, the normalised PCM for .wav.
void addEncoder(SoundJob* job, const std::string& bitrate) {
    if (extensionOf(job->name) == "mp3") {
        job->commands.push_back({"lame", "--quiet", "--noreplaygain", "-m", "m", "-b", bitrate, "level.wav", "out"});
    } else {
        job->commands.push_back({"sox", "-R", "-D", "level.wav", "-b", "16", "-t", "wav", "out"});
    }
}

// The \x1f after each argument keeps {"ab", "c"} apart from {"a", "bc"}, and the newline keeps
// commands apart. A changed preset, voice or bitrate therefore gives a new key.
std::string joinCommands(const SoundJob& job) {
    std::string text = kSoundRecipeVersion;
    for (const auto& command : job.commands) {
        text += "\n";
        for (const std::string& a : command) text += a + "\x1f";
    }
    return text;
}

}  // namespace

// Presets and speakers are read before the catalogue because its lines are checked against both
// maps.
std::vector<SoundJob> planSounds(const std::string& folder) {
    std::map<std::string, std::vector<std::string>> effects;
    for (const SourceLine& line : readSourceLines(folder + "/effects.txt")) {
        if (line.words.size() < 2) line.fail("an effect is <name> <sox effects>");
        if (effects.count(line.words[0])) line.fail("effect '" + line.words[0] + "' is defined twice");
        // The words after the name are kept unparsed and reach sox as separate arguments.
        effects[line.words[0]] = std::vector<std::string>(line.words.begin() + 1, line.words.end());
    }
    std::map<std::string, Speaker> speakers;
    for (const SourceLine& line : readSourceLines(folder + "/voices.txt")) {
        Fields f(line, 1);
        Speaker s;
        s.voice = f.word(0);
        // Going through an integer gives one spelling per value: "150" and "150.0" both become
        // "150", and so share a cache key.
        s.speed = std::to_string(f.integer(1));
        s.pitch = std::to_string(f.integer(2));
        f.finish();
        speakers[line.words[0]] = s;
    }

    std::vector<SoundJob> jobs;
    std::map<std::string, bool> seen;
    for (const SourceLine& line : readSourceLines(folder + "/catalogue.txt")) {
        if (line.words.size() < 3) line.fail("a sound is <path> effect|music|voice <what>");
        SoundJob job;
        job.name = line.words[0];
        const std::string& kind = line.words[1];
        std::string ext = extensionOf(job.name);
        if (ext != "mp3" && ext != "wav") line.fail("a sound file ends in .mp3 or .wav");
        // The lookup inserts false for a new name. Duplicates must stop here, or two workers could
        // write the same pack path.
        if (seen[job.name]) line.fail(job.name + " is listed twice");
        seen[job.name] = true;
        if (kind == "effect") {
            if (line.words.size() != 3) line.fail("an effect line names one preset");
            auto it = effects.find(line.words[2]);
            if (it == effects.end()) line.fail("'" + line.words[2] + "' is not in effects.txt");
            // sox takes its effects after the output name, so the preset's words are appended at
            // the end. -n means there is no input file; -R and -D keep the random numbers
            // repeatable and dither off, so equal sources give equal bytes.
            std::vector<std::string> synth = {"sox", "-R", "-D", "-r", "44100", "-c", "1", "-n", "-b", "16", "raw.wav"};
            synth.insert(synth.end(), it->second.begin(), it->second.end());
            job.commands.push_back(synth);
            // Normalises the peak to -3 dB, then fades 10 ms in and out so the sound neither
            // starts nor stops with a click.
            job.commands.push_back({"sox", "-R", "-D", "raw.wav", "level.wav", "gain", "-n", "-3", "fade", "h", "0.01",
                                    "-0", "0.01"});
            addEncoder(&job, "64");
        } else if (kind == "voice") {
            if (line.words.size() < 4) line.fail("a voice line is <path> voice <speaker> <text>");
            auto it = speakers.find(line.words[2]);
            if (it == speakers.end()) line.fail("'" + line.words[2] + "' is not in voices.txt");
            const Speaker& s = it->second;
            // Word 3 is the first after path, kind and speaker. Taking the raw text keeps the
            // spacing that splitting would lose.
            std::string text = line.rest(3);
            job.commands.push_back({"espeak-ng", "-v", s.voice, "-s", s.speed, "-p", s.pitch, "-w", "raw.wav", text});
            job.commands.push_back({"sox", "-R", "-D", "raw.wav", "-r", "44100", "-b", "16", "level.wav", "gain", "-n",
                                    "-2", "pad", "0.05", "0.25"});
            addEncoder(&job, "64");
        } else if (kind == "music") {
            if (line.words.size() != 3) line.fail("a music line names one tune");
            std::string tunePath = folder + "/music/" + line.words[2] + ".tune";
            // All tunes with the same file ending have identical commands, so the tune's own text
            // must go into the key; otherwise they would share one cached file.
            std::string tuneText;
            if (!readFile(tunePath, &tuneText)) line.fail("there is no " + tunePath);
            renderTune(tunePath, false);  // a mistake fails here, on the main thread, with its line
            // The path is captured by value because the job outlives this loop pass. The real
            // rendering runs only on a cache miss.
            job.renderSource = [tunePath]() { return renderTune(tunePath); };
            job.commands.push_back({"sox", "-R", "-D", "in.wav", "level.wav"});
            addEncoder(&job, "96");
            job.cacheKey = "tune\n" + tuneText;
        } else {
            line.fail("'" + kind + "' is not effect, music or voice");
        }
        // Appends, because a music job has already put its tune text in the key.
        job.cacheKey += joinCommands(job);
        jobs.push_back(job);
    }
    return jobs;
}

// Workers take jobs from a shared counter until none are left, so a slow job holds up only its own
// thread.
bool runSoundJobs(const std::vector<SoundJob>& jobs, const std::string& cacheFolder, int workers, Pack* pack) {
    if (!makeParentFolders(cacheFolder + "/x")) return false;
    std::atomic<size_t> nextJob{0};
    std::atomic<bool> ok{true};
    std::mutex printMutex;
    auto report = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(printMutex);
        std::fprintf(stderr, "assetgen: %s\n", text.c_str());
    };

    auto work = [&]() {
        for (size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            const SoundJob& job = jobs[i];
            std::string ext = extensionOf(job.name);
            // The pack name is not part of the key, so two catalogue entries with the same recipe
            // share one cached file.
            std::string cached = cacheFolder + "/" + hexKey(job.cacheKey) + "." + ext;
            std::string bytes;
            if (!readFile(cached, &bytes)) {
                // The process id separates runs that share a cache folder, and the index separates
                // jobs within a run.
                std::string scratch = cacheFolder + "/work-" + std::to_string(getpid()) + "-" + std::to_string(i);
                if (!makeParentFolders(scratch + "/x")) {
                    ok = false;
                    continue;
                }
                bool jobOk = true;
                if (job.renderSource) {
                    // An exception leaving a thread function would end the whole process, so a
                    // tune mistake becomes a failed job here.
                    try {
                        jobOk = writeFileAtomically(scratch + "/in.wav", job.renderSource());
                    } catch (const SourceError& e) {
                        report(job.name + ": " + e.what());
                        jobOk = false;
                    }
                }
                for (const auto& command : job.commands) {
                    if (!jobOk) break;
                    std::vector<std::string> args = command;
                    // File arguments are names in the scratch folder.
                    for (std::string& a : args) {
                        if (a == "raw.wav" || a == "in.wav" || a == "level.wav" || a == "out") a = scratch + "/" + a;
                    }
                    int status = runProgram(args, scratch + "/log.txt");
                    if (status != 0) {
                        std::string log;
                        readFile(scratch + "/log.txt", &log);
                        report(job.name + ": " + command[0] + " failed (exit " + std::to_string(status) + ")" +
                               (log.empty() ? "" : ": " + log));
                        jobOk = false;
                    }
                }
                std::string result;
                // An encoder can exit with 0 and still leave no output; an empty result must not
                // reach the cache.
                if (jobOk && (!readFile(scratch + "/out", &result) || result.empty())) {
                    report(job.name + ": the encoder wrote nothing");
                    jobOk = false;
                }
                // rmdir removes only an empty folder, so a new intermediate file name has to be
                // added here as well as to the substitution above.
                for (const char* leftover : {"raw.wav", "in.wav", "level.wav", "out", "log.txt"}) {
                    unlink((scratch + "/" + leftover).c_str());
                }
                rmdir(scratch.c_str());
                if (!jobOk) {
                    ok = false;
                    continue;
                }
                // The result goes on from memory, so the pack does not depend on this write
                // succeeding.
                writeFileAtomically(cached, result);
                bytes = result;
            }
            std::string rules = ext == "mp3" ? "mp3" : "wav";
            // Several workers can be in pack->write at once, with no lock held here.
            if (!pack->write(job.name, bytes, rules)) ok = false;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, workers); ++t) threads.emplace_back(work);
    // The workers use this function's locals by reference, so all must be joined before it
    // returns.
    for (std::thread& t : threads) t.join();
    return ok;
}

}  // namespace assetgen
