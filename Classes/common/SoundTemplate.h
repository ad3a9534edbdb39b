#pragma once
#include <string>

#include "Classes/common/ConfigDataTemplate.h"

// One row of the sound catalogue: what a sound key plays and how.
struct SoundTemplate {
    std::string key;                          // "Group:name", unique
    std::string mode = "NoRepetitionRandom";  // or "Order"; anything else: plain random
    std::string files;                        // one or more paths joined by ':'
    float duration = 0.0f;                    // seconds; > 0 cuts the effect off after this
    float delay = 0.0f;                       // seconds; > 0 starts the effect this late
    bool loop = false;
    std::string exclusiveKeys;  // keys joined by ','; while one is active, a play is refused
    float volume = 1.0f;

    // Builds the catalogue, unless it is already built for the current language.
    static void InitData();
    // The number of rows the built-in table holds, duplicates included.
    static int tableRowCount();
};

using SoundCatalogue = ConfigDataTemplate<SoundTemplate>;
