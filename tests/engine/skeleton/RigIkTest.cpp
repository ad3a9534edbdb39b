/*
 * Checks inverse kinematics: one or two bones turned so that they reach for a target bone. armJson
 * builds a skeleton from a few pasted values, readRigJson loads it, and updateWorldTransform
 * solves the constraints while it places the bones. Results are read from world transforms, as the
 * animated local rotations stay as they were. An animation can key a constraint's mix, which has
 * to be applied before the world update to count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/skeleton/AnimationMixer.h"
#include "engine/skeleton/Rig.h"
#include "engine/skeleton/RigReader.h"

using namespace eng::skel;

namespace {

// An arm of two 10-long bones from the origin, a one-bone pointer, and
// targets placed so the solved angles are round numbers:
//   reach (10, 10): the upper bone lies along x and the lower turns up 90
//   (bending counter-clockwise), or the upper points up and the lower along x.
std::string armJson(const char* rootRotation, const char* targetX, const char* targetY, const char* bend,
                    const char* mix) {
    // The arguments are pasted in unquoted, so they must be valid JSON numbers or true/false.
    // "arm" is listed first but has order 1, so reading the list back shows whether it was sorted.
    // Unsolved, upper stands at 45 and lower at 45 - 20 = 25.
    return std::string(R"({"bones": [
        {"name": "root", "rotation": )") + rootRotation + R"(},
        {"name": "upper", "parent": "root", "length": 10, "rotation": 45},
        {"name": "lower", "parent": "upper", "x": 10, "length": 10, "rotation": -20},
        {"name": "pointer", "parent": "root", "y": -5, "length": 3},
        {"name": "goal", "parent": "root", "x": )" + targetX + R"(, "y": )" + targetY + R"(}],
      "ik": [
        {"name": "arm", "order": 1, "bones": ["upper", "lower"], "target": "goal", "bendPositive": )" + bend +
           R"(, "mix": )" + mix + R"(},
        {"name": "look", "order": 0, "bones": ["pointer"], "target": "goal"}],
      "animations": {"relax": {"ik": {"arm": [{"time": 0, "mix": 1}, {"time": 1, "mix": 0}]}}}})";
}

float angleOf(const RigBone& bone) { return bone.worldRotationX(); }

void expectAngle(float actual, float expected) {
    // remainder folds the difference into -180 to 180, so 359.98 and 0 differ by 0.02 and pass; a
    // plain subtraction would fail.
    EXPECT_NEAR(std::remainder(actual - expected, 360.0f), 0.0f, 0.05f) << actual << " vs " << expected;
}

}  // namespace

TEST(RigIkTest, TwoBoneAndOneBoneChainsReachTheirTarget) {
    struct Case {
        const char* name;
        const char* rootRotation;
        const char* targetX;
        const char* targetY;
        const char* bend;
        const char* mix;
        float upper, lower;  // world angles
    };
    // Two bones of 10 reach (10, 10) by going right then up, or up then right, depending on the
    // bend. A target 30 away is past their total of 20, so both point at it. The goal hangs from
    // the same root, so turning root by 30 adds 30 to both angles.
    const Case cases[] = {
        {"bending counter-clockwise", "0", "10", "10", "true", "1", 0, 90},
        {"bending clockwise", "0", "10", "10", "false", "1", 90, 0},
        {"out of reach: straight at it", "0", "30", "0", "true", "1", 0, 0},
        {"under a turned root", "30", "10", "10", "true", "1", 30, 120},
        {"mix 0 keeps the pose", "0", "10", "10", "true", "0", 45, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto data = readRigJson(armJson(c.rootRotation, c.targetX, c.targetY, c.bend, c.mix), nullptr, 1.0f, &error);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(data->ikConstraints[0].name, "look");  // sorted by order
        Rig rig(*data);
        rig.updateWorldTransform();
        expectAngle(angleOf(*rig.findBone("upper")), c.upper);
        expectAngle(angleOf(*rig.findBone("lower")), c.lower);
        if (std::string(c.mix) == "1") {
            // The chain's end is on the target (when it can reach it).
            const RigBone& lower = *rig.findBone("lower");
            const RigBone& goal = *rig.findBone("goal");
            const eng::Vec2 tip = lower.localToWorld({10, 0});
            // Goals at x = 10 are within reach; for the one at 30 the tip stops short, so its
            // position is not compared.
            if (std::string(c.targetX) == "10") {
                EXPECT_NEAR(tip.x, goal.worldX, 1e-3f);
                EXPECT_NEAR(tip.y, goal.worldY, 1e-3f);
            }
        }
        // The one-bone pointer at (0, -5) aims at the goal.
        const RigBone& pointer = *rig.findBone("pointer");
        const RigBone& goal = *rig.findBone("goal");
        // atan2 gives radians, hence the factor to degrees. With root unturned and the goal at
        // (10, 10) this is atan2(15, 10), about 56.3. "look" names no mix and is solved fully,
        // even where the arm's mix is 0.
        expectAngle(angleOf(pointer),
                    std::atan2(goal.worldY - pointer.worldY, goal.worldX - pointer.worldX) * 57.2957795f);
        // Local poses stay as animated: only world transforms are turned.
        EXPECT_FLOAT_EQ(rig.findBone("upper")->rotation, 45);
    }
}

TEST(RigIkTest, MixIsKeyedByAnimations) {
    std::string error;
    auto data = readRigJson(armJson("0", "10", "10", "true", "1"), nullptr, 1.0f, &error);
    ASSERT_TRUE(data) << error;
    Rig rig(*data);
    applyAnimation(*data->findAnimation("relax"), rig, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(rig.findIk("arm")->mix, 0.5f);
    rig.updateWorldTransform();
    // Half way between the animated 45 and the solved 0.
    expectAngle(angleOf(*rig.findBone("upper")), 22.5f);
    // Resetting the bones also puts the constraint's mix back to its setup value of 1.
    rig.setBonesToSetupPose();
    EXPECT_FLOAT_EQ(rig.findIk("arm")->mix, 1.0f);
}

TEST(RigIkTest, BadConstraintsAreRefused) {
    struct Case {
        const char* name;
        const char* ik;
        const char* reason;
    };
    // b is a child of a, and t stands apart. With a as the chain and b as the target, turning a
    // would carry the target along, so that pairing is refused.
    const Case cases[] = {
        {"unknown target", R"([{"name": "k", "bones": ["a"], "target": "zz"}])", "target bone \"zz\""},
        {"unknown bone", R"([{"name": "k", "bones": ["zz"], "target": "t"}])", "bone \"zz\" not found"},
        {"three bones", R"([{"name": "k", "bones": ["a", "b", "t"], "target": "t"}])", "one or two bones"},
        {"not parent and child", R"([{"name": "k", "bones": ["a", "t"], "target": "b"}])", "not a child"},
        {"target on the chain", R"([{"name": "k", "bones": ["a"], "target": "b"}])", "hangs from the chain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = std::string(R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"},
                                                           {"name": "t"}], "ik": )") + c.ik + "}";
        std::string error;
        EXPECT_EQ(readRigJson(json, nullptr, 1.0f, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(readRigJson(R"({"bones": [{"name": "a"}], "animations": {"x": {"ik": {"nope": []}}}})", nullptr, 1.0f,
                          &error),
              nullptr);
    EXPECT_NE(error.find("ik \"nope\" not found"), std::string::npos) << error;
}
