/*
 * Keeps the player's achievements in the settings store and the map's return state in plain
 * members. Jigsaw pieces are single bits in saved integers: public calls check the range, pieceBit
 * picks key and mask, and the read and write helpers do the rest. Handing out a gift combines a
 * per-game count, a fixed maximum and the list of pieces not yet won. A single optional observer
 * hears of finished games, won pieces and placed pieces, the pieces once they are saved.
 */
#include "Classes/common/GameManager.h"

#include <cstdint>

#include "Classes/common/Common.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "framework/platform/YRUtils.h"

namespace {

constexpr const char* kProgressKey = "GamePrg";
constexpr const char* kCarColorKey = "CarColor";
constexpr const char* kHairpinKey = "Hairpin";
constexpr const char* kWonFirstPrefix = "Jigsaw_First_";
constexpr const char* kWonSecondPrefix = "Jigsaw_Second_";
constexpr const char* kPlacedFirstPrefix = "Jigsaw_Placed_First_";
constexpr const char* kPlacedSecondPrefix = "Jigsaw_Placed_Second_";
constexpr const char* kCountPrefix = "Jigsaw_Count_";

constexpr const char* kDefaultCarColor = "V";
constexpr int kDefaultHairpin = 1;
constexpr int kPiecesInFirstWord = 31;  // bit 31 of the first integer is never used

GameManager* g_instance = nullptr;

eng::SettingsStore* store() {
    return eng::SettingsStore::getInstance();
}

void logAssert(const char* function, int line, const char* what) {
    eng::logError("YRUtils", "Assert failed: %s, %s, line %d: %s", __FILE__, function, line, what);
}

// The most pieces each mini-game hands out; they add up to all 126 pieces.
struct GameMaximum {
    GameNumber number;
    int pieces;
};
const GameMaximum kMaximumPieces[] = {
    {GameNumber::Baggage, 6},
    {GameNumber::Shopping, 7},
    {GameNumber::ChildrenCare, 8},
    {GameNumber::CarRepair, 10},
    {GameNumber::DogHurt, 10},
    {GameNumber::Sandcastle, 11},
    {GameNumber::GirlSandpit, 12},
    {GameNumber::BoySwimming, 15},
    {GameNumber::MomSunburn, 15},
    {GameNumber::BeachClean, 16},
    {GameNumber::DinnerPreparation, 16},
};

// Which saved integer and which bit of it hold one piece.
struct PieceBit {
    std::string key;
    uint32_t mask;
};

// Splits 42 pieces over two integers, 31 in the first and 11 in the second. Picture 2, piece 35,
// won: 35 is not below 31, so the key is "Jigsaw_Second_02", the bit is 35 - 31 = 4 and the mask
// 16. The piece must already be range-checked, as a larger one could shift too far.
PieceBit pieceBit(bool placed, int picture, int piece) {
    const bool first = piece < kPiecesInFirstWord;
    const char* prefix = placed ? (first ? kPlacedFirstPrefix : kPlacedSecondPrefix)
                                : (first ? kWonFirstPrefix : kWonSecondPrefix);
    const int bit = first ? piece : piece - kPiecesInFirstWord;
    return {GameManager::jigsawKey(prefix, picture), uint32_t{1} << bit};
}

}  // namespace

// ---- life ----

GameManager* GameManager::getInstance() {
    if (!g_instance) {
        g_instance = new GameManager();
        g_instance->init();
    }
    return g_instance;
}

// Drops the memory-only map state; the next getInstance starts from the member defaults. Saved
// progress stays in the store, and the observer stays too because it lives outside the instance.
void GameManager::destoryInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool GameManager::init() {
    initGameJigsawMap();
    return true;
}

void GameManager::initGameJigsawMap() {
    gameJigsawMap_.clear();
    for (const GameMaximum& game : kMaximumPieces) gameJigsawMap_[game.number] = game.pieces;
}

// Pads one digit only: 3 gives "03", 11 gives "11". Saved data is found by these exact names, so
// another format would lose existing progress.
std::string GameManager::jigsawKey(const char* prefix, int number) {
    const std::string digits = std::to_string(number);
    return prefix + (number >= 0 && number < 10 ? "0" + digits : digits);
}

// ---- progress ----

int GameManager::getGameProgress() {
    return store()->getIntegerForKey(kProgressKey, 0);
}

void GameManager::setGameProgress(int progress) {
    // The check only logs; a progress above 11 is still written.
    if (progress > kLastGameIndex) logAssert(__func__, __LINE__, "setGameProgress");
    store()->setIntegerForKey(kProgressKey, progress);
    store()->flush();
}

void GameManager::setGameBeginStatus(bool forward, int heading, eng::Vec2 position, int roadPoint) {
    carMovingForward_ = forward;
    carHeading_ = heading;
    carPosition_ = position;
    roadPoint_ = roadPoint;
}

namespace {
// A function-local static, so it exists from the first use, even before any GameManager does.
// Setting an empty function switches the reports off.
GameManager::ProgressObserver& progressObserver() {
    static GameManager::ProgressObserver observer;
    return observer;
}

void tellProgress(const GameManager::ProgressEvent& event) {
    if (progressObserver()) progressObserver()(event);
}

void tellPiece(GameManager::ProgressEvent::Kind kind, int picture, int piece) {
    GameManager::ProgressEvent event;
    event.kind = kind;
    event.picture = picture;
    event.piece = piece;
    tellProgress(event);
}
}  // namespace

void GameManager::setProgressObserver(ProgressObserver observer) { progressObserver() = std::move(observer); }

// The members are updated before the observer is called, so an observer that asks for the last
// game sees this one. Leaving a game unfinished is recorded but not reported.
void GameManager::setGameFinishStatus(GameNumber number, bool finished) {
    lastGameIndex_ = Common::gameNumberToIndex(number);
    lastGameFinished_ = finished;
    if (finished) {
        ProgressEvent event;
        event.kind = ProgressEvent::Kind::GameFinished;
        event.game = number;
        tellProgress(event);
    }
}

// ---- car and hairpin ----

std::string GameManager::getCarColor() {
    return store()->getStringForKey(kCarColorKey, kDefaultCarColor);
}

void GameManager::setCarColor(const char* color) {
    // A null pointer keeps the saved colour.
    if (!color) {
        logAssert(__func__, __LINE__, "setCarColor: no colour");
        return;
    }
    store()->setStringForKey(kCarColorKey, color);
    store()->flush();
}

int GameManager::getGirlHairpin() {
    return store()->getIntegerForKey(kHairpinKey, kDefaultHairpin);
}

void GameManager::setGirlHairpin(int hairpin) {
    store()->setIntegerForKey(kHairpinKey, hairpin);
    store()->flush();
}

std::string GameManager::getHairpinFileName(int hairpin) {
    return "game/p007/hairpin" + std::to_string(hairpin) + "_2.png";
}

// ---- jigsaw ----

bool GameManager::isPieceInRange(int picture, int piece, const char* caller) const {
    // Callers that work on a whole picture pass piece 0, so only the picture is really tested for
    // them.
    if (picture >= 1 && picture <= kPictures && piece >= 0 && piece < kPiecesPerPicture)
        return true;
    // A piece outside 0-41 has no bit: shifting by it would be undefined.
    logAssert(caller, __LINE__, "picture 1-3 and piece 0-41");
    return false;
}

// A key that was never written reads as 0, so its pieces count as neither won nor placed.
bool GameManager::readPieceBit(bool placed, int picture, int piece) {
    const PieceBit bit = pieceBit(placed, picture, piece);
    return (static_cast<uint32_t>(store()->getIntegerForKey(bit.key.c_str(), 0)) & bit.mask) != 0;
}

// Reads the whole integer, adds one bit and writes it back, which keeps the neighbouring pieces.
// With bits 0 and 2 set (5), adding bit 1 saves 7; adding a bit already there changes nothing.
void GameManager::writePieceBit(bool placed, int picture, int piece) {
    const PieceBit bit = pieceBit(placed, picture, piece);
    const uint32_t value = static_cast<uint32_t>(store()->getIntegerForKey(bit.key.c_str(), 0));
    store()->setIntegerForKey(bit.key.c_str(), static_cast<int>(value | bit.mask));
    store()->flush();
}

// The range check comes first and short-circuits, so a bad piece answers false without reaching
// the shift.
bool GameManager::getJigsawStatus(int picture, int piece) {
    return isPieceInRange(picture, piece, __func__) && readPieceBit(false, picture, piece);
}

// The bit is saved before the observer hears of it. Winning a piece again leaves the store's value
// alone but is reported again.
void GameManager::setJigsawStatus(int picture, int piece) {
    if (!isPieceInRange(picture, piece, __func__)) return;
    writePieceBit(false, picture, piece);
    tellPiece(ProgressEvent::Kind::PieceWon, picture, piece);
}

bool GameManager::getJigsawPlacedStatus(int picture, int piece) {
    return isPieceInRange(picture, piece, __func__) && readPieceBit(true, picture, piece);
}

void GameManager::setJigsawPlacedStatus(int picture, int piece) {
    if (!isPieceInRange(picture, piece, __func__)) return;
    writePieceBit(true, picture, piece);
    tellPiece(ProgressEvent::Kind::PiecePlaced, picture, piece);
}

void GameManager::clearJigsawPlacedStatus(int picture) {
    if (!isPieceInRange(picture, 0, __func__)) return;
    // Both integers must go: clearing the first alone would leave pieces 31-41 on the board.
    store()->setIntegerForKey(jigsawKey(kPlacedFirstPrefix, picture).c_str(), 0);
    store()->setIntegerForKey(jigsawKey(kPlacedSecondPrefix, picture).c_str(), 0);
    store()->flush();
}

// Tests all 42 pieces in ascending order, reading the won and the placed bit of each, which makes
// 84 store reads per call. The filter is a plain function pointer, so a lambda passed here cannot
// capture anything. A bad picture gives an empty list.
std::vector<int> GameManager::listPieces(int picture, bool (*keep)(bool won, bool placed)) {
    std::vector<int> pieces;
    if (!isPieceInRange(picture, 0, __func__)) return pieces;
    for (int piece = 0; piece < kPiecesPerPicture; ++piece)
        if (keep(readPieceBit(false, picture, piece), readPieceBit(true, picture, piece)))
            pieces.push_back(piece);
    return pieces;
}

std::vector<int> GameManager::getJigsawList(int picture) {
    return listPieces(picture, [](bool won, bool placed) { return won && !placed; });
}

std::vector<int> GameManager::getUnfetchedJigsawList(int picture) {
    return listPieces(picture, [](bool won, bool) { return !won; });
}

std::vector<int> GameManager::getPlacedJigsawList(int picture) {
    return listPieces(picture, [](bool, bool placed) { return placed; });
}

// Logs a number outside 1-11 but still builds a key, so the callers go on: the jigsaw scene would
// use "Jigsaw_Count_12".
std::string GameManager::countKey(GameNumber number, const char* caller) const {
    const int index = Common::gameNumberToIndex(number);
    if (index < 1 || index > kLastGameIndex) logAssert(caller, __LINE__, "mini-game 1-11");
    return jigsawKey(kCountPrefix, index);
}

int GameManager::getJigsawCountOnMiniGame(GameNumber number) {
    return store()->getIntegerForKey(countKey(number, __func__).c_str(), 0);
}

// Applies no upper limit here; randomJigsawForMiniGame compares the count with the maximum. The
// key is built once, so a wrong number is logged once.
void GameManager::addJigsawCountOnMiniGame(GameNumber number) {
    const std::string key = countKey(number, __func__);
    store()->setIntegerForKey(key.c_str(), store()->getIntegerForKey(key.c_str(), 0) + 1);
    store()->flush();
}

// Scenes that are not mini-games have no entry and give 0, which means no gifts.
int GameManager::getMaxJigsawCountOnMiniGame(GameNumber number) const {
    auto found = gameJigsawMap_.find(number);
    return found == gameJigsawMap_.end() ? 0 : found->second;
}

std::pair<int, int> GameManager::randomJigsawForMiniGame(GameNumber number) {
    const std::pair<int, int> nothing{0, -1};
    const int most = getMaxJigsawCountOnMiniGame(number);
    // The zero test stands first so that a scene without gifts never reaches the count lookup,
    // which would log it. With a maximum of 6, counts 0-5 go on and 6 stops.
    if (most == 0 || getJigsawCountOnMiniGame(number) >= most) return nothing;

    // Relies on randomInt(n) giving 0 to n - 1, here as a picture 1-3 and below as an index into
    // the list.
    int picture = YRUtils::randomInt(kPictures) + 1;
    // The counts promise a piece somewhere; saved data that breaks the promise
    // must not send us round the pictures for ever.
    for (int tried = 0; tried < kPictures; ++tried) {
        const std::vector<int> unfetched = getUnfetchedJigsawList(picture);
        if (!unfetched.empty()) {
            const int drawn = YRUtils::randomInt(static_cast<int>(unfetched.size()));
            return {picture, unfetched[static_cast<size_t>(drawn)]};
        }
        // Steps to the next picture and wraps: starting at 2, the order is 2, 3, 1.
        picture = picture % kPictures + 1;
    }
    eng::logWarn("YRUtils", "%s: %s %s", "randomJigsawForMiniGame",
                 "every piece is won, yet this game may still hand one out:",
                 Common::getGameName(number).c_str());
    return nothing;
}

// ---- reset ----

void GameManager::clearGameData() {
    // Writes the store directly instead of through the setters, so one flush covers all 26 writes
    // and the observer hears nothing. The memory-only map state is left as it is.
    eng::SettingsStore* settings = store();
    settings->setIntegerForKey(kProgressKey, 0);
    settings->setStringForKey(kCarColorKey, kDefaultCarColor);
    for (int picture = 1; picture <= kPictures; ++picture) {
        for (const char* prefix :
             {kWonFirstPrefix, kWonSecondPrefix, kPlacedFirstPrefix, kPlacedSecondPrefix})
            settings->setIntegerForKey(jigsawKey(prefix, picture).c_str(), 0);
    }
    // Must cover each game up to kLastGameIndex: a count left at its maximum would stop that
    // game's gifts after a reset.
    for (int game = 1; game <= kLastGameIndex; ++game)
        settings->setIntegerForKey(jigsawKey(kCountPrefix, game).c_str(), 0);
    settings->setIntegerForKey(kHairpinKey, kDefaultHairpin);
    settings->flush();
}
