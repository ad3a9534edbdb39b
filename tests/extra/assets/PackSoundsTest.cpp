// Every sound the generated pack lists must load in SDL2_mixer, the library
// the game plays them with, both as an effect and as music.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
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

// tempo, beats and bars of a tune file: what its loop length is made of.
double tuneSeconds(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    double tempo = 0, beats = 0, bars = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        double value = 0;
        words >> key >> value;
        if (key == "tempo") tempo = value;
        if (key == "beats") beats = value;
        if (key == "bars") bars = value;
    }
    return tempo > 0 ? bars * beats * 60.0 / tempo : 0;
}

// The music loops without a gap or a click only if it decodes to exactly its
// bars: the encoder's delay and padding must be recorded and honoured.
TEST(PackSounds, MusicDecodesToExactlyItsBars) {
    const std::string pack = PELMORA_RESOURCES_DIR;
    const std::string sources = PELMORA_ASSET_SOURCES;
    if (listedSounds(pack).empty()) GTEST_SKIP() << "no generated pack with sounds in " << pack;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    std::ifstream catalogue(sources + "/sounds/catalogue.txt");
    std::string line;
    int loops = 0;
    while (std::getline(catalogue, line)) {
        std::istringstream words(line);
        std::string name, kind, tune;
        words >> name >> kind >> tune;
        if (kind != "music") continue;
        SCOPED_TRACE(name);
        double seconds = tuneSeconds(sources + "/sounds/music/" + tune + ".tune");
        ASSERT_GT(seconds, 0);
        Mix_Chunk* chunk = Mix_LoadWAV((pack + "/" + name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        EXPECT_EQ(chunk->alen / 2, static_cast<Uint32>(std::lround(seconds * 44100)));
        Mix_FreeChunk(chunk);
        ++loops;
    }
    EXPECT_EQ(loops, 10);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

}  // namespace
