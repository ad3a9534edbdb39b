/*
 * Drives skeleton nodes built from the fixture's small pack and compares them with numbers worked
 * out by hand from its JSON. Many tests take a node from stageNode(), move time on with
 * robot.advance() and then read bones, slots or the recorded event text. The two tests that check
 * pixels keep their node off the stage and draw it into a 128 x 128 target. Several case tables
 * build a fresh node per case so that playback and slot state do not carry over, but the fixture's
 * event list is shared and has to be cleared between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SkeletonPackTest.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/platform/YRUtils.h"

namespace {

namespace skel = eng::skel;

// Keeps the event log in the fixture rather than in a test, so the listeners set in stageNode()
// can write to it and a test can compare the whole order of events as one string.
class SkeletonAnimation : public SkeletonPackTest {
protected:
    // A node on stage at (400, 300), its start/end/complete events recorded.
    YRSkeletonAnimation* stageNode() {
        YRSkeletonAnimation* node = YRSkeletonAnimation::createWithFile(kJson, kAtlas);
        EXPECT_NE(node, nullptr);
        // EXPECT_NE records a failure but carries on, and gtest's ASSERT macros do not compile in
        // a function that returns a value. The null is therefore returned by hand for the caller
        // to check.
        if (!node) return nullptr;
        node->setPosition(400, 300);
        // An entry without an animation becomes "?", so it shows up in the compared text instead
        // of crashing inside a callback.
        auto name = [](skel::PlayEntry* e) { return e && e->animation() ? e->animation()->name : std::string("?"); };
        // The listeners outlive this function, so they hold `name` by copy. They reach the log
        // through `this`.
        node->setStartListener([this, name](skel::PlayEntry* e) { events.push_back("start " + name(e)); });
        node->setEndListener([this, name](skel::PlayEntry* e) { events.push_back("end " + name(e)); });
        node->setCompleteListener([this, name](skel::PlayEntry* e) { events.push_back("complete " + name(e)); });
        robot.scene()->addChild(node);
        return node;
    }
    // An empty list gives an empty string, which is what the unknown-name case expects; the
    // separator goes in front of later entries only.
    std::string joined() const {
        std::string out;
        for (const std::string& e : events) out += (out.empty() ? "" : ", ") + e;
        return out;
    }
    // Filled in callback order and shared by the nodes of one test.
    std::vector<std::string> events;
};

// Arm x in node space: root (0) + body 10 + arm 30 + walk (50 per second).
float armXAt(float walkSeconds) { return 40.0f + 50.0f * walkSeconds; }

// The arm's x serves as a clock: walk moves it 50 units a second from 40, while jump leaves it at
// 40. Together with the event text and the name on track 0, it shows both what plays and how far
// it has got.
TEST_F(SkeletonAnimation, PlayQueueAndReverseInOrder) {
    struct Case {
        const char* name;
        std::function<void(YRSkeletonAnimation*)> play;
        float seconds;
        const char* events;
        const char* playing;  // on track 0 afterwards
        float armX;           // node space, after `seconds`
    };
    // The reverse cases begin 0.01 s before the end of the 2 s walk. After 0.5 s they stand at
    // 1.49 s, so the arm is at 40 + 74.5 = 114.5; after 2.5 s they have run past time 0 and the
    // arm rests at 40.
    const Case cases[] = {
        {"replace at once",
         [](YRSkeletonAnimation* n) {
             // No time passes between the two calls, so jump is cut off and ends without a
             // "complete". Walk gets the full 0.5 s, which puts the arm at 65.
             n->playAnimation("jump", false);
             n->playAnimation("walk", false);
         },
         0.5f, "start jump, end jump, start walk", "walk", armXAt(0.5f)},
        {"queued after a one-shot",
         [](YRSkeletonAnimation* n) {
             n->playAnimation("jump", false);
             // With delay 0, walk waits until jump has run its 1 s. That leaves 0.5 s of the 1.5 s
             // for walk, and jump reports "complete" before "end".
             n->addAnimation("walk", false, 0, 0);
         },
         1.5f, "start jump, complete jump, end jump, start walk", "walk", armXAt(0.5f)},
        {"queued with a delay",
         [](YRSkeletonAnimation* n) {
             n->playAnimation("walk", true);
             // A positive delay counts from the start of walk, not from the end of its loop. Jump
             // takes over at 0.25 s, before the first 2 s round is done, so there is no
             // "complete". Jump does not key the arm, which goes back to 40 instead of staying at
             // 52.5.
             n->addAnimation("jump", false, 0, 0.25f);
         },
         0.5f, "start walk, end walk, start jump", "jump", armXAt(0)},
        {"reverse starts near the end and runs back",
         [](YRSkeletonAnimation* n) { n->playAnimationReverse("walk", false); }, 0.5f, "start walk", "walk",
         armXAt(1.49f)},
        {"reverse to the start completes there",
         [](YRSkeletonAnimation* n) { n->playAnimationReverse("walk", false); }, 2.5f, "start walk, complete walk",
         "walk", armXAt(0)},
        {"unknown name plays nothing",
         [](YRSkeletonAnimation* n) { EXPECT_EQ(n->playAnimation("fly", false), nullptr); }, 0.5f, "", "",
         armXAt(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what earlier cases logged; without this the expected texts would have to include
        // it.
        events.clear();
        YRSkeletonAnimation* node = stageNode();
        ASSERT_NE(node, nullptr);
        c.play(node);
        robot.advance(c.seconds);
        EXPECT_EQ(joined(), c.events);
        EXPECT_EQ(node->getPlayingAnimationName(0), c.playing);
        // 0.6 units equal 12 ms of walk, which leaves room for a small timing offset but still
        // tells the cases' positions apart.
        EXPECT_NEAR(node->getBonePosition("arm").x, c.armX, 0.6f);
        node->removeFromParent();
    }
}

TEST_F(SkeletonAnimation, ReverseThenPlayRunsForwardAgain) {
    YRSkeletonAnimation* node = stageNode();
    ASSERT_NE(node, nullptr);
    skel::PlayEntry* entry = node->playAnimationReverse("walk", false);
    ASSERT_NE(entry, nullptr);
    // Read before any frame has run, so this is the exact place where reverse play begins: 2 -
    // 0.01 s.
    EXPECT_NEAR(entry->trackTime(), 1.99f, 1e-4f);
    // The direction is kept in the node's time scale, not in the entry. It would carry over to the
    // next animation if playAnimation() did not make it positive again.
    EXPECT_LT(node->getTimeScale(), 0);
    node->playAnimation("walk", false);
    EXPECT_GT(node->getTimeScale(), 0);
    robot.advance(0.5f);
    // Forward from 0 gives 65, whereas running on backwards from 1.99 s would give about 114.5.
    EXPECT_NEAR(node->getBonePosition("arm").x, armXAt(0.5f), 0.6f);
}

// Track 0 gets the one-shot jump and track 1 the looping walk, so the answers for one track can be
// told from those for the other.
TEST_F(SkeletonAnimation, CompletionLoopAndRememberedNames) {
    YRSkeletonAnimation* node = stageNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));  // nothing plays
    node->playAnimation("jump", false, 0);
    node->playAnimation("walk", true, 1);
    robot.advance(0.5f);
    EXPECT_FALSE(node->isSkeletonAniCompleted(0));
    EXPECT_TRUE(node->isAnimationLoop(1));
    EXPECT_FALSE(node->isAnimationLoop(0));
    EXPECT_FALSE(node->isAnimationLoop(5));  // beyond the tracks in use
    // The total is now 1.1 s, just past jump's end at 1 s, so track 0 turns from running to
    // completed.
    robot.advance(0.6f);
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));

    // Stopping empties the track, yet the name last started there is remembered separately. A
    // track that was never used gives an empty name.
    node->stopAnimation(1);
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
    EXPECT_EQ(node->getAnimationName(1), "walk");  // the last one started there
    EXPECT_EQ(node->getAnimationName(0), "jump");
    EXPECT_EQ(node->getAnimationName(3), "");
}

TEST_F(SkeletonAnimation, EventTimesByNameAndText) {
    YRSkeletonAnimation* node = stageNode();
    ASSERT_NE(node, nullptr);
    struct Case {
        const char* animation;
        const char* event;
        // Null leaves the event's text out of the comparison.
        const char* text;
        // -1 does not tie the search to one timeline; a number picks one.
        int timeline;
        float time;
    };
    // A time of -1 means not found. "step" without text gives the earlier of its two times, 0.5,
    // while "right" skips the first and gives 1.0. "jump" names an animation, not an event, and
    // timeline 4 does not exist in walk.
    const Case cases[] = {
        {"walk", "step", nullptr, -1, 0.5f}, {"walk", "step", "right", -1, 1.0f}, {"walk", "land", nullptr, 0, 1.5f},
        {"walk", "step", "up", -1, -1.0f},   {"walk", "jump", nullptr, -1, -1.0f}, {"fly", "step", nullptr, -1, -1.0f},
        {"jump", "step", nullptr, -1, -1.0f}, {"walk", "step", nullptr, 4, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " " + c.event + " " + (c.text ? c.text : "-"));
        EXPECT_FLOAT_EQ(node->getAnimationEventTime(c.animation, c.event, c.text, c.timeline), c.time);
    }
    EXPECT_NE(node->getEvent("land"), nullptr);
    EXPECT_EQ(node->getEvent("fly"), nullptr);
}

TEST_F(SkeletonAnimation, SlotFades) {
    struct Case {
        const char* name;
        uint8_t from;
        float duration;
        uint8_t to;
        float seconds;
        uint8_t expected;
    };
    // The end cases run 0.55 s for a 0.5 s fade, so the last step overshoots and the value must
    // still land on the target. A duration of 0 changes nothing, even though the target differs.
    const Case cases[] = {
        {"out, exactly 0 after the frame passing its end", 255, 0.5f, 0, 0.55f, 0},
        {"out, half way", 255, 0.5f, 0, 0.25f, 127},
        {"in, exactly 255 at the end", 0, 0.5f, 255, 0.55f, 255},
        {"no duration leaves it", 255, 0.0f, 0, 0.5f, 255},
        {"already there", 100, 0.5f, 100, 0.5f, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRSkeletonAnimation* node = stageNode();
        ASSERT_NE(node, nullptr);
        // The starting value is set directly, because the fade has no argument for it and begins
        // from what the slot shows.
        node->setSlotOpacity("body", c.from);
        node->slotFadeTo("body", c.duration, c.to);
        robot.advance(c.seconds);
        // Half of 255 is 127.5, so the result may be rounded either way.
        EXPECT_NEAR(node->getSlotOpacity("body"), c.expected, 1);
        // The two ends get no tolerance: a slot left at 1 or 254 would pass the check above
        // without being fully hidden or fully opaque.
        if (c.expected == 0 || c.expected == 255) {
            EXPECT_EQ(node->getSlotOpacity("body"), c.expected);
        }
        node->removeFromParent();
    }
    YRSkeletonAnimation* node = stageNode();
    // The fade is stopped half way through its 1 s. Had it gone on, the second half second would
    // have taken the slot to 0.
    node->slotFadeOut("body", 1.0f);
    robot.advance(0.5f);
    node->stopSlotFadeTo("body");
    const uint8_t stopped = node->getSlotOpacity("body");
    robot.advance(0.5f);
    EXPECT_EQ(node->getSlotOpacity("body"), stopped);
    // An unknown slot reads as fully opaque.
    EXPECT_EQ(node->getSlotOpacity("nope"), 255);
}

// The bound node sits under a different parent from the skeleton, so the binding has to convert
// the bone's place, rotation and scale into that parent's space.
TEST_F(SkeletonAnimation, BoundNodeFollowsTheBone) {
    struct Case {
        const char* name;
        float skeletonRotation;
        float parentRotation;
        float parentScale;
        bool followRotation;
        bool followScale;
        float expectedRotation;
        float expectedScale;
    };
    // Rotation is skeleton minus parent plus own offset: 30 - 10 + 5 = 25. Scale divides by the
    // parent's and multiplies by the own factor: 1 / 2 * 1.5 = 0.75. Without the follow flags, the
    // offsets 5 and 1.5 are not applied and the node stays at 0 and 1.
    const Case cases[] = {
        {"position only", 0, 0, 1, false, false, 0, 1},
        {"scaled parent", 0, 0, 2, false, true, 0, 0.5f * 1.5f},
        {"rotations add up", 30, 10, 1, true, false, 30 - 10 + 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRSkeletonAnimation* node = stageNode();
        ASSERT_NE(node, nullptr);
        node->setRotation(c.skeletonRotation);
        eng::Node* holder = eng::Node::create();
        holder->setPosition(50, 60);
        holder->setScale(c.parentScale);
        holder->setRotation(c.parentRotation);
        robot.scene()->addChild(holder);
        eng::Node* hat = eng::Node::create();
        holder->addChild(hat);
        ASSERT_TRUE(node->bindNodeToBone(hat, "arm", {3, 4}, c.followRotation, 5, c.followScale, 1.5f));
        // Binding to an unknown bone fails and leaves the earlier binding in force; the checks
        // below still expect the hat to follow the arm.
        EXPECT_FALSE(node->bindNodeToBone(hat, "tail"));
        node->playAnimation("walk", false);
        robot.advance(1.0f);
        // Oracle: the bone's known place, through the scene graph.
        const eng::Vec2 world = node->convertToWorldSpace(eng::Vec2(armXAt(1.0f) + 3, 20 + 4));
        // In the first case the bone point is (93, 24) in the node, (493, 324) on the scene and
        // (443, 264) in the holder at (50, 60).
        const eng::Vec2 expected = holder->convertToNodeSpace(world);
        EXPECT_NEAR(hat->getPosition().x, expected.x, 0.6f);
        EXPECT_NEAR(hat->getPosition().y, expected.y, 0.6f);
        EXPECT_NEAR(hat->getRotation(), c.expectedRotation, 1e-3f);
        EXPECT_NEAR(hat->getScaleX(), c.expectedScale, 1e-4f);

        // Let go of the node elsewhere: the binding must not touch it any more.
        holder->removeFromParent();
        robot.advance(0.1f);
        node->removeFromParent();
    }
}

TEST_F(SkeletonAnimation, SlotAndBoneGeometry) {
    YRSkeletonAnimation* node = stageNode();
    ASSERT_NE(node, nullptr);
    auto expectNear = [](eng::Vec2 actual, eng::Vec2 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    };
    // A slot's position is that of its bone, without the picture's own offset: 10 + 30 and 20 + 0.
    expectNear(node->getSlotPosition("hat"), {40, 20});
    expectNear(node->getBonePosition("eyer"), {20, 60});
    // Node space (20, 60) plus the node's place at (400, 300).
    expectNear(node->getBoneWorldPosition("eyer"), {420, 360});
    EXPECT_EQ(node->getBonePosition("tail"), eng::Vec2());
    // The hat's picture is 16 wide, placed 4 right and 2 up of its bone.
    const eng::Vec2 anchor = node->getSlotAnchorPoint("hat");
    // The anchor is the bone's place within the picture, as a fraction of its size. A picture
    // shifted 4 right has the bone left of its centre: 0.5 - 0.25 = 0.25.
    EXPECT_NEAR(anchor.x, -4.0f / 16 + 0.5f, 1e-5f);
    EXPECT_NEAR(anchor.y, -2.0f / 16 + 0.5f, 1e-5f);
    eng::Vec2 position;
    eng::Size size;
    // Starts at a value the call must replace, so the 0 checked below is known to have been
    // written.
    float rotation = -1;
    ASSERT_TRUE(node->getSlotInfo("hat", nullptr, &position, &size, &rotation));
    expectNear(position, {440, 320});
    EXPECT_EQ(size, eng::Size(16, 16));
    EXPECT_EQ(rotation, 0);
    // A slot that shows no picture has no info to give, although its bone exists.
    EXPECT_FALSE(node->getSlotInfo("empty", nullptr, &position, &size, &rotation));
}

// In the setup pose the two quads span x -6 to 52 and y 14 to 52 in node space, 58 x 38 in all.
// The cases put a scale on the node or on its parent to show which of them each box includes.
TEST_F(SkeletonAnimation, ABoxAskedThroughAPlainNodeIsWhatIsDrawn) {
    struct Case { const char* name; float parentScale; float nodeScale; };
    const Case cases[] = {{"plain", 1, 1}, {"scaled", 1, 2}, {"inside a scaled parent", 0.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRSkeletonAnimation* skeleton = stageNode();
        ASSERT_NE(skeleton, nullptr);
        eng::Node* parent = eng::Node::create();
        robot.scene()->addChild(parent);
        parent->setPosition(100, 50);
        parent->setScale(c.parentScale);
        skeleton->removeFromParent();
        parent->addChild(skeleton);
        skeleton->setScale(c.nodeScale);
        // This box includes the node's own position and scale but not the parent's, which is why
        // the parent's transform is applied below to get the world box.
        const eng::Rect drawn = skeleton->getSkeletonBoundsInParent();
        ASSERT_GT(drawn.size.width, 0.0f);
        // Asking through the base type shows that the call reaches the skeleton's own box and not
        // one made from a plain node's content size.
        const eng::Node* plain = skeleton;
        EXPECT_EQ(plain->getBoundingBox(), drawn);
        const eng::Rect world = parent->getNodeToWorldTransform().applyToRect(drawn);
        EXPECT_EQ(YRUtils::calculateAABBInWorld(plain), world);
        EXPECT_EQ(skeleton->getContentScaleSize(), drawn.size);
    }
}

TEST_F(SkeletonAnimation, SlotAtlasTextInBothMirrorStates) {
    EXPECT_EQ(YRSkeletonAnimation::slotAtlasText("img/pic.png", "RGBA8888", 64, 32, false),
              "\nimg/pic.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nyrattachment\n"
              "  rotate: false\n  xy: 0, 0\n  size: 64.000000, 32.000000\n  orig: 64.000000, 32.000000\n"
              "  offset: 0, 0\n  index: -1\n");
    // Mirroring is expressed in the region's numbers alone: the original height and the y offset
    // become the negative height, while `size` stays positive.
    EXPECT_EQ(YRSkeletonAnimation::slotAtlasText("img/pic.png", "RGBA4444", 64, 32, true),
              "\nimg/pic.png\nformat: RGBA4444\nfilter: Linear,Linear\nrepeat: none\nyrattachment\n"
              "  rotate: false\n  xy: 0, 0\n  size: 64.000000, 32.000000\n  orig: 64.000000, -32.000000\n"
              "  offset: 0, -32.000000\n  index: -1\n");
    // A long path never overflows anything.
    const std::string longPath(2000, 'a');
    EXPECT_NE(YRSkeletonAnimation::slotAtlasText(longPath, "RGBA8888", 1, 1, false).find(longPath), std::string::npos);
}

// A 32 x 32 picture, red on top and blue below, shown in the body slot.
TEST_F(SkeletonAnimation, RetexturedSlotShowsThePictureUprightOrMirrored) {
    eng::RefPtr<eng::Image> picture(eng::Image::create(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Four bytes per pixel, with row 0 at the top, so rows 0 to 15 are the red half.
            uint8_t* p = picture->getData() + (y * 32 + x) * 4;
            p[0] = y < 16 ? 255 : 0;
            p[2] = y < 16 ? 0 : 255;
            p[3] = 255;
        }
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(picture.get(), "test/two-colour");
    ASSERT_NE(texture, nullptr);

    struct Case {
        const char* name;
        bool flipped;
        eng::Color4B top;
    };
    const Case cases[] = {{"upright", false, {255, 0, 0, 255}}, {"mirrored", true, {0, 0, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<YRSkeletonAnimation> node(YRSkeletonAnimation::createWithFile(kJson, kAtlas));
        ASSERT_TRUE(node);
        node->setSlotTexture("body", texture, c.flipped);
        const skel::RigSlot* slot = node->findSlot("body");
        ASSERT_NE(slot->attachment, nullptr);
        EXPECT_EQ(slot->attachment->name, "yrattachment");
        // Hides the other picture so that only the body slot adds to the shot.
        node->setSlotOpacity("hat", 0);
        // Body picture: 32 x 32 centred 36 above the origin and 10 right; draw it at the target's centre.
        node->setPosition(64 - 10, 64 - 36);
        eng::RefPtr<eng::Image> shot = drawIntoTarget(node.get(), 128);
        ASSERT_TRUE(shot);
        // Ten rows from the centre is well inside either 16-row half, away from the colour border
        // and the picture's edge.
        const eng::Color4B top = shot->getPixel(64, 64 - 10);     // upright image rows: y down
        const eng::Color4B bottom = shot->getPixel(64, 64 + 10);
        EXPECT_EQ(top.r, c.top.r);
        EXPECT_EQ(top.b, c.top.b);
        // Red is either 255 or 0, so the bottom half must hold the opposite of the top.
        EXPECT_EQ(bottom.r, 255 - c.top.r);
        EXPECT_EQ(YRSkeletonAnimation::_getSlotAttachmentTexture("_slotTextureKey_"), nullptr);  // name given back
    }
}

TEST_F(SkeletonAnimation, RetexturingTwiceDisposesTheFirstAtlas) {
    // The pool stays open for the whole test. If it emptied in between, its references would go
    // and the counts below would shift.
    eng::AutoreleasePool::Scope pool;
    eng::Texture2D* first = eng::Texture2D::createWithImage(eng::Image::create(8, 8));
    eng::Texture2D* second = eng::Texture2D::createWithImage(eng::Image::create(8, 8));
    eng::RefPtr<eng::Texture2D> holdFirst(first), holdSecond(second);
    // Serves as the baseline for both textures, since they are created and held in the same way.
    const int before = first->referenceCount();
    YRSkeletonAnimation* node = YRSkeletonAnimation::createWithFile(kJson, kAtlas);
    ASSERT_NE(node, nullptr);
    node->setSlotTexture("body", first);
    EXPECT_EQ(first->referenceCount(), before + 1);  // the generated page holds it
    node->setSlotTexture("body", second);
    // Replacing the picture frees the page generated for the first one, and with it that page's
    // reference.
    EXPECT_EQ(first->referenceCount(), before);
    node->clearSlotTexture("body");
    EXPECT_EQ(node->findSlot("body")->attachment, nullptr);
    EXPECT_EQ(second->referenceCount(), before);
    // Unknown slot, missing file: nothing changes.
    node->setSlotTexture("nope", first);
    // A file that cannot be read leaves the model's own picture in the slot instead of emptying
    // it.
    node->setSlotTexture("hat", std::string("img/none.png"));
    ASSERT_NE(node->findSlot("hat")->attachment, nullptr);
    EXPECT_EQ(node->findSlot("hat")->attachment->name, "hat");
}

TEST_F(SkeletonAnimation, NamedSlotTexturesAreHeldAndWinOverFiles) {
    // A real file of another size and colour under the same name: the 20 x 10 quad checked below
    // shows that the registered texture was taken and not this 4 x 4 one.
    writePicture("img/face.png", 4, 4, eng::Color4B(0, 255, 0, 255));
    eng::Texture2D* named = nullptr;
    {
        eng::AutoreleasePool::Scope pool;
        named = eng::Texture2D::createWithImage(eng::Image::create(20, 10));
        YRSkeletonAnimation::_addSlotAttachmentTexture("img/face.png", named);
        YRSkeletonAnimation::_addSlotAttachmentTexture("img/face.png", nullptr);  // ignored
    }
    // The map's own reference keeps it alive after its creator let go.
    ASSERT_EQ(YRSkeletonAnimation::_getSlotAttachmentTexture("img/face.png"), named);
    // Closing the pool dropped the creator's reference, so the one left is the map's.
    EXPECT_EQ(named->referenceCount(), 1);

    eng::RefPtr<YRSkeletonAnimation> node(YRSkeletonAnimation::createWithFile(kJson, kAtlas));
    node->setSlotTexture("empty", std::string("img/face.png"));
    const auto* quad = static_cast<const skel::QuadAttachment*>(node->findSlot("empty")->attachment);
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->region, nullptr);
    EXPECT_EQ(quad->region->page->texture, named);
    // No model picture in that slot: the picture's own size.
    EXPECT_EQ(quad->width, 20);
    EXPECT_EQ(quad->height, 10);
    // The map is static and would otherwise keep the texture for later tests.
    YRSkeletonAnimation::_clearSlotAttachmentTexture();
    EXPECT_EQ(YRSkeletonAnimation::_getSlotAttachmentTexture("img/face.png"), nullptr);
}

TEST_F(SkeletonAnimation, AttachmentPixelsAreOverwritten) {
    eng::RefPtr<YRSkeletonAnimation> node(YRSkeletonAnimation::createWithFile(kJson, kAtlas));
    ASSERT_TRUE(node);
    eng::RefPtr<eng::Image> green(eng::Image::create(16, 16));
    // Sets green and alpha in each pixel; the size of 16 x 16 matches the hat's region in the
    // atlas.
    for (size_t i = 0; i < green->getDataSize(); i += 4) {
        green->getData()[i + 1] = 255;
        green->getData()[i + 3] = 255;
    }
    struct Case {
        const char* name;
        const char* slot;
        const char* attachment;
        eng::Image* image;
        bool result;
    };
    // A null attachment name means the one the slot shows now, and a null image clears the pixels.
    // The cases share one node because the shot below looks at the first two results together.
    const Case cases[] = {
        {"hat made green", "hat", nullptr, green.get(), true},
        {"body cleared", "body", "body", nullptr, true},
        {"unknown slot", "nope", nullptr, green.get(), false},
        {"slot without picture", "empty", nullptr, green.get(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(node->setSlotAttachmentTexture(c.slot, c.attachment, c.image), c.result);
    }
    EXPECT_FALSE(node->setSlotAttachmentTexture("hat", nullptr, std::string("img/none.png")));

    node->setPosition(64 - 10, 64 - 36);
    eng::RefPtr<eng::Image> shot = drawIntoTarget(node.get(), 128);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getPixel(64, 64).a, 0);  // the body is transparent now
    // Hat: bone at (40, 20), picture 4 right and 2 up of it.
    const eng::Color4B hat = shot->getPixel(64 - 10 + 44, 128 - (64 - 36 + 22));
    EXPECT_EQ(hat.g, 255);
    EXPECT_EQ(hat.r, 0);
}

TEST_F(SkeletonAnimation, TouchRectangleHits) {
    struct Case {
        const char* name;
        bool customSize;
        eng::Vec2 tap;  // scene coordinates; the node sits at (400, 300)
        bool hits;
    };
    // Drawn box: the body quad 32 x 32 around (10, 36) and the hat around (44, 22).
    const Case cases[] = {
        {"body picture", false, {410, 336}, true},
        {"hat picture", false, {444, 322}, true},
        {"beside the pictures", false, {300, 300}, false},
        {"custom box centre", true, {400, 300}, true},
        {"custom box edge", true, {449, 324}, true},
        {"beyond the custom box", true, {452, 300}, false},
        {"picture outside the custom box", true, {410, 336}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRSkeletonAnimation* node = stageNode();
        ASSERT_NE(node, nullptr);
        // Centres the custom box on the node's position.
        node->setAnchorPoint({0.5f, 0.5f});
        if (c.customSize) node->setTouchAbleSize(eng::Size(100, 50));
        // Captured by reference, so the node has to leave the stage before this goes out of scope
        // at the end of the case.
        int clicks = 0;
        node->setOnClick([&clicks](eng::Node*, YRTouchEvent*) { ++clicks; });
        robot.frame();
        robot.tap(c.tap);
        EXPECT_EQ(clicks, c.hits ? 1 : 0);
        node->removeFromParent();
        robot.waitMilliseconds(1000);
    }
}

TEST_F(SkeletonAnimation, CloneKeepsPathsLooksAndChildren) {
    YRSkeletonAnimation* node = stageNode();
    ASSERT_NE(node, nullptr);
    node->setOpacity(120);
    node->setColor(eng::Color3B(10, 20, 30));
    node->setScale(2);
    node->addChild(YRSkeletonAnimation::createWithFile(kJson, kAtlas));
    // The full clone has to carry over the opacity, the scale and the child as well as the file
    // paths.
    auto* copy = static_cast<YRSkeletonAnimation*>(node->clone(true, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSkeletonDataFile(), kJson);
    EXPECT_EQ(copy->getAtlasFile(), kAtlas);
    EXPECT_EQ(copy->getYRSkeletonData(), node->getYRSkeletonData());
    EXPECT_EQ(copy->getOpacity(), 120);
    EXPECT_EQ(copy->getScaleX(), 2);
    EXPECT_EQ(copy->getChildren().size(), 1u);
    EXPECT_EQ(copy->getYRInstanceType(), YRBase::kTypeSkeleton);

    // This clone shares the parsed asset and remembers the path, but starts with default looks.
    YRSkeletonAnimation* bare = node->cloneWithSkeletonData(false);
    EXPECT_EQ(bare->getAsset(), node->getAsset());
    EXPECT_EQ(bare->getOpacity(), 255);
    EXPECT_EQ(bare->getScaleX(), 1);
    EXPECT_EQ(bare->getSkeletonDataFile(), kJson);
}

}  // namespace
