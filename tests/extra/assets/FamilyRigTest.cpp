// The generated family skeletons read by our own skeleton runtime: each
// loads with its atlas, has the bones the game drives, and every animation
// the game plays visibly moves the character.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/skeleton/AnimationMixer.h"
#include "engine/skeleton/Rig.h"
#include "engine/skeleton/RigAsset.h"

namespace {

using namespace eng::skel;

// Atlas pages are not needed to pose a skeleton: no textures are made.
const AtlasTextureHook kNoTextures{[](AtlasPage*) { return true; }, [](AtlasPage*) {}};

// How far the bones travel (largest world distance from the setup pose) when
// the clip is sampled at ten points over its length.
float largestMovement(Rig& rig, const AnimationClip& clip) {
    rig.setToSetupPose();
    rig.updateWorldTransform();
    std::vector<std::pair<float, float>> setup;
    for (const RigBone& b : rig.bones()) setup.emplace_back(b.worldX, b.worldY);
    float largest = 0;
    for (int i = 1; i <= 10; ++i) {
        rig.setToSetupPose();
        applyAnimation(clip, rig, clip.duration * i / 10.0f, 1.0f);
        rig.updateWorldTransform();
        for (size_t k = 0; k < rig.bones().size(); ++k) {
            const RigBone& b = rig.bones()[k];
            largest = std::max(largest, std::hypot(b.worldX - setup[k].first, b.worldY - setup[k].second));
        }
    }
    return largest;
}

TEST(FamilyRigs, EachLoadsWithItsBonesAndMovesInEveryAnimation) {
    struct Case {
        const char* skeleton;
        const char* eyeLeft;
        const char* eyeRight;
        const char* skin;
        std::vector<const char*> animations;
    };
    const Case cases[] = {
        {"game/skeleton/npc/mum/mum", "eyel", "eyer", "bai", {"aniIdle", "aniHappy", "aniUnhappy", "aniPain"}},
        {"game/skeleton/npc/dad/dad", "eyel", "eyer", nullptr, {"aniIdle", "aniHappy", "aniUnhappy", "aniPain"}},
        {"game/skeleton/npc/sister/sister", "eyel", "eyer", nullptr,
         {"aniIdle", "aniHappy", "aniDispirited", "aniUnhappy", "aniPain"}},
        {"game/skeleton/npc/brother/brother", "eyel", "eyer", nullptr,
         {"aniIdle", "aniHappy", "anidispirited", "aniUnhappy", "aniPain"}},
        {"game/skeleton/npc/dog/dog2/dog2", "eyel", "eyer", nullptr, {"aniIdle", "aniHappy", "aniEat"}},
        {"game/skeleton/p011/dog1/dog1", "yanzhul", "yanzhur", nullptr, {"aniIdle", "aniHappy"}},
    };
    const std::string pack = PELMORA_RESOURCES_DIR;
    if (!std::ifstream(pack + "/manifest.txt")) GTEST_SKIP() << "no generated pack in " << pack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skeleton);
        std::string error;
        const std::string base = pack + "/" + c.skeleton;
        RigAsset* asset = RigAsset::load(base + ".json", base + ".atlas", 1.0f, &error, &kNoTextures);
        ASSERT_NE(asset, nullptr) << error;
        {
            Rig rig(asset->data());
            if (c.skin) {
                EXPECT_TRUE(rig.setSkin(c.skin));
            }
            rig.setToSetupPose();
            EXPECT_NE(rig.findBone(c.eyeLeft), nullptr);
            EXPECT_NE(rig.findBone(c.eyeRight), nullptr);
            EXPECT_NE(rig.findBone("box"), nullptr);
            // Every slot that shows something at rest finds its picture.
            for (const RigSlot& slot : rig.slots()) {
                if (!slot.data->attachment.empty()) {
                    EXPECT_NE(slot.attachment, nullptr) << slot.data->name;
                }
            }
            for (const char* name : c.animations) {
                SCOPED_TRACE(name);
                const AnimationClip* clip = asset->data().findAnimation(name);
                ASSERT_NE(clip, nullptr);
                EXPECT_GT(clip->duration, 0.5f);
                // A few units is a sway a player sees; less would look frozen.
                EXPECT_GT(largestMovement(rig, *clip), 3.0f);
            }
        }
        asset->release();
    }
}

// A child reads the mood from the face: happy, unhappy and pain each show
// their own mouth and brows, not the face at rest.
TEST(FamilyRigs, EachMoodHasItsOwnFace) {
    const char* people[] = {"mum/mum", "dad/dad", "sister/sister", "brother/brother"};
    const char* moods[] = {"aniHappy", "aniUnhappy", "aniPain"};
    const std::string pack = PELMORA_RESOURCES_DIR;
    if (!std::ifstream(pack + "/manifest.txt")) GTEST_SKIP() << "no generated pack in " << pack;
    for (const char* person : people) {
        SCOPED_TRACE(person);
        std::string error;
        const std::string base = pack + "/game/skeleton/npc/" + person;
        RigAsset* asset = RigAsset::load(base + ".json", base + ".atlas", 1.0f, &error, &kNoTextures);
        ASSERT_NE(asset, nullptr) << error;
        {
            Rig rig(asset->data());
            auto face = [&rig]() {
                std::string shown;
                for (const char* slot : {"mouth", "brows"}) {
                    RigSlot* s = rig.findSlot(slot);
                    shown += std::string(slot) + "=" + (s && s->attachment ? s->attachment->name : "none") + " ";
                }
                return shown;
            };
            rig.setToSetupPose();
            std::vector<std::string> faces{face()};
            for (const char* mood : moods) {
                SCOPED_TRACE(mood);
                const AnimationClip* clip = asset->data().findAnimation(mood);
                ASSERT_NE(clip, nullptr);
                rig.setToSetupPose();
                applyAnimation(*clip, rig, clip->duration * 0.3f, 1.0f);
                std::string shown = face();
                for (const std::string& other : faces) EXPECT_NE(shown, other);
                faces.push_back(shown);
            }
        }
        asset->release();
    }
}

}  // namespace
