// Sound effects by key, one background-music track, the two mute switches and
// timed volume fades, over the engine's audio engine.
#include <algorithm>
#include <map>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "framework/platform/YRUtils.h"
#include "framework/platform/YRUtilsTimer.h"

// Maps keys to sound files, plays them through the audio engine, and tracks one music sound by its
// id. Effects go from key to index to path, and the id that play returns is what the stop, pause
// and fade functions take. Music volume is stored apart from what is heard, so muting can silence
// the track and unmuting can bring the volume back. Fades live in a map under generated keys; a
// scheduler callback advances each one and removes it at the end. resetSoundState puts the shared
// state back to its starting values.
std::vector<std::string> YRUtils::s_effectKeyVector;
// Runs parallel to s_effectKeyVector: entry i of both belongs to the same effect, so they must
// grow and shrink together.
std::vector<std::string> YRUtils::s_effectVector;
// -1 means that there is no music sound.
int YRUtils::s_bgMusicEffectId = -1;
std::string YRUtils::s_currentBGMusic;
float YRUtils::s_bgMusicVolume = 1.0f;
bool YRUtils::s_bgMusicIsPlaying = false;
// -1 means not read from the settings yet; after loading, 1 is muted.
int YRUtils::s_bgMusicMute = -1;
int YRUtils::s_effectMute = -1;

namespace {

constexpr const char* kMusicMuteKey = "isBGMusicMute";
constexpr const char* kEffectMuteKey = "isEffectMute";

// Makes fade keys unique. resetSoundState leaves it running, so an old key cannot come to name a
// newer fade.
int g_fadeCounter = 0;

eng::AudioEngine& audio() { return *eng::AudioEngine::instance(); }

// A fade in progress: started on its first tick from the sound's own volume.
struct Fade {
    int id;
    float duration;
    float target;
    bool stopAtEnd;
    YRUtils::FadeDone done;
    // Separates the first tick, which records the starting volume, from later ticks, which add
    // time. A delay before the fade therefore does not freeze an outdated volume.
    bool started = false;
    float start = 0.0f;
    float elapsed = 0.0f;
};

std::map<std::string, Fade>& fades() {
    static std::map<std::string, Fade> f;
    return f;
}

// The check for -1 keeps an invalid id from matching when there is no music.
bool isMusicId(int id) { return id != -1 && id == YRUtils::s_bgMusicEffectId; }

// Effects are heard at their own volume times the master effect volume;
// muted music stays silent whatever a fade asks (the volume is kept for unmuting).
void setSoundVolume(int id, float volume) {
    const bool silentMusic = isMusicId(id) && YRUtils::getIsBGMusicMute();
    audio().setVolume(id, silentMusic ? 0.0f : volume);
}

void fadeTick(const std::string& key, float dt) {
    auto found = fades().find(key);
    // The entry may have been removed by breakEffectVolumeFade or a reset.
    if (found == fades().end()) return;
    Fade& fade = found->second;
    if (!fade.started) {
        fade.started = true;
        // Muted music is heard at 0; its fade starts from the volume it would have.
        const bool mutedMusic = isMusicId(fade.id) && YRUtils::getIsBGMusicMute();
        fade.start = mutedMusic ? YRUtils::s_bgMusicVolume : audio().getVolume(fade.id);
    } else {
        fade.elapsed += dt;
    }
    if (fade.elapsed < fade.duration) {
        // Linear from start to target: from 1.0 to 0.0 over 2 seconds, the volume at 0.5 seconds
        // is 0.75. A zero duration never gets here, so the division is by a positive number.
        setSoundVolume(fade.id, fade.start + (fade.target - fade.start) * fade.elapsed / fade.duration);
        return;
    }
    setSoundVolume(fade.id, fade.target);
    const bool music = isMusicId(fade.id);
    // The stored music volume changes only when the fade completes. Until then unmuting or reading
    // it gives the earlier value.
    if (music) YRUtils::s_bgMusicVolume = fade.target;
    if (fade.stopAtEnd) {
        if (music) {
            YRUtils::stopBackgroundMusic();
        } else {
            audio().stop(fade.id);
        }
    }
    // The callback is moved out because erase destroys the Fade, and it runs last so that it can
    // start another fade. The key belongs to the scheduled lambda, so nothing reads it after
    // unschedule.
    YRUtils::FadeDone done = std::move(fade.done);
    fades().erase(found);
    eng::Director::getInstance()->getScheduler()->unschedule(key, YRUtilsTimer::shared());
    if (done) done();
}

}  // namespace

// ---- registry ----

std::string YRUtils::getEffectKeyByFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot before the file name belongs to a folder and does not count: "snd.v2/hit" gives "hit",
    // just as "sfx/hit.mp3" does.
    const size_t end = dot == std::string::npos || dot < begin ? path.size() : dot;
    return path.substr(begin, end - begin);
}

void YRUtils::addEffect(const char* key, const char* path) {
    if (!key || !path) return;
    if (!eng::FileUtils::getInstance()->isFileExist(path)) {
        // A warning, not a debug line: a missing sound is silent and easy to miss.
        eng::logWarn("YRUtils", "WARNING addEffect: Not found sound file: %s", path);
        return;
    }
    // A key added twice is stored twice, and lookups find the first entry.
    s_effectKeyVector.push_back(key);
    s_effectVector.push_back(path);
    audio().preload(path);
}

void YRUtils::addEffect(const char* path) {
    if (!path) return;
    addEffect(getEffectKeyByFileName(path).c_str(), path);
}

void YRUtils::addEffectOnce(const char* path) {
    if (!path) return;
    // Compares keys, not paths: after "a/hit.mp3", a call with "b/hit.mp3" adds nothing.
    if (getEffectIndexByKey(getEffectKeyByFileName(path)) >= 0) return;
    addEffect(path);
}

int YRUtils::getEffectIndexByKey(const std::string& key) {
    auto found = std::find(s_effectKeyVector.begin(), s_effectKeyVector.end(), key);
    return found == s_effectKeyVector.end() ? -1 : static_cast<int>(found - s_effectKeyVector.begin());
}

std::string YRUtils::getEffectFileNameByKey(const std::string& key) {
    const int index = getEffectIndexByKey(key);
    return index < 0 ? std::string() : s_effectVector[static_cast<size_t>(index)];
}

void YRUtils::releaseEffect(const char* path) {
    // Only the cached audio is dropped; the key and path stay registered, so the effect can still
    // be played by key.
    if (path) audio().uncache(path);
}

void YRUtils::releaseEffectByKey(const std::string& key) {
    const std::string path = getEffectFileNameByKey(key);
    if (!path.empty()) audio().uncache(path);
}

// The list holds paths, not keys. Kept entries move up to close the gaps, so indexes obtained
// earlier may no longer fit.
void YRUtils::clearAllEffectExcept(const std::vector<std::string>& keep) {
    std::vector<std::string> keys, paths;
    for (size_t i = 0; i < s_effectVector.size(); ++i) {
        if (std::find(keep.begin(), keep.end(), s_effectVector[i]) != keep.end()) {
            keys.push_back(s_effectKeyVector[i]);
            paths.push_back(s_effectVector[i]);
        } else {
            audio().uncache(s_effectVector[i]);
        }
    }
    s_effectKeyVector.swap(keys);
    s_effectVector.swap(paths);
}

void YRUtils::clearAllEffect() { clearAllEffectExcept({}); }

// ---- playback ----

int YRUtils::playEffect(const char* key, bool loop, float volume) {
    // A muted effect is still started, at master volume 0, so the caller gets an id as usual.
    if (getIsEffectMute()) audio().setMasterEffectVolume(0.0f, false);
    return playEffectForce(key, loop, volume);
}

int YRUtils::playEffectForce(const char* key, bool loop, float volume) {
    if (!key) return -1;
    // An unknown key becomes index -1, which the index version answers with -1.
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int YRUtils::playEffectByIndex(int index, bool loop, float volume) {
    if (getIsEffectMute()) audio().setMasterEffectVolume(0.0f, false);
    return playEffectForceByIndex(index, loop, volume);
}

int YRUtils::playEffectForceByIndex(int index, bool loop, float volume) {
    if (index < 0 || index >= static_cast<int>(s_effectVector.size())) return -1;
    return audio().play(s_effectVector[static_cast<size_t>(index)], loop, volume);
}

void YRUtils::stopEffect(int id) { audio().stop(id); }
void YRUtils::pauseEffect(int id) { audio().pause(id); }
void YRUtils::resumeEffect(int id) { audio().resume(id); }

namespace {
// Music shares the engine's id space with effects, so the calls for all effects must exclude it by
// id.
std::set<int> musicOnly() {
    std::set<int> ids;
    if (YRUtils::s_bgMusicEffectId != -1) ids.insert(YRUtils::s_bgMusicEffectId);
    return ids;
}
}  // namespace

void YRUtils::stopAllEffect() { audio().stopAllExcept(musicOnly()); }
void YRUtils::pauseAllEffect() { audio().pauseAllExcept(musicOnly()); }
void YRUtils::resumeAllEffect() { audio().resumeAllExcept(musicOnly()); }

void YRUtils::stopAllEffectExcept(const std::vector<int>& ids) {
    std::set<int> keep(ids.begin(), ids.end());
    if (s_bgMusicEffectId != -1) keep.insert(s_bgMusicEffectId);
    audio().stopAllExcept(keep);
}

// Pauses music as well, unlike pauseAllEffect.
void YRUtils::pauseSound3x() { audio().pauseAll(); }
void YRUtils::resumeSound() { audio().resumeAll(); }

bool YRUtils::isEffectPlaying(int id) {
    // Depends on the order of AudioState: the states declared before Paused count as playing.
    return static_cast<int>(audio().getState(id)) < static_cast<int>(eng::AudioState::Paused);
}

bool YRUtils::isEffectPaused(int id) { return audio().getState(id) == eng::AudioState::Paused; }

bool YRUtils::isEffectPlayingOrPaused(int id) {
    return audio().getState(id) != eng::AudioState::Invalid;
}

// ---- music ----

int YRUtils::playBackgroundMusic(const char* file, float volume) {
    if (!file) return -1;
    // Asking for the current track again keeps it going and ignores the new volume; a paused track
    // stays paused.
    if (s_currentBGMusic == file && s_bgMusicEffectId != -1 && isEffectPlayingOrPaused(s_bgMusicEffectId))
        return s_bgMusicEffectId;
    s_currentBGMusic = file;
    s_bgMusicIsPlaying = true;
    s_bgMusicVolume = volume;
    if (s_bgMusicEffectId != -1) audio().stop(s_bgMusicEffectId);
    // Under mute the track starts at 0, while s_bgMusicVolume already holds the requested volume
    // for unmuting.
    s_bgMusicEffectId = audio().playMusic(file, true, getIsBGMusicMute() ? 0.0f : volume);
    return s_bgMusicEffectId;
}

void YRUtils::stopBackgroundMusic() {
    if (s_bgMusicEffectId != -1) audio().stop(s_bgMusicEffectId);
    s_bgMusicEffectId = -1;
    s_bgMusicIsPlaying = false;
    s_currentBGMusic.clear();
}

void YRUtils::pauseBackgroundMusic() {
    // s_bgMusicIsPlaying stays true during a pause, so the mute switch still reaches the paused
    // track.
    if (s_bgMusicEffectId != -1) audio().pause(s_bgMusicEffectId);
}

void YRUtils::resumeBackgroundMusic() {
    if (s_bgMusicEffectId != -1) audio().resume(s_bgMusicEffectId);
}

void YRUtils::setBackgroundMusicVolume(float volume) {
    // Stored even under mute, so that unmuting uses the newest volume.
    s_bgMusicVolume = volume;
    if (!getIsBGMusicMute() && s_bgMusicEffectId != -1) audio().setVolume(s_bgMusicEffectId, volume);
}

float YRUtils::getBackgroundMusicVolume() { return s_bgMusicVolume; }

// ---- mute switches ----

bool YRUtils::getIsBGMusicMute() {
    if (s_bgMusicMute == -1) s_bgMusicMute = eng::SettingsStore::getInstance()->getIntegerForKey(kMusicMuteKey, 0);
    return s_bgMusicMute == 1;
}

void YRUtils::setIsBGMusicMute(bool mute) {
    const int value = mute ? 1 : 0;
    // While the state is still -1 this never matches, so the first call writes the setting even if
    // it already had that value.
    if (s_bgMusicMute == value) return;
    s_bgMusicMute = value;
    eng::SettingsStore* settings = eng::SettingsStore::getInstance();
    settings->setIntegerForKey(kMusicMuteKey, value);
    settings->flush();
    if (s_bgMusicIsPlaying && s_bgMusicEffectId != -1)
        audio().setVolume(s_bgMusicEffectId, mute ? 0.0f : s_bgMusicVolume);
}

bool YRUtils::getIsEffectMute() {
    if (s_effectMute == -1) s_effectMute = eng::SettingsStore::getInstance()->getIntegerForKey(kEffectMuteKey, 0);
    return s_effectMute == 1;
}

void YRUtils::setIsEffectMute(bool mute) {
    const int value = mute ? 1 : 0;
    if (s_effectMute == value) return;
    s_effectMute = value;
    eng::SettingsStore* settings = eng::SettingsStore::getInstance();
    settings->setIntegerForKey(kEffectMuteKey, value);
    settings->flush();
    // Acts on the master volume, so the volume of each single effect is untouched.
    audio().setMasterEffectVolume(mute ? 0.0f : 1.0f, true);
}

// ---- fades ----

std::string YRUtils::setEffectVolumeFadeTo(int id, float duration, float volume, float delay,
                                           bool stopAtEnd, const FadeDone& done) {
    ++g_fadeCounter;
    const std::string key = "_effectTimer" + std::to_string(g_fadeCounter);
    // Fades are kept per call, not per sound: a second fade on the same id does not replace the
    // first, which has to be ended with its own key.
    fades()[key] = Fade{id, duration, volume, stopAtEnd, done};
    // The lambda holds a copy of the key because it outlives this call. It repeats until fadeTick
    // or breakEffectVolumeFade unschedules it.
    eng::Director::getInstance()->getScheduler()->schedule(
        [key](float dt) { fadeTick(key, dt); }, YRUtilsTimer::shared(), 0.0f,
        eng::Scheduler::kRepeatForever, delay, false, key);
    return key;
}

std::string YRUtils::stopEffectFadeOut(int id, float duration, float delay, const FadeDone& done) {
    return setEffectVolumeFadeTo(id, duration, 0.0f, delay, true, done);
}

void YRUtils::breakEffectVolumeFade(const std::string& key) {
    // The sound keeps the volume it had reached, and the done callback is not called.
    fades().erase(key);
    eng::Director::getInstance()->getScheduler()->unschedule(key, YRUtilsTimer::shared());
}

void YRUtils::resetSoundState() {
    s_effectKeyVector.clear();
    s_effectVector.clear();
    s_bgMusicEffectId = -1;
    s_currentBGMusic.clear();
    s_bgMusicVolume = 1.0f;
    s_bgMusicIsPlaying = false;
    // Makes the next query read the switch from the settings again.
    s_bgMusicMute = -1;
    s_effectMute = -1;
    // The map supplies the keys to unschedule, so it is cleared only afterwards. Pending done
    // callbacks are dropped without being called.
    for (const auto& entry : fades())
        eng::Director::getInstance()->getScheduler()->unschedule(entry.first, YRUtilsTimer::shared());
    fades().clear();
}
