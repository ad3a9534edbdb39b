#pragma once
#include <functional>
#include <string>

// How the shell preloads a sound group. The sound catalogue installs the real
// preloader when it starts; until then a request only logs.
using SoundGroupPreloader = std::function<void(const std::string& group)>;
void setSoundGroupPreloader(SoundGroupPreloader preloader);
void preloadSoundGroup(const std::string& group);
