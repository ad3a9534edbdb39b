#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

// Turns sound keys ("Group:name") into sound. The rows come from the static
// catalogue ConfigDataTemplate<T>; the lower layer (YRUtils) registers and
// plays the files. The controller chooses among a row's files, starts sounds
// late, cuts them off, refuses to restart a key that is still running, and
// plays the background music by key. Delays and limits run on a 0.1 s tick.
template <class T>
class QVAudioControllerT : public eng::Ref {
public:
    enum State { Fresh = 0, Delayed = 1, Timed = 2, Free = 3 };

    // The playing record of one key.
    struct ConParam {
        int soundId = -1;             // the lower layer's id of the last playing
        float remainingTime = 0.0f;   // seconds left while Timed
        float remainingDelay = 0.0f;  // seconds left while Delayed
        std::string effectKey = "none";
        bool loop = true;
        int state = Fresh;
        float volume = 1.0f;
    };

    static constexpr float kTickSeconds = 0.1f;

    QVAudioControllerT() = default;
    ~QVAudioControllerT() override;

    // Registers every file of the group's rows; a file used by several keys
    // is registered once.
    void preload(const std::string& group);
    void preloadOne(const std::string& key);

    // The effect id, or -1 when the key is unknown, refused (an exclusive key
    // is active) or delayed (then the id of the key's previous playing).
    int play(const std::string& key);
    int play(const std::string& key, float duration, float delay, bool loop, T* row, float volume);
    void stop(const std::string& key);
    void stopAll();
    // A volume of -1 takes the row's. An unknown key leaves the music alone.
    void playBackgroundMusic(const std::string& key, float volume = -1.0f);
    // Stops everything and forgets every record and registered file.
    void releaseAllSound();

    // Timed, or still playing or paused in the lower layer.
    bool isActive(const std::string& key) const;
    ConParam* getFreeConParam(const std::string& key);
    const ConParam* findConParam(const std::string& key) const;
    // How many preloaded keys use each file.
    const std::map<std::string, int>& getFileCounts() const { return fileCounts; }
    std::string getSoundFilePath(const std::string& key, T* row);

    // Appends the pieces between single-character separators, empty ones too.
    static void split(const std::string& text, const std::string& separator,
                      std::vector<std::string>& out);
    void tick(float dt);

private:
    void preloadRow(const std::string& key, const T& row);
    void scheduleTickIfNeeded();
    float secondsSinceLastTick() const;

    std::map<std::string, std::unique_ptr<ConParam>> conParams;
    std::map<std::string, int> fileCounts;
    std::map<std::string, int> lastIndex;
    bool tickScheduled = false;
    int64_t lastTickMs_ = 0;
};
