/*
 * Plays effects and music through SDL_mixer, giving each started sound an id while the mixer's
 * channels are reused. An effect goes from chunkFor(), a decode cache, through freeChannel() to a
 * channel; sounds_ finds it by id and channelSound_ finds the id by channel, so the two must
 * change together. When a channel ends, the mixer callback only notes its number, and update()
 * later turns that into endSound() and the finish callback. Music lives apart in music_, which the
 * id methods check before sounds_.
 */
#include "engine/audio/MixerAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AlsaQuiet.h"
#include "engine/audio/SoundFileCheck.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

namespace {

const char* const kTag = "audio";
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;  // past this a play fails rather than growing on

// The open engine, for the mixer's plain-function callback.
std::atomic<MixerAudioEngine*> g_open{nullptr};

float clamp01(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // NaN too
    return std::min(v, 1.0f);
}

// Maps 0..1 to the mixer's integer range, rounding to nearest: 0.5 gives 64 of 128.
int mixerVolume(float v) { return static_cast<int>(std::lround(clamp01(v) * MIX_MAX_VOLUME)); }

}  // namespace

// ---- opening and closing ----

std::unique_ptr<MixerAudioEngine> MixerAudioEngine::create(std::string* whyNot) {
    // A caller that passes whyNot gets the reason and nothing is logged; otherwise the reason goes
    // to the log.
    auto fail = [whyNot](const std::string& why) -> std::unique_ptr<MixerAudioEngine> {
        if (whyNot) {
            *whyNot = why;
        } else {
            logError(kTag, "%s; running silent", why.c_str());
        }
        return nullptr;
    };
    // The channel callback finds its engine through one global pointer, so only one can be open.
    // To replace a mixer engine, destroy the current one before calling create().
    if (g_open.load()) return fail("an audio engine is open already; close it before opening another");
    // Lives until create() returns, so it covers both the SDL start and the opening of the mixer.
    AlsaQuiet quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio device (") + SDL_GetError() + ")");
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    const int got = Mix_Init(wanted);
    if ((got & wanted) != wanted) {
        // WAV needs no decoder library; go on with what we have.
        logWarn(kTag, "some decoders are missing (%s): mp3 %s, ogg %s", Mix_GetError(),
                (got & MIX_INIT_MP3) ? "yes" : "no", (got & MIX_INIT_OGG) ? "yes" : "no");
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The error text is copied before the shutdown calls below, which could change it.
        const std::string why = std::string("cannot open the mixer (") + Mix_GetError() + ")";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    std::unique_ptr<MixerAudioEngine> engine(new MixerAudioEngine());
    // One entry per channel the mixer really allocated, so a channel number can index this table
    // directly.
    engine->channelSound_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), kInvalidId);
    // Set before the callback is registered, so the callback finds the engine from its first call.
    g_open.store(engine.get());
    Mix_ChannelFinished(&MixerAudioEngine::onChannelFinished);
    return engine;
}

MixerAudioEngine::~MixerAudioEngine() {
    // Unhooked first, so the halts below do not report into an object being destroyed.
    Mix_ChannelFinished(nullptr);
    g_open.store(nullptr);
    // Playback must end before the chunks and the stream it reads are freed, and those must go
    // before the mixer closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_.stream) Mix_FreeMusic(music_.stream);
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Called for halted channels as well as for those that ran out, so a number noted here does not
// prove that a sound finished by itself.
void MixerAudioEngine::onChannelFinished(int channel) {
    // Only note it: the mixer holds its lock here, so no mixer call and no
    // user code. update() looks at the channel on the main thread.
    MixerAudioEngine* engine = g_open.load();
    if (!engine) return;
    std::lock_guard<std::mutex> lock(engine->doneMutex_);
    engine->doneChannels_.push_back(channel);
}

// ---- files ----

namespace {

// What is there still plays; the line says why it stops early.
void warnIfCutShort(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string cut = soundFileCutShort(bytes);
    if (!cut.empty()) logWarn(kTag, "sound file %s is cut short (%s); playing what there is", path.c_str(), cut.c_str());
}

}  // namespace

// The cache owns the returned chunk. It is keyed by full path, so two names that resolve to the
// same file share one decode. play() keeps the path in its Sound, which is how uncache() finds the
// ids using a chunk.
Mix_Chunk* MixerAudioEngine::chunkFor(const std::string& file, std::string* path) {
    FileUtils* files = FileUtils::getInstance();
    *path = files->fullPathForFilename(file);
    if (path->empty()) {
        logWarn(kTag, "sound file not found: %s", file.c_str());
        return nullptr;
    }
    auto cached = chunks_.find(*path);
    if (cached != chunks_.end()) return cached->second;

    std::vector<uint8_t> bytes;
    if (!files->getDataFromFile(*path, &bytes)) return nullptr;  // logged by FileUtils
    warnIfCutShort(*path, bytes);
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;  // decodes and copies
    if (!chunk) {
        logWarn(kTag, "cannot decode sound %s: %s", path->c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[*path] = chunk;
    return chunk;
}

bool MixerAudioEngine::preload(const std::string& file) {
    std::string path;
    return chunkFor(file, &path) != nullptr;
}

void MixerAudioEngine::uncache(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    auto cached = chunks_.find(path);
    if (path.empty() || cached == chunks_.end()) return;
    // Ids are collected first because endSound() erases from sounds_, which would break a loop
    // over it.
    std::vector<int> playing;
    for (const auto& entry : sounds_) {
        if (entry.second.path == path) playing.push_back(entry.first);
    }
    for (int id : playing) endSound(id, false);
    // Only now is no channel reading the chunk.
    Mix_FreeChunk(cached->second);
    chunks_.erase(cached);
}

void MixerAudioEngine::uncacheAll() {
    // Music is not in sounds_ and uses no cached chunk, so it plays on.
    std::vector<int> effects;
    for (const auto& entry : sounds_) effects.push_back(entry.first);
    for (int id : effects) endSound(id, false);
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    chunks_.clear();
}

// ---- effects ----

int MixerAudioEngine::freeChannel() {
    // Returns -1 only when no channel is free at the limit. Growth doubles the count: 16, 32, 64,
    // 128, 256.
    int channel = Mix_GroupAvailable(-1);
    while (channel < 0 && channelCount() < kMaxChannels) {
        // Channels only free up on the audio thread, never fill up there, so
        // the one found stays free until we play on it.
        const int grown = Mix_AllocateChannels(std::min(channelCount() * 2, kMaxChannels));
        // Grown along with the mixer, since play() and update() index it by channel number.
        channelSound_.resize(static_cast<size_t>(grown), kInvalidId);
        channel = Mix_GroupAvailable(-1);
    }
    return channel;
}

int MixerAudioEngine::play(const std::string& file, bool loop, float volume) {
    Sound sound;
    sound.file = file;
    sound.volume = clamp01(volume);
    Mix_Chunk* chunk = chunkFor(file, &sound.path);
    if (!chunk) return kInvalidId;
    const int channel = freeChannel();
    if (channel < 0) {
        logWarn(kTag, "all %d channels busy; %s not played", channelCount(), file.c_str());
        return kInvalidId;
    }
    // A channel still marked with an id is free only because that sound
    // ended and update() has not seen it yet.
    if (channelSound_[channel] != kInvalidId) endSound(channelSound_[channel], true);

    sound.channel = channel;
    applyVolume(sound);  // before it starts, so the first samples are right
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logWarn(kTag, "cannot play %s: %s", file.c_str(), Mix_GetError());
        return kInvalidId;
    }
    // An id is taken only once the mixer has accepted the sound. If a very short sound ends before
    // the next lines run, its channel number just waits for update(), which finds the id in place
    // by then.
    const int id = nextId_++;
    channelSound_[channel] = id;
    sounds_[id] = std::move(sound);
    return id;
}

void MixerAudioEngine::applyVolume(const Sound& sound) const {
    // Both factors are within 0..1: a sound at 0.5 under a master of 0.5 gets 0.25, or 32 of 128.
    Mix_Volume(sound.channel, mixerVolume(sound.volume * master_));
}

// The common way out for effects and music. A finished sound has its callback queued for update();
// a stopped one is halted and its callback dropped. An unknown or already ended id does nothing.
void MixerAudioEngine::endSound(int id, bool finished) {
    if (id == music_.id) {
        endMusic(finished);
        return;
    }
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    Sound sound = std::move(it->second);
    sounds_.erase(it);
    // Releases the channel before the halt below, so the resulting notice is not taken for a
    // natural end.
    if (channelSound_[sound.channel] == id) channelSound_[sound.channel] = kInvalidId;
    if (finished) {
        finished_.push_back({id, sound.file, std::move(sound.onFinish)});
    } else {
        Mix_HaltChannel(sound.channel);  // calls onChannelFinished; update() finds no id there
    }
}

void MixerAudioEngine::pause(int id) {
    if (id == music_.id) {
        pauseMusic();
        return;
    }
    auto it = sounds_.find(id);
    // Pausing twice is harmless, and the flag is needed because the mixer reports a paused channel
    // as playing.
    if (it == sounds_.end() || it->second.paused) return;
    Mix_Pause(it->second.channel);
    it->second.paused = true;
}

void MixerAudioEngine::resume(int id) {
    if (id == music_.id) {
        resumeMusic();
        return;
    }
    auto it = sounds_.find(id);
    if (it == sounds_.end() || !it->second.paused) return;
    Mix_Resume(it->second.channel);
    it->second.paused = false;
}

void MixerAudioEngine::stop(int id) { endSound(id, false); }

// Returns a separate list, so stopAllExcept() can erase from sounds_ while walking it. The music
// id is included unless it is excepted.
std::vector<int> MixerAudioEngine::idsExcept(const std::set<int>& ids) const {
    std::vector<int> out;
    for (const auto& entry : sounds_) {
        if (!ids.count(entry.first)) out.push_back(entry.first);
    }
    if (music_.id != kInvalidId && !ids.count(music_.id)) out.push_back(music_.id);
    return out;
}

void MixerAudioEngine::pauseAll() { pauseAllExcept({}); }
void MixerAudioEngine::resumeAll() { resumeAllExcept({}); }
void MixerAudioEngine::stopAll() { stopAllExcept({}); }

void MixerAudioEngine::pauseAllExcept(const std::set<int>& ids) {
    for (int id : idsExcept(ids)) pause(id);
}

void MixerAudioEngine::resumeAllExcept(const std::set<int>& ids) {
    for (int id : idsExcept(ids)) resume(id);
}

void MixerAudioEngine::stopAllExcept(const std::set<int>& ids) {
    for (int id : idsExcept(ids)) stop(id);
}

void MixerAudioEngine::setVolume(int id, float volume) {
    if (id == music_.id) {
        setMusicVolume(volume);
        return;
    }
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    it->second.volume = clamp01(volume);
    applyVolume(it->second);
}

float MixerAudioEngine::getVolume(int id) const {
    // Without a track music_.id is itself kInvalidId, so the first test keeps an invalid id from
    // answering with the music volume.
    if (id != kInvalidId && id == music_.id) return musicVolume_;
    auto it = sounds_.find(id);
    return it == sounds_.end() ? 0.0f : it->second.volume;
}

AudioState MixerAudioEngine::getState(int id) const {
    if (id == kInvalidId) return AudioState::Invalid;
    if (id == music_.id) {
        if (!Mix_PlayingMusic()) return AudioState::Invalid;
        return music_.paused ? AudioState::Paused : AudioState::Playing;
    }
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return AudioState::Invalid;
    // Ended on the audio thread but not yet seen by update(): already over.
    if (!Mix_Playing(it->second.channel)) return AudioState::Invalid;
    // The channel counts as playing in both cases; only our own flag tells them apart.
    return it->second.paused ? AudioState::Paused : AudioState::Playing;
}

void MixerAudioEngine::setFinishCallback(int id, FinishCallback callback) {
    if (id == kInvalidId) return;
    if (id == music_.id) {
        music_.onFinish = std::move(callback);
        return;
    }
    auto it = sounds_.find(id);
    if (it != sounds_.end()) it->second.onFinish = std::move(callback);
}

std::string MixerAudioEngine::getFile(int id) const {
    if (id == kInvalidId) return std::string();
    if (id == music_.id) return music_.file;
    auto it = sounds_.find(id);
    return it == sounds_.end() ? std::string() : it->second.file;
}

void MixerAudioEngine::setMasterEffectVolume(float volume, bool applyToPlaying) {
    master_ = clamp01(volume);
    // Effects already playing then keep their loudness, until a setVolume() on one of them applies
    // the new master too.
    if (!applyToPlaying) return;
    for (const auto& entry : sounds_) applyVolume(entry.second);
}

// ---- music ----

int MixerAudioEngine::playMusic(const std::string& file, bool loop, float volume) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    if (path.empty()) {
        logWarn(kTag, "music file not found: %s", file.c_str());
        return kInvalidId;
    }
    std::vector<uint8_t> bytes;
    if (!files->getDataFromFile(path, &bytes)) return kInvalidId;  // logged by FileUtils
    warnIfCutShort(path, bytes);
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Music* stream = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (!stream) {
        logWarn(kTag, "cannot decode music %s: %s", path.c_str(), Mix_GetError());
        return kInvalidId;  // the current track, if any, plays on
    }
    // The old track ends only after the new one has loaded. It was replaced, not finished, so its
    // callback is dropped.
    endMusic(false);

    musicVolume_ = clamp01(volume);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    if (Mix_PlayMusic(stream, loop ? -1 : 0) != 0) {
        logWarn(kTag, "cannot play music %s: %s", path.c_str(), Mix_GetError());
        Mix_FreeMusic(stream);
        return kInvalidId;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    music_.id = nextId_++;
    music_.file = file;
    music_.stream = stream;
    // The stream goes on reading this memory while it plays, so the bytes must stay until
    // endMusic() has freed the stream.
    music_.bytes = std::move(bytes);  // a vector's buffer survives the move
    music_.paused = false;
    return music_.id;
}

void MixerAudioEngine::endMusic(bool finished) {
    if (music_.id == kInvalidId) return;
    // Moving the track into a local empties the slot at once and keeps the bytes alive past
    // Mix_FreeMusic(); they go when this function returns.
    Music old = std::move(music_);
    music_ = Music();
    Mix_HaltMusic();
    Mix_FreeMusic(old.stream);
    if (finished) finished_.push_back({old.id, old.file, std::move(old.onFinish)});
}

void MixerAudioEngine::stopMusic() { endMusic(false); }

void MixerAudioEngine::pauseMusic() {
    if (music_.id == kInvalidId || music_.paused) return;
    Mix_PauseMusic();
    music_.paused = true;
}

void MixerAudioEngine::resumeMusic() {
    if (music_.id == kInvalidId || !music_.paused) return;
    Mix_ResumeMusic();
    music_.paused = false;
}

void MixerAudioEngine::setMusicVolume(float volume) {
    // Kept even with no track, but the next playMusic() overwrites it with its own volume
    // argument.
    musicVolume_ = clamp01(volume);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

bool MixerAudioEngine::isMusicPlaying() const {
    // With no track the id is kInvalidId, which getState() answers with Invalid, so the result is
    // false.
    return getState(music_.id) == AudioState::Playing;
}

// ---- the frame step ----

void MixerAudioEngine::update() {
    std::vector<int> done;
    {
        // Held only for the swap, so the audio thread does not wait while the ended sounds are
        // handled.
        std::lock_guard<std::mutex> lock(doneMutex_);
        done.swap(doneChannels_);
    }
    for (int channel : done) {
        if (channel < 0 || channel >= channelCount()) continue;
        const int id = channelSound_[channel];
        // A stopped sound left no id; a new sound on the channel still plays.
        if (id != kInvalidId && !Mix_Playing(channel)) endSound(id, true);
    }
    // Paused music counts as playing, so this is only a track that ran out.
    if (music_.id != kInvalidId && !Mix_PlayingMusic()) endMusic(true);

    // Callbacks may play or stop sounds; their own ends wait for the next update.
    std::vector<Finished> due;
    // Looping over a separate vector stays valid when a callback's play() or playMusic() leads to
    // a new entry in finished_.
    due.swap(finished_);
    for (Finished& f : due) {
        // The id is already gone by now, so getFile() would return an empty string; that is why
        // the file name was queued with it.
        if (f.callback) f.callback(f.id, f.file);
    }
}

}  // namespace eng
