#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace eng {

// What a sound id is doing. The values are the numbers the game's sound layer
// compares against: -1 absent or finished, 0 starting, 1 playing, 2 paused.
enum class AudioState { Invalid = -1, Initialising = 0, Playing = 1, Paused = 2 };

// Plays sound effects and one background-music track. Every sound started is
// named by an id (>= 0), music included, so the id operations work on it too;
// an id is never reused. A stopped or finished id is Invalid for good.
//
// Effects play at their own volume times the master effect volume; music is
// never scaled by it. Everything runs on the main thread; update() (once a
// frame) delivers finish callbacks there.
class AudioEngine {
public:
    static constexpr int kInvalidId = -1;
    using FinishCallback = std::function<void(int id, const std::string& file)>;

    // The process-wide engine. Until one is set it is a silent one that
    // answers kInvalidId to every play, so callers never need a null check.
    static AudioEngine* instance();
    // Replaces (and destroys) the current engine; null puts the silent one back.
    static void setInstance(std::unique_ptr<AudioEngine> engine);

    virtual ~AudioEngine() = default;

    // ---- effects ----
    virtual bool preload(const std::string& file) = 0;
    // -> id, or kInvalidId when the file is missing or cannot be decoded (logged once).
    virtual int play(const std::string& file, bool loop = false, float volume = 1.0f) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void stop(int id) = 0;  // no finish callback: it did not finish

    // ---- every sound, music included ----
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void stopAll() = 0;
    virtual void pauseAllExcept(const std::set<int>& ids) = 0;
    virtual void resumeAllExcept(const std::set<int>& ids) = 0;
    virtual void stopAllExcept(const std::set<int>& ids) = 0;

    // Forgets a decoded file; ids playing it stop first.
    virtual void uncache(const std::string& file) = 0;
    virtual void uncacheAll() = 0;

    // ---- one id ----
    // The id's own volume, 0..1; for effects what is heard is this times the
    // master effect volume.
    virtual void setVolume(int id, float volume) = 0;
    virtual float getVolume(int id) const = 0;  // 0 for an invalid id
    virtual AudioState getState(int id) const = 0;
    // Called from update() after the sound reached its end by itself.
    virtual void setFinishCallback(int id, FinishCallback callback) = 0;
    virtual std::string getFile(int id) const = 0;  // "" for an invalid id

    // Scales every effect; applyToPlaying false only stores it for later plays.
    virtual void setMasterEffectVolume(float volume, bool applyToPlaying) = 0;
    virtual float getMasterEffectVolume() const = 0;

    // ---- music: one track at a time, streamed ----
    // Starts `file`, replacing the current track. -> the music's id or kInvalidId.
    virtual int playMusic(const std::string& file, bool loop = true, float volume = 1.0f) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual float getMusicVolume() const = 0;
    virtual bool isMusicPlaying() const = 0;  // started and neither stopped, finished nor paused
    virtual int getMusicId() const = 0;       // kInvalidId when there is no track

    // Delivers the finish callbacks of sounds that ended since the last call.
    virtual void update() = 0;
};

}  // namespace eng
