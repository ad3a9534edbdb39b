/*
 * Checks that skeleton JSON becomes the right data, and that broken JSON gives null with a message
 * that names the problem. The first tests read the shared fixture and follow its bones, slots,
 * skins and animations into the result, looking things up by name or index. Key curves are also
 * tested by themselves, a sampled copy against the exact one. The rest feed the reader text with
 * something wrong, a very deep nest, and meshes that borrow another mesh's shape. Where an atlas
 * is used it is created before the data, so it outlives the region pointers held there.
 */
#include "engine/skeleton/RigReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>

#include "tests/engine/skeleton/RigFixture.h"

using namespace eng::skel;

TEST(RigReaderTest, ReadsHeaderBonesAndInheritFlags) {
    auto atlas = rig_fixture::makeAtlas();
    auto data = rig_fixture::makeData(atlas.get());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->hash, "h4sh");
    EXPECT_EQ(data->version, "3.6.53");
    EXPECT_FLOAT_EQ(data->height, 50);

    // Two spellings meet in one enum: inheritRotation and inheritScale set to false give
    // NoRotationOrReflection and NoScale, while the transform string names its mode. Fields left
    // out of the JSON get 0, or 1 for scale.
    struct Case {
        const char* bone;
        const char* parent;
        float x, rotation, scaleX;
        BoneInherit inherit;
    };
    const Case cases[] = {
        {"root", nullptr, 0, 0, 1, BoneInherit::Normal},
        {"body", "root", 10, 90, 2, BoneInherit::Normal},
        {"arm", "body", 5, 0, 1, BoneInherit::Normal},
        {"head", "body", 5, 0, 1, BoneInherit::NoRotationOrReflection},
        {"hat", "body", 5, 0, 1, BoneInherit::NoScale},
        {"tail", "body", 5, 0, 1, BoneInherit::OnlyTranslation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        const int index = data->findBone(c.bone);
        // A negative index would turn into a huge one in the size_t cast below, so the test has to
        // stop here.
        ASSERT_GE(index, 0);
        const BoneSetup& b = data->bones[size_t(index)];
        EXPECT_EQ(b.parent, c.parent ? data->findBone(c.parent) : -1);
        EXPECT_FLOAT_EQ(b.x, c.x);
        EXPECT_FLOAT_EQ(b.rotation, c.rotation);
        EXPECT_FLOAT_EQ(b.scaleX, c.scaleX);
        EXPECT_EQ(b.inherit, c.inherit);
    }
    EXPECT_FLOAT_EQ(data->bones[2].length, 10);
}

TEST(RigReaderTest, ReadsSlotsWithColourAndBlend) {
    auto atlas = rig_fixture::makeAtlas();
    auto data = rig_fixture::makeData(atlas.get());
    ASSERT_TRUE(data);
    struct Case {
        const char* slot;
        const char* bone;
        const char* attachment;
        SlotBlend blend;
    };
    const Case cases[] = {
        {"bodySlot", "body", "torso", SlotBlend::Normal},
        {"armSlot", "arm", "arm", SlotBlend::Additive},
        {"headSlot", "head", "face", SlotBlend::Screen},
        {"boxSlot", "root", "hitbox", SlotBlend::Multiply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const int index = data->findSlot(c.slot);
        ASSERT_GE(index, 0);
        const SlotSetup& s = data->slots[size_t(index)];
        EXPECT_EQ(s.bone, data->findBone(c.bone));
        EXPECT_EQ(s.attachment, c.attachment);
        EXPECT_EQ(s.blend, c.blend);
    }
    // The text is red, green, blue, alpha in hex pairs: ff8000cc gives 255, 128, 0 and 204, each
    // divided by 255.
    const eng::Color4F& color = data->slots[0].color;
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(color.b, 0.0f);
    EXPECT_FLOAT_EQ(color.a, 204 / 255.0f);
}

TEST(RigReaderTest, ReadsEveryAttachmentKind) {
    auto atlas = rig_fixture::makeAtlas();
    auto data = rig_fixture::makeData(atlas.get(), 2.0f);
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->defaultSkin);
    const Skin* red = data->findSkin("red");
    ASSERT_TRUE(red);

    // Attachments are found by slot index and name. The cast gives null both for a missing entry
    // and for another kind, so one ASSERT covers the two.
    const auto* torso = dynamic_cast<const QuadAttachment*>(data->defaultSkin->find(0, "torso"));
    ASSERT_TRUE(torso);
    EXPECT_FLOAT_EQ(torso->width, 40);  // scaled
    EXPECT_EQ(torso->region, atlas->findRegion("torso"));

    const auto* mesh = dynamic_cast<const MeshAttachment*>(data->defaultSkin->find(1, "arm"));
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->shape.isWeighted());
    EXPECT_EQ(mesh->shape.vertexCount, 3);
    EXPECT_FLOAT_EQ(mesh->shape.vertices[2], 20);  // scaled
    EXPECT_EQ(mesh->hullLength, 3);
    // Region "arm" covers the lower-left quarter: uv (1, 0) lands at its top-right.
    EXPECT_FLOAT_EQ(mesh->uvs[4], 0.5f);
    EXPECT_FLOAT_EQ(mesh->uvs[5], 0.5f);

    const auto* skinned = dynamic_cast<const MeshAttachment*>(red->find(1, "arm"));
    ASSERT_TRUE(skinned);
    ASSERT_TRUE(skinned->shape.isWeighted());
    // Per vertex, bones holds a count and then that many bone indices: {1, 2} ties the first to
    // arm, {2, 2, 0} the second to arm and root, {1, 0} the third to root. vertices runs alongside
    // with x, y, weight for each influence, so index 3 is the x of the second influence and 5 its
    // weight.
    EXPECT_EQ(skinned->shape.bones, (std::vector<int>{1, 2, 2, 2, 0, 1, 0}));
    EXPECT_FLOAT_EQ(skinned->shape.vertices[3], 20);   // x scaled
    EXPECT_FLOAT_EQ(skinned->shape.vertices[5], 0.5f);  // weight not scaled

    const auto* box = dynamic_cast<const HitBoxAttachment*>(data->defaultSkin->find(3, "hitbox"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->shape.vertexCount, 3);

    const auto* face = dynamic_cast<const QuadAttachment*>(red->find(2, "face"));
    ASSERT_TRUE(face);
    // path picks the picture and name is the key the slot asks for. The red and blue skins can
    // thus both offer "face" with different pictures.
    EXPECT_EQ(face->path, "face_red");
    EXPECT_EQ(face->name, "face");
}

TEST(RigReaderTest, ReadsTimelinesCurvesEventsAndDrawOrder) {
    auto data = rig_fixture::makeData(nullptr);
    ASSERT_TRUE(data);
    const AnimationClip* move = data->findAnimation("move");
    ASSERT_TRUE(move);
    // Duration is the time of the latest key among the timelines: rotate and translate end at 1,
    // scale at 2.
    EXPECT_FLOAT_EQ(move->duration, 2.0f);
    EXPECT_EQ(move->bones.size(), 3u);

    const AnimationClip* curvy = data->findAnimation("curvy");
    ASSERT_TRUE(curvy);
    struct Case {
        BoneTimeline::Property property;
        KeyCurve::Type type;
    };
    // These are the curves from the first key to the second. Shear gives none and is Linear; scale
    // writes the first control number as "curve" and the rest as c2, c3 and c4, which is read as a
    // Bezier just like the four-number array.
    const Case cases[] = {
        {BoneTimeline::Rotate, KeyCurve::Bezier},
        {BoneTimeline::Translate, KeyCurve::Stepped},
        {BoneTimeline::Scale, KeyCurve::Bezier},  // the "curve": number form
        {BoneTimeline::Shear, KeyCurve::Linear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.property));
        const BoneTimeline* found = nullptr;
        for (const BoneTimeline& tl : curvy->bones) {
            if (tl.property == c.property) found = &tl;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->curves[0].type, c.type);
    }

    const AnimationClip* walk = data->findAnimation("walk");
    ASSERT_TRUE(walk);
    // The JSON lists the 0.75 event before the 0.25 one. A key's own int replaces the event's
    // default of 7, and a key without one inherits it along with the string.
    ASSERT_EQ(walk->events.size(), 2u);
    EXPECT_FLOAT_EQ(walk->events[0].time, 0.25f);  // sorted
    EXPECT_EQ(walk->events[0].intValue, 3);
    EXPECT_EQ(walk->events[1].intValue, 7);        // the event's default
    EXPECT_EQ(walk->events[1].stringValue, "left");
    ASSERT_EQ(walk->attachments.size(), 1u);
    // A JSON null is kept as an empty optional: a key that clears the slot, as opposed to one that
    // names an attachment.
    EXPECT_FALSE(walk->attachments[0].names[0].has_value());
    ASSERT_EQ(walk->drawOrder.size(), 1u);
    // bodySlot moves two places up; the others keep their order around it.
    EXPECT_EQ(walk->drawOrder[0].order, (std::vector<int>{1, 2, 0, 3}));
}

// Curves read from a file are sampled once; played back they must stay on
// the cubic the animator drew.
TEST(RigReaderTest, SampledBezierStaysOnTheCubic) {
    const KeyCurve shapes[] = {
        {KeyCurve::Bezier, 0.25f, 0.0f, 0.75f, 0.5f},
        {KeyCurve::Bezier, 0.42f, 0.0f, 0.58f, 1.0f},   // ease in and out
        {KeyCurve::Bezier, 0.0f, 0.0f, 0.58f, 1.0f},    // ease out
        {KeyCurve::Bezier, 0.9f, 0.1f, 0.1f, 0.9f},     // steep in the middle
        {KeyCurve::Bezier, 0.3f, -0.4f, 0.7f, 1.4f},    // overshoots both ways
    };
    for (const KeyCurve& exact : shapes) {
        // The copy is compared with the original, which stays exact because sample() is not called
        // on it.
        KeyCurve sampled = exact;
        sampled.sample();
        ASSERT_TRUE(sampled.sampled);
        float worst = 0;
        for (int i = 0; i <= 200; ++i) {
            const float t = i / 200.0f;
            worst = std::max(worst, std::fabs(sampled.apply(t) - exact.apply(t)));
        }
        EXPECT_LT(worst, 1e-5f) << exact.cx1 << " " << exact.cy1 << " " << exact.cx2 << " " << exact.cy2;
        EXPECT_FLOAT_EQ(sampled.apply(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(sampled.apply(1.0f), 1.0f);
    }
}

TEST(RigReaderTest, BezierCurveValueAtAKnownPoint) {
    // At parameter 1/2 the curve (0.25,0)-(0.75,0.5) is at x = 0.5, y = 0.3125.
    KeyCurve curve{KeyCurve::Bezier, 0.25f, 0.0f, 0.75f, 0.5f};
    // At parameter 1/2 the control points weigh 3/8 each and the end point 1/8: x = 3/8 * 0.25 +
    // 3/8 * 0.75 + 1/8 = 0.5, and y = 3/8 * 0 + 3/8 * 0.5 + 1/8 = 0.3125.
    EXPECT_NEAR(curve.apply(0.5f), 0.3125f, 1e-4f);
    EXPECT_NEAR(curve.apply(0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(curve.apply(1.0f), 1.0f, 1e-4f);
    // A stepped key holds its value until the next one, so progress is still 0 at 0.9.
    EXPECT_FLOAT_EQ((KeyCurve{KeyCurve::Stepped}).apply(0.9f), 0.0f);
}

TEST(RigReaderTest, BadInputGivesNullAndAReason) {
    struct Case {
        const char* name;
        const char* json;
        const char* reason;
    };
    // The reasons are parts of messages, so the wording around them may change. A parent must come
    // earlier in the list, so a child listed first is refused even though its parent follows. In
    // the triangle case three vertices allow indices 0 to 2. In the case cut short, the uvs
    // promise two vertices; the first uses 1, 0, 0, 0, 1 and the second has a count and a bone but
    // no x, y or weight.
    const Case cases[] = {
        {"truncated", R"({"bones": [ {"name": "root"})", "JSON error"},
        {"not an object", "[1, 2]", "not an object"},
        {"bones not an array", R"({"bones": {"name": "root"}})", "\"bones\" is not an array"},
        {"missing parent", R"({"bones": [{"name": "a", "parent": "nope"}]})", "parent \"nope\""},
        {"child before parent", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "parent \"b\""},
        {"number as text", R"({"bones": [{"name": "a", "x": "ten"}]})", "\"x\" is not a number"},
        {"unknown transform", R"({"bones": [{"name": "a", "transform": "sideways"}]})", "sideways"},
        {"slot on unknown bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})",
         "bone \"b\" not found"},
        {"bad colour", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "red"}]})",
         "colour"},
        {"bad blend", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "blend": "burn"}]})",
         "burn"},
        {"skin for unknown slot", R"({"bones": [{"name": "a"}], "skins": {"default": {"s": {}}}})",
         "slot \"s\" not found"},
        {"unknown attachment type",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"x": {"type": "hologram"}}}}})",
         "hologram"},
        {"triangle past the vertices",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"m": {"type": "mesh", "uvs": [0,0,1,0,1,1],
               "vertices": [0,0,1,0,1,1], "triangles": [0,1,3]}}}}})",
         "vertex that does not exist"},
        {"weighted vertex on unknown bone",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"m": {"type": "skinnedmesh", "uvs": [0,0],
               "vertices": [1, 5, 0, 0, 1], "triangles": []}}}}})",
         "bone that does not exist"},
        {"weighted vertices cut short",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"m": {"type": "weightedmesh", "uvs": [0,0,1,1],
               "vertices": [1, 0, 0, 0, 1, 1, 0], "triangles": []}}}}})",
         "end early"},
        {"timeline on unknown bone", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"b": {}}}}})",
         "bone \"b\" not found"},
        {"timeline on unknown slot", R"({"bones": [{"name": "a"}], "animations": {"x": {"slots": {"s": {}}}}})",
         "slot \"s\" not found"},
        {"keys out of order",
         R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [
             {"time": 1, "angle": 0}, {"time": 0.5, "angle": 1}]}}}}})",
         "out of time order"},
        {"bad curve",
         R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [
             {"time": 0, "angle": 0, "curve": [1, 2]}]}}}}})",
         "four numbers"},
        {"unknown event", R"({"animations": {"x": {"events": [{"time": 0, "name": "boom"}]}}})",
         "event \"boom\" not found"},
        {"draw order out of range",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "animations": {"x": {"drawOrder": [{"time": 0, "offsets": [{"slot": "s", "offset": 4}]}]}}})",
         "out of place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string per case, so a message left from the case before cannot pass for this
        // one.
        std::string error;
        EXPECT_EQ(readRigJson(c.json, nullptr, 1.0f, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(RigReaderTest, MissingRegionAndMissingFileAreErrors) {
    auto atlas = rig_fixture::makeAtlas();
    std::string error;
    // "ghost" gives no path, so its name is looked up as the region. The lookup happens because an
    // atlas is passed in; with a null atlas region names are not checked.
    const char* json = R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
                           "skins": {"default": {"s": {"ghost": {"width": 1, "height": 1}}}}})";
    EXPECT_EQ(readRigJson(json, atlas.get(), 1.0f, &error), nullptr);
    EXPECT_NE(error.find("region \"ghost\" not found"), std::string::npos) << error;

    error.clear();
    EXPECT_EQ(readRigFile("/nonexistent/mum.json", atlas.get(), 1.0f, &error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(RigReaderTest, NestingPastTheCapIsRefusedNotAStackOverflow) {
    // Far beyond the cap of 256, and deep enough that a parser calling itself once per level would
    // be likely to run out of stack. The brackets balance, so depth is the one thing wrong.
    const int kLevels = 200000;
    const std::string deep = R"({"bones": [{"name": "a"}], "x": )" + std::string(kLevels, '[') +
                             std::string(kLevels, ']') + "}";
    std::string error;
    EXPECT_EQ(readRigJson(deep, nullptr, 1.0f, &error, "deep.json"), nullptr);
    EXPECT_NE(error.find("deep.json: nested deeper than 256"), std::string::npos) << error;
    // Brackets inside strings are text, not nesting.
    const std::string quoted = R"({"bones": [{"name": ")" + std::string(1000, '[') + R"("}]})";
    EXPECT_NE(readRigJson(quoted, nullptr, 1.0f, &error), nullptr) << error;
}

TEST(RigReaderTest, LinkedMeshesShareTheirParentsShape) {
    auto atlas = rig_fixture::makeAtlas();
    // "second" links to "first", which links to the real mesh in another skin.
    const char* json = R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
        "skins": {
          "default": {"s": {"m": {"type": "mesh", "path": "arm", "uvs": [0,0, 1,0, 1,1],
                                  "vertices": [0,0, 4,0, 4,4], "triangles": [0,1,2], "hull": 3}}},
          "kids": {"s": {"second": {"type": "linkedmesh", "parent": "first", "skin": "kids", "path": "face_blue"},
                         "first": {"type": "linkedmesh", "parent": "m", "path": "torso"}}}}})";
    std::string error;
    // Links can point forward and into other skins, so they have to be resolved after the skins
    // are read: "second" comes before "first" in the text. A link with no skin, as in "first",
    // looks in the default one.
    auto data = readRigJson(json, atlas.get(), 1.0f, &error);
    ASSERT_TRUE(data) << error;
    const Skin* kids = data->findSkin("kids");
    ASSERT_TRUE(kids);
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        const auto* mesh = dynamic_cast<const MeshAttachment*>(kids->find(0, name));
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->triangles, (std::vector<unsigned short>{0, 1, 2}));
        EXPECT_EQ(mesh->shape.vertexCount, 3);
        EXPECT_EQ(mesh->hullLength, 3);
        ASSERT_EQ(mesh->uvs.size(), 6u);
        // Its own picture: uv (1, 1) lands on its own region's far corner.
        EXPECT_FLOAT_EQ(mesh->uvs[4], mesh->region->u2);
        EXPECT_FLOAT_EQ(mesh->uvs[5], mesh->region->v2);
    }
    // The picture follows the mesh's own path, not the parent's: "first" shows torso and "second"
    // face_blue. The shared uvs must therefore be mapped anew for each mesh.
    EXPECT_EQ(dynamic_cast<const MeshAttachment*>(kids->find(0, "second"))->region, atlas->findRegion("face_blue"));

    struct Case {
        const char* name;
        const char* skins;
        const char* reason;
    };
    // In the circle, l points to k and k back to l, so following parents without noticing the
    // repeat would not end.
    const Case bad[] = {
        {"missing parent", R"({"default": {"s": {"l": {"type": "linkedmesh", "parent": "nope"}}}})", "not a mesh"},
        {"unknown skin", R"({"default": {"s": {"l": {"type": "linkedmesh", "parent": "x", "skin": "zz"}}}})",
         "skin \"zz\""},
        {"circle", R"({"default": {"s": {"l": {"type": "linkedmesh", "parent": "k"},
                                         "k": {"type": "linkedmesh", "parent": "l"}}}})",
         "circle"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        const std::string text =
            std::string(R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": )") + c.skins + "}";
        error.clear();
        EXPECT_EQ(readRigJson(text, nullptr, 1.0f, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
