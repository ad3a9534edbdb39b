#include "Classes/common/PLoader.h"

std::map<GameNumber, PLoader*>& PLoader::s_loaderMap() {
    static auto* map = new std::map<GameNumber, PLoader*>();  // lives for the whole process
    return *map;
}

PLoader::PLoader(GameNumber number, CreateSceneSelector createScene,
                 AsyncLoadSceneSelector asyncLoad)
    : gameNumber_(number), createScene_(createScene), asyncLoad_(asyncLoad) {
    s_loaderMap().emplace(number, this);  // a second entry for the number is ignored
}

PLoader* PLoader::getLoader(GameNumber number) {
    auto& map = s_loaderMap();
    auto found = map.find(number);
    return found == map.end() ? nullptr : found->second;
}
