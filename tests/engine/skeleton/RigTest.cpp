#include "engine/skeleton/Rig.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/AnimationMixer.h"
#include "tests/engine/skeleton/RigFixture.h"

using namespace eng::skel;

namespace {

class RigTest : public ::testing::Test {
protected:
    void SetUp() override {
        atlas = rig_fixture::makeAtlas();
        data = rig_fixture::makeData(atlas.get());
        ASSERT_TRUE(data);
        rig = std::make_unique<Rig>(*data);
        rig->updateWorldTransform();
    }
    const Attachment* shown(const char* slot) { return rig->findSlot(slot)->attachment; }

    std::unique_ptr<ImageAtlas> atlas;
    std::unique_ptr<RigData> data;
    std::unique_ptr<Rig> rig;
};

struct WorldCase {
    const char* bone;
    float x, y, rotation, scaleX;
};

void expectWorld(Rig& rig, const WorldCase& c) {
    SCOPED_TRACE(c.bone);
    RigBone* bone = rig.findBone(c.bone);
    ASSERT_TRUE(bone);
    EXPECT_NEAR(bone->worldX, c.x, 1e-4f);
    EXPECT_NEAR(bone->worldY, c.y, 1e-4f);
    // Angles compare modulo a full turn (180 and -180 are the same direction).
    const float turn = std::remainder(bone->worldRotationX() - c.rotation, 360.0f);
    EXPECT_NEAR(turn, 0.0f, 1e-3f) << bone->worldRotationX() << " vs " << c.rotation;
    EXPECT_NEAR(bone->worldScaleX(), c.scaleX, 1e-4f);
}

}  // namespace

TEST_F(RigTest, SetupWorldTransformsFollowTheInheritFlags) {
    const WorldCase cases[] = {
        {"root", 0, 0, 0, 1},
        {"body", 10, 20, 90, 2},
        {"arm", 10, 30, 90, 2},   // takes rotation and scale
        {"head", 10, 30, 0, 2},   // no rotation from the parent, scale kept
        {"hat", 10, 30, 90, 1},   // rotation kept, no scale
        {"tail", 10, 30, 0, 1},   // position only
    };
    for (const WorldCase& c : cases) expectWorld(*rig, c);

    // Local and world conversions undo each other.
    const RigBone* arm = rig->findBone("arm");
    const eng::Vec2 back = arm->worldToLocal(arm->localToWorld({3, -2}));
    EXPECT_NEAR(back.x, 3, 1e-4f);
    EXPECT_NEAR(back.y, -2, 1e-4f);
}

TEST_F(RigTest, FlipMirrorsTheWholeSkeleton) {
    rig->flipX = true;
    rig->updateWorldTransform();
    EXPECT_NEAR(rig->findBone("body")->worldX, -10, 1e-4f);
    EXPECT_NEAR(rig->findBone("arm")->worldX, -10, 1e-4f);
    EXPECT_NEAR(rig->findBone("arm")->worldY, 30, 1e-4f);
    rig->flipX = false;
    rig->scaleY = -1;  // the 3.x way: a negative scale
    rig->updateWorldTransform();
    EXPECT_NEAR(rig->findBone("arm")->worldY, -30, 1e-4f);
}

TEST_F(RigTest, PoseAtGivenTimesMatchesHandWork) {
    struct Case {
        const char* animation;
        float time;
        WorldCase expected;
    };
    // move at 0.5: body rotation 90+45, x 10+5, scale (2*1.25, 1.5);
    // arm sits 5 units along body's x axis: (15 + 5*2.5*cos 135, 20 + 5*2.5*sin 135).
    const Case cases[] = {
        {"move", 0.0f, {"arm", 10, 30, 90, 2}},
        {"move", 0.5f, {"body", 15, 20, 135, 2.5f}},
        {"move", 0.5f, {"arm", 15 - 8.838835f, 20 + 8.838835f, 135, 2.5f}},
        {"move", 1.0f, {"body", 20, 20, 180, 3}},
        {"move", 9.0f, {"body", 20, 20, 180, 4}},  // past the end: last keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
        rig->setToSetupPose();
        applyAnimation(*data->findAnimation(c.animation), *rig, c.time, 1.0f);
        rig->updateWorldTransform();
        expectWorld(*rig, c.expected);
    }
}

TEST_F(RigTest, CurveKindsShapeTheLocalPose) {
    struct Case {
        float time;
        float rotation, x, y, scaleX, shearX;
    };
    // Rotation eases on the Bezier (0.3125 of the way at 0.5), x and y are
    // stepped, scale uses the same curve in its numeric form, shear is linear.
    const Case cases[] = {
        {0.0f, 0, 5, 0, 1, 0},
        {0.5f, 31.25f, 5, 0, 1.3125f, 10},
        {0.99f, 98.026f, 5, 0, 1.98026f, 19.8f},
        {1.0f, 100, 15, 4, 2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        rig->setToSetupPose();
        applyAnimation(*data->findAnimation("curvy"), *rig, c.time, 1.0f);
        const RigBone& arm = *rig->findBone("arm");
        EXPECT_NEAR(arm.rotation, c.rotation, 0.01f);
        EXPECT_FLOAT_EQ(arm.x, c.x);
        EXPECT_FLOAT_EQ(arm.y, c.y);
        EXPECT_NEAR(arm.scaleX, c.scaleX, 1e-4f);
        EXPECT_NEAR(arm.shearX, c.shearX, 1e-3f);
    }
}

TEST_F(RigTest, SlotKeysColourAttachmentAndDrawOrder) {
    const AnimationClip& walk = *data->findAnimation("walk");
    applyAnimation(walk, *rig, 0.25f, 1.0f);
    EXPECT_NEAR(rig->findSlot("bodySlot")->color.r, 0.75f, 1e-5f);
    EXPECT_EQ(rig->drawOrder()[0], rig->findSlot("bodySlot"));  // order key not reached

    rig->setSkin("red");
    ASSERT_TRUE(shown("headSlot"));
    applyAnimation(walk, *rig, 0.6f, 1.0f);
    EXPECT_EQ(shown("headSlot"), nullptr);
    EXPECT_EQ(rig->drawOrder()[2], rig->findSlot("bodySlot"));
    EXPECT_EQ(rig->drawOrder()[0], rig->findSlot("armSlot"));

    rig->setSlotsToSetupPose();
    EXPECT_EQ(rig->drawOrder()[0], rig->findSlot("bodySlot"));
    EXPECT_NEAR(rig->findSlot("bodySlot")->color.g, 128 / 255.0f, 1e-5f);
    EXPECT_TRUE(shown("headSlot"));  // setup attachment from the current skin
}

TEST_F(RigTest, SkinsFallBackToDefaultAndSwapByName) {
    const Skin* red = data->findSkin("red");
    const Skin* blue = data->findSkin("blue");
    EXPECT_EQ(shown("headSlot"), nullptr);  // "face" is in no default skin
    EXPECT_EQ(shown("armSlot"), data->defaultSkin->find(1, "arm"));

    struct Step {
        const char* skin;
        const Attachment* head;
        const Attachment* arm;
    };
    const Step steps[] = {
        // No old skin: setup names are looked up in the new one.
        {"red", red->find(2, "face"), red->find(1, "arm")},
        // Old skin's attachments are swapped by name; blue has no arm, so red's stays.
        {"blue", blue->find(2, "face"), red->find(1, "arm")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.skin);
        ASSERT_TRUE(rig->setSkin(s.skin));
        EXPECT_EQ(shown("headSlot"), s.head);
        EXPECT_EQ(shown("armSlot"), s.arm);
        EXPECT_EQ(shown("bodySlot"), data->defaultSkin->find(0, "torso"));
    }
    EXPECT_FALSE(rig->setSkin("green"));
    EXPECT_EQ(rig->skin(), blue);
    EXPECT_EQ(rig->getAttachment("bodySlot", "torso"), data->defaultSkin->find(0, "torso"));
    EXPECT_EQ(rig->getAttachment("bodySlot", "ghost"), nullptr);
}

TEST_F(RigTest, SetAttachmentByName) {
    rig->setSkin("blue");
    struct Case {
        const char* slot;
        const char* name;
        bool ok;
        bool showsSomething;
    };
    const Case cases[] = {
        {"headSlot", "", true, false},
        {"headSlot", "face", true, true},
        {"headSlot", "ghost", false, true},  // unknown: keeps what it showed
        {"ghostSlot", "face", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + "/" + c.name);
        EXPECT_EQ(rig->setAttachment(c.slot, c.name), c.ok);
        EXPECT_EQ(shown("headSlot") != nullptr, c.showsSomething);
    }
}

TEST_F(RigTest, WorldVerticesAndBounds) {
    rig->setSkin("red");
    std::vector<float> xy;
    ASSERT_EQ(rig->computeWorldVertices(*rig->findSlot("armSlot"), &xy), 3);
    // Weighted: the middle vertex is half on arm (10,50) and half on root (10,0).
    const float expected[6] = {10, 30, 10, 25, 10, 10};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(xy[size_t(i)], expected[i], 1e-4f) << i;

    for (const char* slot : {"armSlot", "headSlot", "boxSlot"}) rig->setAttachment(slot, "");
    // The 20x10 torso on body (turned 90, doubled along its x): x 5..15, y 0..40.
    const eng::Rect box = rig->bounds();
    EXPECT_NEAR(box.origin.x, 5, 1e-4f);
    EXPECT_NEAR(box.origin.y, 0, 1e-4f);
    EXPECT_NEAR(box.size.width, 10, 1e-4f);
    EXPECT_NEAR(box.size.height, 40, 1e-4f);
    rig->setAttachment("bodySlot", "");
    EXPECT_EQ(rig->bounds(), eng::Rect::Zero);
}
