// Every sound the generated pack lists must load in SDL2_mixer, the library
// the game plays them with, both as an effect and as music.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> listedSounds(const std::string& pack) {
    std::vector<std::string> sounds;
    std::ifstream in(pack + "/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, kind;
        words >> name >> kind;
        if (kind == "mp3" || kind == "wav") sounds.push_back(name);
    }
    return sounds;
}

TEST(PackSounds, EverySoundLoadsInTheMixer) {
    const std::string pack = PELMORA_RESOURCES_DIR;
    std::vector<std::string> sounds = listedSounds(pack);
    if (sounds.empty()) GTEST_SKIP() << "no generated pack with sounds in " << pack;
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed to decode
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    for (const std::string& name : sounds) {
        SCOPED_TRACE(name);
        const std::string path = pack + "/" + name;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        EXPECT_NE(chunk, nullptr) << Mix_GetError();
        if (chunk) {
            EXPECT_GT(chunk->alen, 0u);
            Mix_FreeChunk(chunk);
        }
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << Mix_GetError();
        if (music) Mix_FreeMusic(music);
    }
    EXPECT_GE(sounds.size(), 170u);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

}  // namespace
