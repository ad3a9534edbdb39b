// A physics shape file read into fixtures, every body it names put into a
// Box2D world and the world stepped.
#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/PlistReader.h"
#include "framework/physics/PhysicsLoader.h"
#include "support/FuzzSupport.h"

// Reads the same bytes twice: the loader takes them as a shape file, and the plist reader supplies
// the body names to ask the loader for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = (fuzz::quietLogs(), fuzz::usePackWithScratchOverride(), true);
    (void)ready;
    fuzz::writeScratchFile("physics/fuzz.plist", bytes, size);
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    // The loader is shared by all inputs; shapes from an earlier one must not answer for this one.
    loader->reset();
    loader->addShapesWithFile("physics/fuzz.plist");

    eng::PlistValue root;
    if (!eng::PlistReader::parseString(std::string(reinterpret_cast<const char*>(bytes), size), &root)) return 0;
    const eng::PlistValue* bodies = root.get("bodies");
    if (!bodies) return 0;
    b2World world(b2Vec2(0.0f, -10.0f));
    for (const auto& member : bodies->members()) {
        // A name in the plist does not mean that the loader accepted its shape.
        if (!loader->hasShape(member.first)) continue;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2Body* body = world.CreateBody(&def);
        loader->addFixturesToBody(body, member.first, 1, 0xFFFF, 0);
        (void)loader->getAnchorPointForShape(member.first);
    }
    // Every body starts at the origin, Box2D's default, so overlapping fixtures can collide here.
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f, 4, 2);
    return 0;
}
