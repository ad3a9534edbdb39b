// Wavefront OBJ text read into a model's meshes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/data/Model3D.h"
#include "support/FuzzSupport.h"

// Turns each input into a string, zero bytes included, and has it read as an OBJ model, which is
// then dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = (fuzz::quietLogs(), fuzz::usePackWithScratchOverride(), true);
    (void)ready;
    // Drained after every input, so autoreleased objects do not pile up.
    eng::AutoreleasePool::Scope pool;
    (void)eng::Model3D::createFromObjText(std::string(reinterpret_cast<const char*>(bytes), size), "", "fuzz.obj");
    return 0;
}
