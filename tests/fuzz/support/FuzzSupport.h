#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {
class Scene;
}

// What every fuzz target shares: silence, a scratch folder, the resource pack,
// and (for targets that draw) one headless GL scene.
namespace fuzz {

// Log lines would cost most of each run; they are dropped.
void quietLogs();

// A folder of this process's own (from PELMORA_FUZZ_SCRATCH when set).
const std::string& scratchFolder();

// The pack as the game reads it, with the scratch folder as the override
// folder in front of it: a target writes its input there under a pack name.
void usePackWithScratchOverride();
void writeScratchFile(const std::string& name, const uint8_t* bytes, size_t size);

// A headless GL context, the director on a manual clock and an empty running
// scene; false when there is no GL here. Made once per process.
bool startHeadlessScene();
eng::Scene* scene();
void stepFrame();  // 1/60 s, drawn
void clearScene();  // children gone, caches dropped, the autorelease pool drained

}  // namespace fuzz
