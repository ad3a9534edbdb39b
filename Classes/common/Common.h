#pragma once
#include <map>
#include <string>

#include "Classes/common/GameNumber.h"
#include "Classes/common/QVAudioControllerT.h"
#include "Classes/common/SoundTemplate.h"

// Static data and helpers the whole game shares: scene numbers and names.
class Common {
public:
    // 1-14 map to themselves; anything else logs and gives 1.
    static GameNumber indexToGameNumber(int index);
    // 1-14 map to themselves; anything else gives -1.
    static int gameNumberToIndex(GameNumber number);
    // The name from the scene table, or "P" + the number in three digits.
    static std::string getGameName(GameNumber number);
    // The number of an exact name, else the number written after the first character.
    static GameNumber getGameNumber(const std::string& name);
    // The sound group the loading screen preloads, and the scene's music key.
    static std::string getSoundGroup(GameNumber number);
    static std::string getMusicKey(GameNumber number);

    // Preloads the sound groups "Common", "General" and "Game".
    static void loadCommonEffect();

    static std::map<GameNumber, std::string> s_gameNamesMap;
    // The one audio controller of the game.
    static QVAudioControllerT<SoundTemplate> sound;
};
