/*
 * Models sounds instead of playing them: play, pause, stop and volume calls write a line to the
 * call log and change one map of ids that effects and music share, while the getters read that map
 * and log nothing. Ids come from one counter, and an id turns Invalid when its entry is dropped. A
 * sound ended by finish() leaves its callback in a queue that update() empties; one that is
 * stopped, replaced or uncached is dropped with no callback.
 */
#include "engine/audio/RecordingAudioEngine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace eng {

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// A set iterates in ascending order, so {7, 2} gives "2,7" however the test filled it; an empty
// set gives no text.
std::string idList(const std::set<int>& ids) {
    std::string text;
    for (int id : ids) {
        if (!text.empty()) text += ",";
        text += std::to_string(id);
    }
    return text;
}

}  // namespace

bool RecordingAudioEngine::isMissing(const std::string& file) const {
    return file.empty() || std::find(missing_.begin(), missing_.end(), file) != missing_.end();
}

// Clearing `musicId_` together with the entry keeps it from naming an id that is gone; the music
// calls index the map with it, and operator[] would then create a blank sound.
void RecordingAudioEngine::forget(int id) {
    sounds_.erase(id);
    if (id == musicId_) musicId_ = kInvalidId;
}

// Returns a copy of the ids, so callers can forget() entries while looping over it without
// invalidating the iterator they stand on.
std::vector<int> RecordingAudioEngine::idsExcept(const std::set<int>& ids) const {
    std::vector<int> out;
    for (const auto& entry : sounds_) {
        if (!ids.count(entry.first)) out.push_back(entry.first);
    }
    return out;
}

void RecordingAudioEngine::finish(int id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    record(format("finished %d", id));
    // The name and callback are copied into the queue before forget() destroys the entry they come
    // from.
    finished_.push_back({id, it->second.file, it->second.onFinish});
    forget(id);
}

float RecordingAudioEngine::heardVolume(int id) const {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return 0.0f;
    // Music ignores the master volume. An effect at 0.8 started under master 0.5 is heard at 0.4,
    // and stays there when the master changes until setVolume() or a master call with
    // `applyToPlaying` refreshes `heardMaster`.
    return it->second.music ? it->second.volume : it->second.volume * it->second.heardMaster;
}

bool RecordingAudioEngine::isCached(const std::string& file) const {
    return std::find(cached_.begin(), cached_.end(), file) != cached_.end();
}

std::vector<int> RecordingAudioEngine::liveIds() const { return idsExcept({}); }

bool RecordingAudioEngine::preload(const std::string& file) {
    const bool ok = !isMissing(file);
    record(format("preload %s -> %s", file.c_str(), ok ? "ok" : "missing"));
    if (ok && !isCached(file)) cached_.push_back(file);
    return ok;
}

int RecordingAudioEngine::play(const std::string& file, bool loop, float volume) {
    if (isMissing(file)) {
        record(format("play %s loop=%d volume=%.2f -> -1", file.c_str(), loop ? 1 : 0, volume));
        return kInvalidId;
    }
    const int id = nextId_++;
    Sound sound;
    sound.file = file;
    sound.loop = loop;
    sound.volume = clamp01(volume);
    sound.heardMaster = master_;
    sounds_[id] = sound;
    if (!isCached(file)) cached_.push_back(file);
    // Logs the volume as asked, before clamping: 1.5 is written as 1.50 while the sound keeps 1.0.
    record(format("play %s loop=%d volume=%.2f -> %d", file.c_str(), loop ? 1 : 0, volume, id));
    return id;
}

void RecordingAudioEngine::pause(int id) {
    record(format("pause %d", id));
    auto it = sounds_.find(id);
    if (it != sounds_.end()) it->second.paused = true;
}

void RecordingAudioEngine::resume(int id) {
    record(format("resume %d", id));
    auto it = sounds_.find(id);
    if (it != sounds_.end()) it->second.paused = false;
}

void RecordingAudioEngine::stop(int id) {
    record(format("stop %d", id));
    forget(id);
}

void RecordingAudioEngine::pauseAll() {
    record("pauseAll");
    for (auto& entry : sounds_) entry.second.paused = true;
}

void RecordingAudioEngine::resumeAll() {
    record("resumeAll");
    for (auto& entry : sounds_) entry.second.paused = false;
}

// Music goes too, since it lives in the same map. Callbacks already queued by finish() still come
// at update().
void RecordingAudioEngine::stopAll() {
    record("stopAll");
    sounds_.clear();
    musicId_ = kInvalidId;
}

void RecordingAudioEngine::pauseAllExcept(const std::set<int>& ids) {
    record("pauseAllExcept " + idList(ids));
    for (int id : idsExcept(ids)) sounds_[id].paused = true;
}

void RecordingAudioEngine::resumeAllExcept(const std::set<int>& ids) {
    record("resumeAllExcept " + idList(ids));
    for (int id : idsExcept(ids)) sounds_[id].paused = false;
}

void RecordingAudioEngine::stopAllExcept(const std::set<int>& ids) {
    record("stopAllExcept " + idList(ids));
    for (int id : idsExcept(ids)) forget(id);
}

void RecordingAudioEngine::uncache(const std::string& file) {
    record("uncache " + file);
    // Only effects are dropped: music from the same file plays on. The ids are gathered first
    // because forget() erases from the map being walked.
    std::vector<int> playing;
    for (const auto& entry : sounds_) {
        if (!entry.second.music && entry.second.file == file) playing.push_back(entry.first);
    }
    for (int id : playing) forget(id);
    cached_.erase(std::remove(cached_.begin(), cached_.end(), file), cached_.end());
}

void RecordingAudioEngine::uncacheAll() {
    record("uncacheAll");
    // Spares the music track, as uncache() does for a single file.
    for (int id : idsExcept({musicId_})) forget(id);
    cached_.clear();
}

void RecordingAudioEngine::setVolume(int id, float volume) {
    record(format("setVolume %d %.2f", id, volume));
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    it->second.volume = clamp01(volume);
    // A volume change mixes the effect anew, so it picks up a master volume that was set without
    // applying.
    it->second.heardMaster = master_;
}

float RecordingAudioEngine::getVolume(int id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? 0.0f : it->second.volume;
}

AudioState RecordingAudioEngine::getState(int id) const {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return AudioState::Invalid;
    return it->second.paused ? AudioState::Paused : AudioState::Playing;
}

// Works only while the id is alive: finish() has already copied the callback, so one set after it
// is ignored.
void RecordingAudioEngine::setFinishCallback(int id, FinishCallback callback) {
    auto it = sounds_.find(id);
    if (it != sounds_.end()) it->second.onFinish = std::move(callback);
}

std::string RecordingAudioEngine::getFile(int id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? std::string() : it->second.file;
}

void RecordingAudioEngine::setMasterEffectVolume(float volume, bool applyToPlaying) {
    record(format("setMasterEffectVolume %.2f%s", volume, applyToPlaying ? " apply" : ""));
    master_ = clamp01(volume);
    if (!applyToPlaying) return;
    for (auto& entry : sounds_) entry.second.heardMaster = master_;
}

int RecordingAudioEngine::playMusic(const std::string& file, bool loop, float volume) {
    if (isMissing(file)) {
        record(format("playMusic %s loop=%d volume=%.2f -> -1", file.c_str(), loop ? 1 : 0, volume));
        return kInvalidId;
    }
    // Comes after the missing check, so a file that cannot play leaves the current track running.
    if (musicId_ != kInvalidId) forget(musicId_);
    const int id = nextId_++;
    Sound sound;
    sound.file = file;
    sound.loop = loop;
    sound.music = true;
    sound.volume = clamp01(volume);
    sounds_[id] = sound;
    musicId_ = id;
    musicVolume_ = sound.volume;
    record(format("playMusic %s loop=%d volume=%.2f -> %d", file.c_str(), loop ? 1 : 0, volume, id));
    return id;
}

void RecordingAudioEngine::stopMusic() {
    record("stopMusic");
    if (musicId_ != kInvalidId) forget(musicId_);
}

void RecordingAudioEngine::pauseMusic() {
    record("pauseMusic");
    if (musicId_ != kInvalidId) sounds_[musicId_].paused = true;
}

void RecordingAudioEngine::resumeMusic() {
    record("resumeMusic");
    if (musicId_ != kInvalidId) sounds_[musicId_].paused = false;
}

void RecordingAudioEngine::setMusicVolume(float volume) {
    record(format("setMusicVolume %.2f", volume));
    musicVolume_ = clamp01(volume);
    if (musicId_ != kInvalidId) sounds_[musicId_].volume = musicVolume_;
}

bool RecordingAudioEngine::isMusicPlaying() const {
    return getState(musicId_) == AudioState::Playing;
}

void RecordingAudioEngine::update() {
    // Callbacks may play or finish sounds; those wait for the next update.
    std::vector<Finished> due;
    // Emptying the member before the loop means a finish() inside a callback appends to
    // `finished_`, not to the vector being iterated.
    due.swap(finished_);
    for (Finished& f : due) {
        if (f.callback) f.callback(f.id, f.file);
    }
}

}  // namespace eng
