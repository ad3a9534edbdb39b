#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace eng {

// An audio engine for tests of code that plays sound: nothing is heard, every
// call is written to calls() as one line of text, and ids keep the states the
// real engine would give them. A sound ends only when the test says so with
// finish(id); its callback then comes at the next update(), as with the mixer.
//
// Lines look like "play sound/a.mp3 loop=0 volume=0.50 -> 3" or "stop 3".
class RecordingAudioEngine : public AudioEngine {
public:
    RecordingAudioEngine() = default;

    // ---- for the test ----
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Plays and preloads of this file fail, as for a file that is not there.
    void markMissing(const std::string& file) { missing_.push_back(file); }
    // The sound reached its end by itself: Invalid now, callback at update().
    void finish(int id);
    // What is heard: the id's volume, times the master volume for effects.
    float heardVolume(int id) const;
    bool isCached(const std::string& file) const;
    std::vector<int> liveIds() const;  // ascending

    // ---- AudioEngine ----
    bool preload(const std::string& file) override;
    int play(const std::string& file, bool loop = false, float volume = 1.0f) override;
    void pause(int id) override;
    void resume(int id) override;
    void stop(int id) override;
    void pauseAll() override;
    void resumeAll() override;
    void stopAll() override;
    void pauseAllExcept(const std::set<int>& ids) override;
    void resumeAllExcept(const std::set<int>& ids) override;
    void stopAllExcept(const std::set<int>& ids) override;
    void uncache(const std::string& file) override;
    void uncacheAll() override;
    void setVolume(int id, float volume) override;
    float getVolume(int id) const override;
    AudioState getState(int id) const override;
    void setFinishCallback(int id, FinishCallback callback) override;
    std::string getFile(int id) const override;
    void setMasterEffectVolume(float volume, bool applyToPlaying) override;
    float getMasterEffectVolume() const override { return master_; }
    int playMusic(const std::string& file, bool loop = true, float volume = 1.0f) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    float getMusicVolume() const override { return musicVolume_; }
    bool isMusicPlaying() const override;
    int getMusicId() const override { return musicId_; }
    void update() override;

private:
    struct Sound {
        std::string file;
        bool loop = false;
        bool music = false;
        bool paused = false;
        float volume = 1.0f;
        float heardMaster = 1.0f;  // the master volume this effect was last mixed with
        FinishCallback onFinish;
    };
    struct Finished {
        int id;
        std::string file;
        FinishCallback callback;
    };

    void record(const std::string& line) { calls_.push_back(line); }
    bool isMissing(const std::string& file) const;
    void forget(int id);
    std::vector<int> idsExcept(const std::set<int>& ids) const;

    std::vector<std::string> calls_;
    std::vector<std::string> missing_;
    std::vector<std::string> cached_;
    std::map<int, Sound> sounds_;
    std::vector<Finished> finished_;
    int nextId_ = 0;
    int musicId_ = kInvalidId;
    float master_ = 1.0f;
    float musicVolume_ = 1.0f;
};

}  // namespace eng
