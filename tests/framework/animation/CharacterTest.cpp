/*
 * Checks how a character's eye bones follow a finger, driving touches through the fixture's robot
 * and reading the bones' shift from their rest position. Touch tests put a character on the
 * robot's scene, run a frame, then press, move and release; one test calls updateEyePosition
 * directly to isolate the arithmetic. Creation with a missing file or unknown bone names is
 * covered as well. A last test loads real skeletons and is skipped when they have not been built.
 */
#include <gtest/gtest.h>

#include <string>

#include "SkeletonPackTest.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "framework/animation/Character.h"

namespace {

namespace skel = eng::skel;

class CharacterEyes : public SkeletonPackTest {
protected:
    // On stage, centred on the window like the scenes place it.
    Character* stageCharacter(float scale = 1.0f) {
        Character* character = Character::create(kJson, kAtlas, "eyel", "eyer");
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and callers stop on the null.
        EXPECT_NE(character, nullptr);
        if (!character) return nullptr;
        character->setPosition(681.5f, 384.0f);
        character->setScale(scale);
        robot.scene()->addChild(character);
        robot.frame();
        return character;
    }
    // Compares the bone's current local position with the one in its setup data; zero means the
    // eye is at rest.
    static eng::Vec2 offsetOf(const skel::RigBone* bone) {
        return {bone->x - bone->data->x, bone->y - bone->data->y};
    }
};

// The left eye rests at world (681.5 + 10 - 10, 384 + 20 + 40) = (681.5, 444).
constexpr float kEyeX = 681.5f;
constexpr float kEyeY = 444.0f;

TEST_F(CharacterEyes, EyesLeanTowardsTheFinger) {
    struct Case {
        const char* name;
        eng::Vec2 finger;  // from the left eye's rest position
        eng::Vec2 offset;  // of the left eye
    };
    // The offset grows evenly with distance and reaches the largest value, 4, at 500 units: 250
    // gives 2, 100 gives 0.8, and 600 is held at 4. Direction is kept: (-180, 240) is 300 long, so
    // the length 2.4 splits into -1.44 and 1.92.
    const Case cases[] = {
        {"250 right: half way", {250, 0}, {2, 0}},
        {"600 left: full offset", {-600, 0}, {-4, 0}},
        {"100 down", {0, -100}, {0, -0.8f}},
        {"300 up and left: 2.4 along the slant", {-180, 240}, {-1.44f, 1.92f}},
        {"on the eye: at rest", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character* character = stageCharacter();
        ASSERT_NE(character, nullptr);
        const eng::Vec2 at(kEyeX + c.finger.x, kEyeY + c.finger.y);
        robot.press(at);
        // Going half a unit aside and back makes sure the last move ends exactly on the tested
        // point.
        robot.move(at + eng::Vec2(0.5f, 0));
        robot.move(at);
        const eng::Vec2 offset = offsetOf(character->getLeftEyeBone());
        EXPECT_NEAR(offset.x, c.offset.x, 1e-3f);
        EXPECT_NEAR(offset.y, c.offset.y, 1e-3f);
        EXPECT_FALSE(character->getPosition() != eng::Vec2(681.5f, 384.0f));  // the character never moves
        robot.release(at);
        // The comparison is exact because lifting the finger must put both eyes back at once, not
        // ease them there.
        EXPECT_EQ(offsetOf(character->getLeftEyeBone()), eng::Vec2());
        EXPECT_EQ(offsetOf(character->getRightEyeBone()), eng::Vec2());
        // Each case stages a new character, so the old one must go or both would react to the next
        // touch.
        character->removeFromParent();
    }
}

TEST_F(CharacterEyes, ASecondFingerIsIgnoredUntilTheFirstLifts) {
    Character* character = stageCharacter();
    ASSERT_NE(character, nullptr);
    const eng::Vec2 right(kEyeX + 250, kEyeY);
    robot.press(right, 0);
    robot.move(right + eng::Vec2(1, 0), 0);
    robot.move(right, 0);
    const eng::Vec2 first = offsetOf(character->getLeftEyeBone());
    EXPECT_NEAR(first.x, 2, 1e-3f);

    const eng::Vec2 up(kEyeX, kEyeY + 300);
    robot.press(up, 1);
    robot.move(up + eng::Vec2(0, 1), 1);
    // Exactly equal, not nearly: finger 1 may not shift the eye at all while finger 0 is down.
    EXPECT_EQ(offsetOf(character->getLeftEyeBone()), first);

    robot.release(right, 0);
    // The eyes return to rest although finger 1 is still pressed; it does not take over.
    EXPECT_EQ(offsetOf(character->getLeftEyeBone()), eng::Vec2());
    EXPECT_EQ(offsetOf(character->getRightEyeBone()), eng::Vec2());
    robot.release(up, 1);
}

TEST_F(CharacterEyes, FingersOutsideTheCharacterStillCount) {
    Character* character = stageCharacter(0.3f);  // the skeleton covers a small part of the window
    ASSERT_NE(character, nullptr);
    const eng::Vec2 corner(5, 5);
    robot.press(corner);
    robot.move(corner + eng::Vec2(1, 1));
    const eng::Vec2 offset = offsetOf(character->getRightEyeBone());
    EXPECT_LT(offset.x, 0);  // towards the lower left corner
    EXPECT_LT(offset.y, 0);
    robot.release(corner);
}

TEST_F(CharacterEyes, LargestOffsetCanBeSetByTheScene) {
    Character* character = stageCharacter();
    ASSERT_NE(character, nullptr);
    character->maxEyeOffset = 2.5f;
    skel::RigBone* eye = character->getRightEyeBone();
    // Finger and eye positions are passed in directly, so no touch is involved. A distance of 1000
    // is past the 500 limit and gives the full 2.5; the next call gives 2.5 x 100 / 500 = 0.5.
    character->updateEyePosition({1000, 0}, {0, 0}, eye);
    EXPECT_NEAR(offsetOf(eye).x, 2.5f, 1e-5f);
    character->updateEyePosition({0, 100}, {0, 0}, eye);
    EXPECT_NEAR(offsetOf(eye).y, 0.5f, 1e-5f);
    character->updateEyePosition({0, 0}, {0, 0}, nullptr);  // an eye bone the skeleton lacks
}

TEST_F(CharacterEyes, BrokenFilesGiveNoCharacter) {
    EXPECT_EQ(Character::create("skel/none.json", kAtlas, "eyel", "eyer"), nullptr);
    // Unknown bone names are no reason to refuse: the character is created and its eye pointers
    // are null, unlike the missing skeleton file above.
    Character* noEyes = Character::create(kJson, kAtlas, "x", "y");
    ASSERT_NE(noEyes, nullptr);
    EXPECT_EQ(noEyes->getLeftEyeBone(), nullptr);
    robot.scene()->addChild(noEyes);
    robot.frame();
    robot.tap({100, 100});  // no eyes to move, no crash
}

// The family's own skeletons, when the resource pack was built beside the tests.
class FamilyCharacters : public render_test::GLTest {};

TEST_F(FamilyCharacters, EyeBonesOfThePack) {
    // Clears any file lookup settings an earlier test left behind, so the check below does not
    // depend on test order.
    eng::FileUtils::getInstance()->resetToDefaults();
    if (!eng::FileUtils::getInstance()->isFileExist("game/skeleton/npc/mum/mum.json"))
        GTEST_SKIP() << "no resource pack built in this tree";
    struct Case {
        const char* path;
        const char* left;
        const char* right;
    };
    // Bone names differ between skeletons, as the last row shows, so they are passed in with each
    // path.
    const Case cases[] = {
        {"game/skeleton/npc/mum/mum", "eyel", "eyer"},
        {"game/skeleton/npc/dad/dad", "eyel", "eyer"},
        {"game/skeleton/npc/sister/sister", "eyel", "eyer"},
        {"game/skeleton/npc/brother/brother", "eyel", "eyer"},
        {"game/skeleton/npc/dog/dog2/dog2", "eyel", "eyer"},
        {"game/skeleton/p011/dog1/dog1", "yanzhul", "yanzhur"},
    };
    // The characters are not added to a scene; the pool holds them until this scope ends.
    eng::AutoreleasePool::Scope pool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path;
        Character* character = Character::create(path + ".json", path + ".atlas", c.left, c.right);
        ASSERT_NE(character, nullptr);
        EXPECT_NE(character->getLeftEyeBone(), nullptr);
        EXPECT_NE(character->getRightEyeBone(), nullptr);
        EXPECT_NE(character->getSkeleton()->playAnimation("aniIdle", true), nullptr);
        EXPECT_NE(character->getSkeleton()->findBone("box"), nullptr);
    }
    // The cache is shared by the whole process, so the pack's skeletons are removed before other
    // tests run.
    YRSkeletonDataCache::getInstance()->removeAllSkeletonData();
}

}  // namespace
