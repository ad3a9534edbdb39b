// Property lists: the reader, then what the game reads out of them (particle
// emitter settings and the Bezier path lists).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/PlistReader.h"
#include "engine/particles/ParticleConfigLoader.h"
#include "framework/platform/YRUtils.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    eng::PlistValue root;
    std::string error;
    if (!eng::PlistReader::parseString(text, &root, &error, "fuzz.plist")) return 0;
    eng::ParticleConfig config;
    if (eng::readParticleConfig(root, &config, &error)) (void)eng::readParticlePositionType(root);
    eng::PlistValue copy = root;  // copies walk the whole tree too
    (void)copy;
    // The same text as a Bezier path file.
    fuzz::usePackWithScratchOverride();
    fuzz::writeScratchFile("fuzz/curves.plist", bytes, size);
    (void)YRUtils::preReadBezierPlist("fuzz/curves.plist");
    return 0;
}
