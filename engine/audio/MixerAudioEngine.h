#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

// The audio engine on SDL2_mixer. Effects are decoded whole (WAV, OGG, MP3)
// and cached by full path; music is streamed, one track at a time. Files are
// found and read through FileUtils, so the search paths and the data reader
// apply to sound too.
//
// Only one can be open at a time (the mixer is one device). Headless runs set
// SDL_AUDIODRIVER=dummy: the mixer then consumes sound at the real rate
// without a sound card.
class MixerAudioEngine : public AudioEngine {
public:
    // Opens the audio device; null when it cannot, with the reason in
    // `*whyNot`, or without it in one log line.
    static std::unique_ptr<MixerAudioEngine> create(std::string* whyNot = nullptr);
    ~MixerAudioEngine() override;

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
    int getMusicId() const override { return music_.id; }
    void update() override;

    int channelCount() const { return static_cast<int>(channelSound_.size()); }

private:
    MixerAudioEngine() = default;

    struct Sound {
        std::string file;  // as the caller named it
        std::string path;  // full path: the cache key
        int channel = -1;
        bool paused = false;
        float volume = 1.0f;
        FinishCallback onFinish;
    };
    struct Music {
        int id = kInvalidId;
        std::string file;
        _Mix_Music* stream = nullptr;
        std::vector<uint8_t> bytes;  // the stream reads from these while it plays
        bool paused = false;
        FinishCallback onFinish;
    };
    struct Finished {
        int id;
        std::string file;
        FinishCallback callback;
    };

    static void onChannelFinished(int channel);  // SDL's audio thread, or inside a halt

    Mix_Chunk* chunkFor(const std::string& file, std::string* path);
    int freeChannel();
    void applyVolume(const Sound& sound) const;
    void endSound(int id, bool finished);
    void endMusic(bool finished);
    std::vector<int> idsExcept(const std::set<int>& ids) const;

    std::map<int, Sound> sounds_;
    std::vector<int> channelSound_;  // channel -> id or kInvalidId
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    Music music_;
    std::vector<Finished> finished_;
    int nextId_ = 0;
    float master_ = 1.0f;
    float musicVolume_ = 1.0f;

    std::mutex doneMutex_;
    std::vector<int> doneChannels_;  // filled on the audio thread, drained by update()
};

}  // namespace eng
