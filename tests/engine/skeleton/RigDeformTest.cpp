/*
 * Checks that animation keys can push single mesh vertices, for plain and for weighted meshes.
 * readRigJson turns text into data, a Rig is built on it, applyAnimation sets the offsets, and
 * computeWorldVertices returns the moved positions. The offsets belong to the attachment the slot
 * is showing, so swapping it drops them. A second test feeds the reader deform keys that do not
 * fit their skin, slot or mesh.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/skeleton/AnimationMixer.h"
#include "engine/skeleton/Rig.h"
#include "engine/skeleton/RigReader.h"

using namespace eng::skel;

namespace {

// A plain triangle and a weighted one on the root at the origin; "wobble"
// pushes the plain one's second vertex 5 right at 0 s (none at 1 s), "squash"
// (the 2.x "ffd" name) shifts the weighted one's middle vertex influences.
const char* kJson = R"({"bones": [{"name": "root"}, {"name": "twin", "parent": "root"}],
  "slots": [{"name": "plain", "bone": "root", "attachment": "tri"},
            {"name": "heavy", "bone": "root", "attachment": "wtri"}],
  "skins": {"default": {
    "plain": {"tri": {"type": "mesh", "uvs": [0,0, 1,0, 0,1], "triangles": [0,1,2],
                      "vertices": [0,0, 10,0, 0,10]},
              "other": {"type": "mesh", "uvs": [0,0, 1,0, 0,1], "triangles": [0,1,2],
                        "vertices": [0,0, 1,0, 0,1]}},
    "heavy": {"wtri": {"type": "skinnedmesh", "uvs": [0,0, 1,0, 0,1], "triangles": [0,1,2],
                       "vertices": [1, 0, 0, 0, 1,  2, 0, 10, 0, 0.5, 1, 10, 0, 0.5,  1, 0, 0, 10, 1]}}}},
  "animations": {
    "wobble": {"deform": {"default": {"plain": {"tri": [
        {"time": 0, "offset": 2, "vertices": [5, 0]}, {"time": 1}]}}}},
    "squash": {"ffd": {"default": {"heavy": {"wtri": [
        {"time": 0, "offset": 2, "vertices": [2, 0, 4, 0]}]}}}}}})";

}  // namespace

TEST(RigDeformTest, KeyedOffsetsMoveMeshVertices) {
    std::string error;
    auto data = readRigJson(kJson, nullptr, 1.0f, &error);
    ASSERT_TRUE(data) << error;
    Rig rig(*data);
    // Vertices are placed through the bones' world transforms, so these come first. Both bones sit
    // unrotated at the origin, which makes world and local positions equal.
    rig.updateWorldTransform();
    std::vector<float> xy;
    struct Case {
        const char* animation;
        float time;
        const char* slot;
        float secondVertexX;
    };
    // The key at 1 s lists no vertices and means zero offset, so 0.5 s gives 10 + 5 / 2 = 12.5.
    // For the weighted mesh, the offset counts x, y numbers over influences: 2 skips the first
    // vertex's one influence and reaches the second's two, giving (10 + 2) / 2 + (10 + 4) / 2 =
    // 13.
    const Case cases[] = {
        {"wobble", 0.0f, "plain", 15.0f},
        {"wobble", 0.5f, "plain", 12.5f},
        {"wobble", 1.0f, "plain", 10.0f},
        // Influences (12, 0) and (14, 0), half each.
        {"squash", 0.0f, "heavy", 13.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
        // One rig serves the whole table, so a full-strength apply has to replace the previous
        // offsets, not add to them.
        applyAnimation(*data->findAnimation(c.animation), rig, c.time, 1.0f);
        ASSERT_EQ(rig.computeWorldVertices(*rig.findSlot(c.slot), &xy), 3);
        EXPECT_NEAR(xy[2], c.secondVertexX, 1e-4f);
        EXPECT_NEAR(xy[3], 0.0f, 1e-4f);
    }

    // Another attachment drops the offsets; coming back starts undeformed.
    applyAnimation(*data->findAnimation("wobble"), rig, 0.0f, 1.0f);
    ASSERT_TRUE(rig.setAttachment("plain", "other"));
    ASSERT_TRUE(rig.setAttachment("plain", "tri"));
    rig.computeWorldVertices(*rig.findSlot("plain"), &xy);
    EXPECT_NEAR(xy[2], 10.0f, 1e-4f);

    // A deform on a mesh the slot is not showing does nothing.
    rig.setAttachment("plain", "other");
    // The second vertex of "other" stays at x = 1; the key's 5 would have made it 6.
    applyAnimation(*data->findAnimation("wobble"), rig, 0.0f, 1.0f);
    rig.computeWorldVertices(*rig.findSlot("plain"), &xy);
    EXPECT_NEAR(xy[2], 1.0f, 1e-4f);
}

TEST(RigDeformTest, BadDeformsAreRefused) {
    struct Case {
        const char* name;
        const char* deform;
        const char* reason;
    };
    // The mesh has three vertices, so six numbers: offset 4 plus three values would need seven.
    // "box" gives no type and reads as a quad, so it cannot be deformed.
    const Case cases[] = {
        {"unknown skin", R"({"zz": {}})", "skin \"zz\""},
        {"unknown slot", R"({"default": {"zz": {}}})", "slot \"zz\""},
        {"not a mesh", R"({"default": {"s": {"box": []}}})", "not a mesh"},
        {"past the vertices", R"({"default": {"s": {"m": [{"time": 0, "offset": 4, "vertices": [1, 2, 3]}]}}})",
         "runs past"},
        {"negative offset", R"({"default": {"s": {"m": [{"time": 0, "offset": -1, "vertices": [1]}]}}})",
         "runs past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = std::string(R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "uvs": [0,0, 1,0, 0,1], "triangles": [0,1,2],
                                              "vertices": [0,0, 1,0, 0,1]},
                                        "box": {"width": 1, "height": 1}}}},
            "animations": {"x": {"deform": )") + c.deform + "}}}";
        std::string error;
        EXPECT_EQ(readRigJson(json, nullptr, 1.0f, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
