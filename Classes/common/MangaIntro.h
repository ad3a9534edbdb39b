#pragma once
#include <functional>
#include <string>

#include "Classes/common/GameNumber.h"
#include "engine/base/Create.h"
#include "framework/nodes/YRLayer.h"

class YRSprite;

// The story page that opens a mini-game: a full-window picture of the
// situation while the narrator tells it. A tap closes it after the first
// second; untouched, it closes itself after six. It fades out, tells the
// scene to begin, and removes itself.
class MangaIntro : public YRLayer {
public:
    static constexpr float kDurationSeconds = 6.0f;
    static constexpr float kTapAfterSeconds = 1.0f;
    static constexpr float kFadeOutSeconds = 0.5f;

    // Null when it cannot initialise.
    static MangaIntro* create(GameNumber number);

    using YRLayer::init;
    virtual bool init(GameNumber number);

    void setFinishCallback(const std::function<void()>& callback) { finishCallback_ = callback; }
    // Starts the voice and the timer.
    void onMangaIntroStart();
    void onMangaIntroClick(eng::Node* node, YRTouchEvent* event);
    // Closes the page; only the first call does anything.
    void onMangaIntroFinish();

    // "P001:P001_aside" ... "P011:P011_aside"; empty for any other number.
    static std::string getSoundName(GameNumber number);
    // "game/tips/tip01.png" ... "game/tips/tip11.png".
    static std::string getPictureName(GameNumber number);

    GameNumber getGameNumber() const { return gameNumber_; }
    bool isPlaying() const { return playing_; }
    float getElapsed() const { return elapsed_; }
    bool isFinishing() const { return finishing_; }
    YRSprite* getPicture() const { return picture_; }

    void update(float dt) override;
    void onEnterTransitionDidFinish() override;

protected:
    MangaIntro() = default;
    friend struct eng::Creator;
    void initMangaAndSound();
    void initClickEvent();

private:
    GameNumber gameNumber_ = GameNumber::Baggage;
    std::function<void()> finishCallback_;
    bool playing_ = false;
    float elapsed_ = 0.0f;
    float duration_ = kDurationSeconds;
    YRSprite* picture_ = nullptr;  // a child
    std::string voiceKey_;
    bool finishing_ = false;  // the tap and the timer may both ask to finish
};
