/*
 * Plays sounds by key: a key's table row names its files and settings, and one record per key
 * holds the state of its latest start. Playing loads the files on first use, picks one and either
 * starts it or leaves it waiting. A scheduled tick then starts delayed sounds and stops those
 * whose time limit has run out. A sound with neither delay nor limit is started and left to the
 * audio engine. Records live until releaseAllSound, after which the next play loads the files
 * again.
 */
#include "Classes/common/QVAudioControllerT.h"

#include <algorithm>

#include "Classes/common/SoundTemplate.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "framework/platform/YRUtils.h"

namespace {

constexpr const char* kTickKey = "QVAudioControllerTick";

bool g_randomSeeded = false;

eng::Scheduler* scheduler() {
    return eng::Director::getInstance()->getScheduler();
}

}  // namespace

// The scheduled callback holds a bare pointer to this controller, so the tick has to be taken off
// before the object goes.
template <class T>
QVAudioControllerT<T>::~QVAudioControllerT() {
    if (tickScheduled) scheduler()->unschedule(kTickKey, this);
}

// ---- preloading ----

template <class T>
void QVAudioControllerT<T>::preload(const std::string& group) {
    for (T* row : ConfigDataTemplate<T>::Lis(group)) preloadRow(row->key, *row);
}

template <class T>
void QVAudioControllerT<T>::preloadOne(const std::string& key) {
    T* row = ConfigDataTemplate<T>::Tem(key);
    if (!row) {
        eng::logWarn("YRUtils", "%s: %s %s", "preloadOne", "no sound key", key.c_str());
        return;
    }
    preloadRow(key, *row);
}

template <class T>
void QVAudioControllerT<T>::preloadRow(const std::string& key, const T& row) {
    // A record's existence doubles as the mark that the key's files are loaded, so a repeated
    // preload neither loads nor counts them twice. Two keys that share a file load it once and
    // bring its count to 2.
    if (conParams.count(key)) return;
    getFreeConParam(key);
    std::vector<std::string> files;
    split(row.files, ":", files);
    for (const std::string& file : files) {
        auto found = fileCounts.find(file);
        if (found == fileCounts.end()) {
            YRUtils::addEffect(file.c_str());  // logs a missing file itself
            found = fileCounts.emplace(file, 0).first;
        }
        ++found->second;
    }
}

// Finds or creates the key's record. Records are held by pointer, so the result stays valid while
// other keys are added, until releaseAllSound clears the map.
template <class T>
typename QVAudioControllerT<T>::ConParam* QVAudioControllerT<T>::getFreeConParam(
    const std::string& key) {
    std::unique_ptr<ConParam>& record = conParams[key];
    if (!record) record = std::make_unique<ConParam>();
    return record.get();
}

template <class T>
const typename QVAudioControllerT<T>::ConParam* QVAudioControllerT<T>::findConParam(
    const std::string& key) const {
    auto found = conParams.find(key);
    return found == conParams.end() ? nullptr : found->second.get();
}

template <class T>
bool QVAudioControllerT<T>::isActive(const std::string& key) const {
    const ConParam* record = findConParam(key);
    if (!record) return false;
    // A Timed record counts as active until its limit runs out, even if the sound itself has ended
    // sooner. In the other states the audio engine decides by the sound's id.
    return record->state == Timed || YRUtils::isEffectPlayingOrPaused(record->soundId);
}

// ---- choosing a file ----

// Every row of this game asks for "NoRepetitionRandom": a key with several
// files never plays the same one twice in a row.
template <class T>
std::string QVAudioControllerT<T>::getSoundFilePath(const std::string& key, T* row) {
    if (!row) row = ConfigDataTemplate<T>::Tem(key);
    if (!row) return "";
    std::vector<std::string> files;
    split(row->files, ":", files);
    const int count = static_cast<int>(files.size());
    const int drawn = YRUtils::randomInt(count);
    int chosen = drawn;

    auto last = lastIndex.find(key);
    if (row->mode == "Order") {
        // Goes through the files in turn and wraps round: with three files the indexes run 0, 1,
        // 2, 0.
        chosen = last == lastIndex.end() ? 0 : (last->second + 1) % count;
        lastIndex[key] = chosen;
    } else if (row->mode == "NoRepetitionRandom") {
        // The first draw has nothing to avoid and may take any file; it is only remembered for the
        // next one.
        if (last == lastIndex.end()) {
            lastIndex[key] = drawn;
        } else if (count >= 2) {
            // Drawing from a list without the last index gives the remaining files equal chances.
            // With three files and 1 played last, the list is {0, 2}, and a draw of 1 picks file
            // 2.
            std::vector<int> others;
            for (int i = 0; i < count; ++i)
                if (i != last->second) others.push_back(i);
            chosen =
                others[static_cast<size_t>(YRUtils::randomInt(static_cast<int>(others.size())))];
            last->second = chosen;
        } else {
            chosen = 0;
        }
    }
    // The index is always in range, because split returns at least one entry even for empty text.
    // A mode matched by neither branch uses the plain random draw.
    return files[static_cast<size_t>(chosen)];
}

// ---- playing ----

template <class T>
int QVAudioControllerT<T>::play(const std::string& key) {
    T* row = ConfigDataTemplate<T>::Tem(key);
    if (!row) return -1;
    return play(key, row->duration, row->delay, row->loop, row, row->volume);
}

template <class T>
int QVAudioControllerT<T>::play(const std::string& key, float duration, float delay, bool loop,
                                T* row, float volume) {
    if (!g_randomSeeded) {
        YRUtils::randomize();
        g_randomSeeded = true;
    }
    // Has to come before secondsSinceLastTick is asked below, since a fresh schedule sets the time
    // from which that is measured.
    scheduleTickIfNeeded();
    if (!row) row = ConfigDataTemplate<T>::Tem(key);
    if (!row) return -1;

    // One active key from this list is enough to refuse the sound with -1, before its own record
    // is touched. These keys are parted by commas, files by colons.
    if (!row->exclusiveKeys.empty()) {
        std::vector<std::string> exclusive;
        split(row->exclusiveKeys, ",", exclusive);
        for (const std::string& other : exclusive)
            if (isActive(other)) return -1;
    }

    // Must run before getFreeConParam: that call creates the record, and preloadRow would then
    // take the files as already loaded.
    preloadRow(key, *row);
    const std::string file = getSoundFilePath(key, row);
    ConParam* record = getFreeConParam(key);
    // A delay takes precedence over a limit: with a delay of 0.5 and a duration of 2 the record
    // starts as Delayed, and tick turns it into Timed when the sound begins.
    record->state = delay > 0.0f ? Delayed : duration > 0.0f ? Timed : Fresh;
    record->effectKey = YRUtils::getEffectKeyByFileName(file);
    // The tick counts whole intervals; credit the part of this one already
    // gone, so a limit or delay is never shortened.
    const float started = secondsSinceLastTick();
    // Example with a tick of 0.1 seconds and a start 0.04 after the last one: a limit of 2 is
    // stored as 2.04. The next tick takes off 0.1 although only 0.06 has passed, which leaves the
    // correct 1.94.
    record->remainingTime = duration + (record->state == Timed ? started : 0.0f);
    record->remainingDelay = delay + (record->state == Delayed ? started : 0.0f);
    record->loop = loop;
    record->volume = volume;

    if (record->state == Fresh || record->state == Timed) {
        record->soundId = YRUtils::playEffect(record->effectKey.c_str(), loop, volume);
        // With no delay or limit to count down, tick has nothing to do for this record.
        if (record->state == Fresh) record->state = Free;
    }
    return record->soundId;
}

template <class T>
void QVAudioControllerT<T>::stop(const std::string& key) {
    auto found = conParams.find(key);
    if (found == conParams.end()) return;
    // Also cancels a start that is still waiting: tick passes over Free records, so the delayed
    // sound never begins.
    found->second->state = Free;
    YRUtils::stopEffect(found->second->soundId);
}

template <class T>
void QVAudioControllerT<T>::stopAll() {
    for (auto& entry : conParams) entry.second->state = Free;
    YRUtils::stopAllEffect();
}

template <class T>
void QVAudioControllerT<T>::playBackgroundMusic(const std::string& key, float volume) {
    T* row = ConfigDataTemplate<T>::Tem(key);
    if (!row) return;
    // Exactly -1 stands for the row's own volume. Music gets no record here, so stop and the tick
    // don't manage it.
    if (volume == -1.0f) volume = row->volume;
    const std::string file = getSoundFilePath(key, row);
    YRUtils::playBackgroundMusic(file.c_str(), volume);
}

template <class T>
void QVAudioControllerT<T>::releaseAllSound() {
    // The records are needed to cancel waiting starts, so stopping comes before clearing. With
    // lastIndex empty, keys in "Order" mode begin again at their first file.
    stopAll();
    conParams.clear();
    YRUtils::clearAllEffect();
    fileCounts.clear();
    lastIndex.clear();
}

// ---- the tick ----

template <class T>
void QVAudioControllerT<T>::scheduleTickIfNeeded() {
    // The director of a test may have dropped every schedule since.
    if (tickScheduled && scheduler()->isScheduled(kTickKey, this)) return;
    scheduler()->schedule([this](float dt) { tick(dt); }, this, kTickSeconds, false, kTickKey);
    tickScheduled = true;
    lastTickMs_ = eng::Clock::nowMilliseconds();
}

template <class T>
float QVAudioControllerT<T>::secondsSinceLastTick() const {
    const float seconds = static_cast<float>(eng::Clock::nowMilliseconds() - lastTickMs_) / 1000.0f;
    // Kept between zero and one interval, so a clock set back or a late tick can't add a negative
    // or overlong credit.
    return std::clamp(seconds, 0.0f, kTickSeconds);
}

template <class T>
void QVAudioControllerT<T>::tick(float dt) {
    lastTickMs_ = eng::Clock::nowMilliseconds();
    for (auto& entry : conParams) {
        ConParam& record = *entry.second;
        if (record.state == Delayed) {
            record.remainingDelay -= dt;
            if (record.remainingDelay > 0.0f) continue;
            record.soundId =
                YRUtils::playEffect(record.effectKey.c_str(), record.loop, record.volume);
            // The limit starts counting at the next tick, because this pass has already taken the
            // Delayed branch.
            record.state = record.remainingTime > 0.0f ? Timed : Free;
        } else if (record.state == Timed) {
            record.remainingTime -= dt;
            // A limit of exactly zero runs one tick longer, whereas a delay of exactly zero starts
            // its sound at once.
            if (record.remainingTime >= 0.0f) continue;
            YRUtils::stopEffect(record.soundId);
            record.state = Free;
        }
    }
}

template <class T>
void QVAudioControllerT<T>::split(const std::string& text, const std::string& separator,
                                  std::vector<std::string>& out) {
    // Only the first character of the separator counts, and an empty one means a colon. Empty
    // pieces are kept: "a::b" gives "a", "" and "b".
    const char mark = separator.empty() ? ':' : separator[0];
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(mark, begin);
        if (end == std::string::npos) {
            out.push_back(text.substr(begin));
            return;
        }
        out.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

// The method bodies are in this source file, so other sources can link only against the row types
// instantiated here; a further type needs a line of its own.
template class QVAudioControllerT<SoundTemplate>;
