/*
 * Keeps the process-wide audio engine and the silent one that fills in for it. instance() and
 * setInstance() share a single owning slot behind current(), which starts out holding a silent
 * engine. The silent engine starts no sounds, but it remembers the two volumes it is given.
 */
#include "engine/audio/AudioEngine.h"

namespace eng {

namespace {

// Answers every call with "nothing plays": what runs before the app chose a
// back end, and after it tore its own down.
class SilentAudioEngine final : public AudioEngine {
public:
    bool preload(const std::string&) override { return false; }
    int play(const std::string&, bool, float) override { return kInvalidId; }
    void pause(int) override {}
    void resume(int) override {}
    void stop(int) override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void stopAll() override {}
    void pauseAllExcept(const std::set<int>&) override {}
    void resumeAllExcept(const std::set<int>&) override {}
    void stopAllExcept(const std::set<int>&) override {}
    void uncache(const std::string&) override {}
    void uncacheAll() override {}
    void setVolume(int, float) override {}
    float getVolume(int) const override { return 0.0f; }
    AudioState getState(int) const override { return AudioState::Invalid; }
    void setFinishCallback(int, FinishCallback) override {}
    std::string getFile(int) const override { return std::string(); }
    // Stored as given, so the getter returns what was set. The value belongs to this object and is
    // not carried over to an engine set later.
    void setMasterEffectVolume(float volume, bool) override { master_ = volume; }
    float getMasterEffectVolume() const override { return master_; }
    int playMusic(const std::string&, bool, float) override { return kInvalidId; }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float volume) override { music_ = volume; }
    float getMusicVolume() const override { return music_; }
    bool isMusicPlaying() const override { return false; }
    int getMusicId() const override { return kInvalidId; }
    void update() override {}

private:
    float master_ = 1.0f;
    float music_ = 1.0f;
};

// A local static is built on first use, so the slot is ready even for a call made during static
// initialisation. Returning a reference lets setInstance() replace what it holds.
std::unique_ptr<AudioEngine>& current() {
    static std::unique_ptr<AudioEngine> engine = std::make_unique<SilentAudioEngine>();
    return engine;
}

}  // namespace

// The slot keeps ownership. A pointer from here dangles after the next setInstance(), so fetch it
// again instead of storing it.
AudioEngine* AudioEngine::instance() { return current().get(); }

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
    // The old engine goes first: a mixer back end owns the audio device.
    current().reset();
    current() = engine ? std::move(engine) : std::make_unique<SilentAudioEngine>();
}

}  // namespace eng
