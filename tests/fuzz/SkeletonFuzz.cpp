// Feeds one input to both readers, then poses and plays whatever was read.
// Input: atlas text, a NUL byte, skeleton JSON (either part may be empty or
// garbage); with no NUL the whole input is tried as each.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/skeleton/AnimationMixer.h"
#include "engine/skeleton/ImageAtlas.h"
#include "engine/skeleton/Rig.h"
#include "engine/skeleton/RigReader.h"

using namespace eng::skel;

// The skeleton data is declared after the atlas and before the rig and the mixer. Locals are
// destroyed in reverse order, so both users go first, then the data, then the atlas it was read
// with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool quiet = (eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {}), true);
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    // The string was built with an explicit size, so a NUL inside it survives and can be searched
    // for. Only the first one splits: later NULs stay in the JSON part.
    const size_t split = input.find('\0');
    const std::string atlasText = split == std::string::npos ? input : input.substr(0, split);
    const std::string json = split == std::string::npos ? input : input.substr(split + 1);

    std::string error;
    // Answers for the texture of each page without opening a picture. A page whose width is still
    // 0 becomes 64 by 64, so later size arithmetic has something to divide by.
    AtlasTextureHook fake{[](AtlasPage* page) {
                              if (page->width == 0) page->width = page->height = 64;
                              return true;
                          },
                          {}};
    auto atlas = ImageAtlas::parse(atlasText, "", &error, &fake);
    auto data = readRigJson(json, atlas.get(), 1.0f, &error);
    // A second try with no atlas and another scale.
    if (!data) data = readRigJson(json, nullptr, 0.5f, &error);
    if (!data) return 0;

    Rig rig(*data);
    AnimationMixer mixer(*data);
    mixer.setDefaultMix(0.1f);
    for (const auto& skin : data->skins) rig.setSkin(skin.get());
    int track = 0;
    for (const AnimationClip& clip : data->animations) {
        // Clips share three tracks, and even ones loop: clip 3 goes to track 0 without looping,
        // clip 4 to track 1 looping.
        mixer.setAnimation(track % 3, &clip, track % 2 == 0);
        mixer.addAnimation(track % 3, &clip, false, 0);
        ++track;
    }
    const float steps[] = {0.0f, 0.016f, 0.3f, -0.2f, 1.5f, -3.0f, 10.0f};
    for (float dt : steps) {
        mixer.update(dt);
        mixer.apply(rig);
        rig.updateWorldTransform();
        (void)rig.bounds();
    }
    std::vector<float> xy;
    for (const RigSlot& slot : rig.slots()) rig.computeWorldVertices(slot, &xy);
    return 0;
}
