#pragma once
#include "Classes/common/PBase.h"

class YRButton;

// A scene for a game the map can already reach but that is not built yet:
// its story intro, then a big star that finishes it (back leaves it
// unfinished). The jigsaw's stand-in shows the board's picture number and
// frees the map's parameter. Registered only for numbers that have no scene
// of their own when the map asks, so a real scene always wins.
class StandInScene : public PBase {
public:
    static void registerIfMissing(GameNumber number);

    bool init() override;
    GameNumber getGameNumber() override { return number_; }
    void onMangaIntroFinish() override;
    void onEnterTransitionDidFinish() override;

    YRButton* getFinishButton() const { return finish_; }
    float getPicture() const { return picture_; }

protected:
    StandInScene() = default;
    ~StandInScene() override;
    friend class PBase;
    template <GameNumber N>
    friend struct StandInFactory;

    GameNumber number_ = GameNumber::Baggage;
    YRButton* finish_ = nullptr;  // a child of this layer
    float picture_ = 0;
};
