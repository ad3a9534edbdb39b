#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "framework/platform/YRUtils.h"
#include "support/ScratchFolder.h"

// A scratch resource pack for sound tests: its own writable folder and
// settings store, placeholder sound files, and the recording audio engine in
// place of the real one. Make it in SetUp (after the pack's files are named)
// and uninstall it in TearDown (the destructor does it too).
class SoundPack {
public:
    SoundPack() {
        root_ = scratch_.folder();
        scratch_.makeFolder("sound");
    }
    ~SoundPack() { uninstall(); }
    SoundPack(const SoundPack&) = delete;
    SoundPack& operator=(const SoundPack&) = delete;

    // A placeholder file the engine can find (the recording engine never decodes it).
    void addFile(const std::string& name) { scratch_.write(name, "x"); }
    // Points the game's files, settings and audio here.
    void install() {
        eng::FileUtils::getInstance()->setResourceRoot(root_);
        eng::FileUtils::getInstance()->setWritablePath(root_ + "/writable");
        eng::SettingsStore::getInstance()->openAt(root_ + "/writable");
        auto owned = std::make_unique<eng::RecordingAudioEngine>();
        audio_ = owned.get();
        eng::AudioEngine::setInstance(std::move(owned));
        YRUtils::resetSoundState();
    }

    void uninstall() {
        if (!audio_) return;
        YRUtils::resetSoundState();
        eng::AudioEngine::setInstance(nullptr);
        eng::FileUtils::getInstance()->resetToDefaults();
        audio_ = nullptr;
    }
    void removeFile(const std::string& name) { std::remove((root_ + "/" + name).c_str()); }

    bool ok() const { return !root_.empty(); }
    eng::RecordingAudioEngine* audio() const { return audio_; }

private:
    ScratchFolder scratch_;
    std::string root_;
    eng::RecordingAudioEngine* audio_ = nullptr;
};
