#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/common/GameNumber.h"
#include "engine/math/Vec2.h"

// What the player has achieved, kept in the settings store (every write is
// flushed at once), and what the map remembers in memory while a scene runs.
//
// A picture has 42 pieces. Pieces 0-30 are bits 0-30 of "Jigsaw_First_NN",
// pieces 31-41 bits 0-10 of "Jigsaw_Second_NN" (NN = picture 01-03); the
// "Jigsaw_Placed_..." keys mark the pieces put on the board the same way.
class GameManager {
public:
    // What the player has just achieved, told as it is recorded (the autoplay
    // bot writes its trace from these; nothing in the game depends on them).
    struct ProgressEvent {
        enum class Kind { GameFinished, PieceWon, PiecePlaced };
        Kind kind = Kind::GameFinished;
        GameNumber game = GameNumber::Baggage;  // GameFinished
        int picture = 0;                        // the piece kinds
        int piece = 0;
    };
    using ProgressObserver = std::function<void(const ProgressEvent&)>;
    static void setProgressObserver(ProgressObserver observer);

    static GameManager* getInstance();
    static void destoryInstance();

    static constexpr int kPictures = 3;
    static constexpr int kPiecesPerPicture = 42;
    static constexpr int kLastGameIndex = 11;

    // ---- progress: the index of the last mini-game finished in road order ----
    int getGameProgress();
    void setGameProgress(int progress);

    // ---- what the map restores when a scene returns to it (memory only) ----
    void setGameBeginStatus(bool forward, int heading, eng::Vec2 position, int roadPoint);
    void setGameFinishStatus(GameNumber number, bool finished);
    bool isCarMovingForward() const { return carMovingForward_; }
    int getCarHeading() const { return carHeading_; }
    eng::Vec2 getCarPosition() const { return carPosition_; }
    int getRoadPoint() const { return roadPoint_; }
    int getLastGameIndex() const { return lastGameIndex_; }
    bool isLastGameFinished() const { return lastGameFinished_; }
    bool isCarColorChanged() const { return carColorChanged_; }
    void setCarColorChanged(bool changed) { carColorChanged_ = changed; }

    // ---- car and hairpin ----
    std::string getCarColor();
    void setCarColor(const char* color);
    int getGirlHairpin();
    void setGirlHairpin(int hairpin);
    static std::string getHairpinFileName(int hairpin);

    // ---- jigsaw pieces (picture 1-3, piece 0-41) ----
    bool getJigsawStatus(int picture, int piece);
    void setJigsawStatus(int picture, int piece);
    bool getJigsawPlacedStatus(int picture, int piece);
    void setJigsawPlacedStatus(int picture, int piece);
    void clearJigsawPlacedStatus(int picture);             // the pieces stay won
    std::vector<int> getJigsawList(int picture);           // won, not yet placed
    std::vector<int> getUnfetchedJigsawList(int picture);  // not won yet
    std::vector<int> getPlacedJigsawList(int picture);

    int getJigsawCountOnMiniGame(GameNumber number);
    void addJigsawCountOnMiniGame(GameNumber number);
    int getMaxJigsawCountOnMiniGame(GameNumber number) const;
    // (picture, piece) for the gift a finished mini-game hands out, or (0, -1)
    // when it has given all it may or no picture has a piece left. Writes nothing:
    // the piece is won only when the gift is opened.
    std::pair<int, int> randomJigsawForMiniGame(GameNumber number);

    // Back to a fresh start; the language, the mute switches and the necklet stay.
    void clearGameData();

    // Saved key names, shared with the tests.
    static std::string jigsawKey(const char* prefix, int number);  // prefix + two digits

private:
    GameManager() = default;
    bool init();
    void initGameJigsawMap();

    bool isPieceInRange(int picture, int piece, const char* caller) const;
    bool readPieceBit(bool placed, int picture, int piece);
    void writePieceBit(bool placed, int picture, int piece);
    std::vector<int> listPieces(int picture, bool (*keep)(bool won, bool placed));
    std::string countKey(GameNumber number, const char* caller) const;  // logs a non-mini-game

    bool carMovingForward_ = true;
    int carHeading_ = 0;
    eng::Vec2 carPosition_;
    int roadPoint_ = 0;
    int lastGameIndex_ = 14;  // a fresh start reads as coming from the home page
    bool lastGameFinished_ = false;
    bool carColorChanged_ = false;
    std::map<GameNumber, int> gameJigsawMap_;
};
