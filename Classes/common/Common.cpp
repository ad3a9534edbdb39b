/*
 * Answers questions about scenes from one constant table: name, sound group and music key by scene
 * number, and the number back from a name. Names go through a map filled from the table on first
 * use, while sound group and music key scan the table directly. The game's shared audio controller
 * is also defined here.
 */
#include "Classes/common/Common.h"

#include <cstdlib>

#include "engine/base/Log.h"

std::map<GameNumber, std::string> Common::s_gameNamesMap;
QVAudioControllerT<SoundTemplate> Common::sound;

namespace {

struct SceneRow {
    GameNumber number;
    const char* name;
    const char* soundGroup;
    const char* musicKey;
};

// One row per scene number, 1 to 14. A number without a row gets a made-up "P" name and empty
// sound group and music key.
const SceneRow kScenes[] = {
    {GameNumber::Baggage, "Baggage", "P001", "BGM:BGM_5"},
    {GameNumber::Shopping, "Shopping", "P002", "BGM:BGM_5"},
    {GameNumber::ChildrenCare, "Children_Care", "P003", "BGM:BGM_3"},
    {GameNumber::CarRepair, "Car_Repair", "P004", "BGM:BGM_5"},
    {GameNumber::DogHurt, "Dog_Hurt", "P005", "BGM:BGM_5"},
    {GameNumber::Sandcastle, "Sandcastle", "P006", "BGM:BGM_2"},
    {GameNumber::GirlSandpit, "Girl_Sandpit", "P007", "BGM:BGM_2"},
    {GameNumber::BoySwimming, "Boy_Swimming", "P008", "BGM:BGM_2"},
    {GameNumber::MomSunburn, "Mom_Sunburn", "P009", "BGM:BGM_2"},
    {GameNumber::BeachClean, "Beach_Clean", "P010", "BGM:BGM_3"},
    {GameNumber::DinnerPreparation, "Dinner_Prepartion", "P011", "BGM:BGM_2"},
    {GameNumber::Jigsaw, "Jigsaw", "Puzzle", "BGM:BGM_4"},
    {GameNumber::MainScene, "Main_Scene", "MainScene", "BGM:BGM_1"},
    {GameNumber::Homepage, "Homepage", "Start", "BGM:BGM_1"},
};

const SceneRow* findRow(GameNumber number) {
    for (const SceneRow& row : kScenes)
        if (row.number == number) return &row;
    return nullptr;
}

// Runs before each name lookup and copies the table only while the map is empty, so later calls
// cost one check.
void fillNamesMap() {
    if (!Common::s_gameNamesMap.empty()) return;
    for (const SceneRow& row : kScenes) Common::s_gameNamesMap[row.number] = row.name;
}

}  // namespace

GameNumber Common::indexToGameNumber(int index) {
    if (index >= 1 && index <= 14) return static_cast<GameNumber>(index);
    eng::logError("YRUtils", "Assert failed: %s, %s, line %d: %s", __FILE__, __func__, __LINE__,
                  "indexToGameNumber");
    return GameNumber::Baggage;
}

int Common::gameNumberToIndex(GameNumber number) {
    const int value = static_cast<int>(number);
    return value >= 1 && value <= 14 ? value : -1;
}

// A number outside the table still gets a readable name: 20 becomes "P020", which getGameNumber
// turns back into 20.
std::string Common::getGameName(GameNumber number) {
    fillNamesMap();
    auto found = s_gameNamesMap.find(number);
    if (found != s_gameNamesMap.end()) return found->second;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "P%03d", static_cast<int>(number));
    return buffer;
}

// The fallback skips one character and reads decimal digits, so "P012" gives 12. Empty text, or
// text without digits there, gives 0, which is no scene; callers must expect that.
GameNumber Common::getGameNumber(const std::string& name) {
    fillNamesMap();
    for (const auto& [number, text] : s_gameNamesMap)
        if (text == name) return number;
    return static_cast<GameNumber>(name.empty() ? 0 : std::atoi(name.c_str() + 1));
}

std::string Common::getSoundGroup(GameNumber number) {
    const SceneRow* row = findRow(number);
    return row ? row->soundGroup : "";
}

std::string Common::getMusicKey(GameNumber number) {
    const SceneRow* row = findRow(number);
    return row ? row->musicKey : "";
}

void Common::loadCommonEffect() {
    sound.preload("Common");
    sound.preload("General");
    sound.preload("Game");
}
