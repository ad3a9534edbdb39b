/*
 * Draws small skeletons into a headless 64 x 64 GL frame and checks the pixels read back, along
 * with asset ownership and bounds. Most tests build an atlas and a rig from text, wrap them in a
 * shared asset, put a node at the centre of the frame and pass it to render(). Textures come from
 * memory through an atlas hook, so files are needed only where loading on a worker thread is
 * tested. The GL context is shared by the suite and must outlive the texture cache and the
 * renderer; without one the tests are skipped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/SkeletonNode.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/RigReader.h"
#include "support/ScratchFolder.h"

using namespace eng;

namespace {

// Nodes sit at the centre (32, 32), so an unscaled 40 x 40 quad covers 12 to 52 on both axes and
// leaves a border of background to sample.
constexpr int kSize = 64;

// A 2x2 texture: top row red, bottom row blue (opaque, so premultiplied or not is the same).
Texture2D* makeTwoRowTexture() {
    const uint8_t pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    Texture2D* texture = Texture2D::create();
    texture->initWithData(pixels, 2, 2, true);
    // Nearest filtering keeps the two rows from blending, so a sample in either half is pure red
    // or pure blue.
    texture->setFilter(TextureFilter::Nearest);
    return texture;
}

// The alpha is stored beside the gray value and not multiplied into it here.
Texture2D* makeGrayTexture(uint8_t value, uint8_t alpha) {
    uint8_t pixels[16];
    for (int i = 0; i < 16; i += 4) {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = value;
        pixels[i + 3] = alpha;
    }
    Texture2D* texture = Texture2D::create();
    texture->initWithData(pixels, 2, 2, true);
    return texture;
}

// Builds the pair of callbacks an atlas uses to get and give back its page texture. The first one
// captures a bare pointer, so the caller must keep the texture alive until the atlas is parsed;
// from then on the page holds its own reference.
skel::AtlasTextureHook hookFor(Texture2D* texture) {
    return {[texture](skel::AtlasPage* page) {
                SkeletonNode::attachPageTexture(page, texture);
                return true;
            },
            &SkeletonNode::releasePageTexture};
}

// The one region covers the whole 2 x 2 page and is called "pic", the path both attachments in
// skeletonJson refer to.
const char* kAtlas = "\npage.png\nsize: 2,2\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
                     "pic\n  rotate: false\n  xy: 0, 0\n  size: 2, 2\n  orig: 2, 2\n  offset: 0, 0\n  index: -1\n";

// One bone at the origin; slot "s" shows a 40x40 quad, slot "m" a mesh
// triangle over the lower-left half of the same square.
std::string skeletonJson(const char* color, const char* blend, bool mesh) {
    char json[1024];
    // Both attachments belong to slot "s", and the mesh flag only picks which one it shows at
    // first. The placeholders are filled in the order colour, blend, attachment. The text has to
    // fit the 1024 bytes, as snprintf would cut it short and leave broken JSON.
    std::snprintf(json, sizeof(json), R"({"bones": [{"name": "root"}],
        "slots": [{"name": "s", "bone": "root", "color": "%s", "blend": "%s", "attachment": "%s"}],
        "skins": {"default": {"s": {
            "quad": {"path": "pic", "width": 40, "height": 40},
            "tri": {"type": "mesh", "path": "pic", "uvs": [0,1, 1,1, 0,0], "triangles": [0,1,2],
                    "vertices": [-20,-20, 20,-20, -20,20]}}}}})",
                  color, blend, mesh ? "tri" : "quad");
    return json;
}

// Holds the shared GL context and the two helpers, makeNode() and render(), that the drawing tests
// are built on.
class SkeletonDrawTest : public ::testing::Test {
protected:
    // One context for the whole suite: GL objects of the renderer live in it.
    static void SetUpTestSuite() {
        ContextAttributes attributes;
        attributes.width = attributes.height = kSize;
        // release() hands ownership to the static pointer, so the deletes in this class are what
        // frees the context.
        context_ = HeadlessContext::create(attributes).release();
        // A context that cannot be made current counts as none, and SetUp then skips the tests
        // instead of letting GL calls fail.
        if (context_ && !context_->makeCurrent()) {
            delete context_;
            context_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        // The order is needed: pooled nodes and textures go first, then the cache and the
        // renderer, and the context last, because deleting GL objects needs the context they were
        // made in.
        AutoreleasePool::current().drain();
        if (!context_) return;
        TextureCache::destroyInstance();
        Renderer::destroyInstance();
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        if (!context_) GTEST_SKIP() << "no headless GL context";
    }
    // Drops objects the test left in the pool while the context still exists, so they do not carry
    // over into the next test.
    void TearDown() override { AutoreleasePool::current().drain(); }

    // Returns a centred node that keeps its rig and atlas alive through the asset, or null if the
    // JSON cannot be read. Callers must check for null, since a failed EXPECT in here does not
    // stop them.
    RefPtr<SkeletonNode> makeNode(const std::string& json, Texture2D* texture) {
        std::string error;
        skel::AtlasTextureHook hook = hookFor(texture);
        auto atlas = skel::ImageAtlas::parse(kAtlas, "", &error, &hook);
        // The atlas is parsed first because the attachments look up their region "pic" in it while
        // the JSON is read.
        auto data = skel::readRigJson(json, atlas.get(), 1.0f, &error);
        EXPECT_TRUE(data) << error;
        if (!data) return nullptr;
        skel::RigAsset* asset = skel::RigAsset::adopt(std::move(data), std::move(atlas));
        RefPtr<SkeletonNode> node = SkeletonNode::createWithAsset(asset);
        // Gives up the reference that came from adopt(). This must follow createWithAsset(), which
        // takes the node's own reference; the other way round the asset would die before the node
        // had it.
        asset->release();
        node->setPosition(kSize / 2.0f, kSize / 2.0f);
        return node;
    }

    // Draws `node` over a gray background and returns the frame (top-left origin).
    RefPtr<Image> render(Node* node, float background) {
        Renderer& renderer = *Renderer::getInstance();
        // The projection maps one unit to one pixel with y pointing up, while the image returned
        // has y pointing down: image row 16 shows world height 48.
        renderer.beginFrame(context_->getScreenFramebuffer(), Mat4::orthographic(0, kSize, 0, kSize, -1024, 1024),
                            Rect(0, 0, kSize, kSize));
        glBindFramebuffer(GL_FRAMEBUFFER, context_->getScreenFramebuffer());
        glViewport(0, 0, kSize, kSize);
        renderer.clear(background, background, background, 1.0f);
        node->visit(renderer, Mat4::identity(), 0);
        renderer.render();
        RefPtr<Image> image = Image::create();
        EXPECT_TRUE(context_->readScreen(image.get()));
        return image;
    }

    // Null means that no usable GL context exists on this machine.
    static HeadlessContext* context_;
};

HeadlessContext* SkeletonDrawTest::context_ = nullptr;

// Allows a difference of 3 per channel for rounding in the blend; alpha is not compared.
void expectNear(Color4B actual, int r, int g, int b) {
    EXPECT_NEAR(actual.r, r, 3);
    EXPECT_NEAR(actual.g, g, 3);
    EXPECT_NEAR(actual.b, b, 3);
}

}  // namespace

TEST_F(SkeletonDrawTest, SlotColourOpacityAndBlendModes) {
    struct Case {
        const char* name;
        const char* slotColor;
        const char* blend;
        uint8_t textureGray, textureAlpha;
        uint8_t nodeOpacity;
        float background;
        int r, g, b;  // centre pixel
    };
    // The expected values follow the blend formulas. Additive: 128 + 0.25 x 255 gives 192.
    // Multiply: 128 x 0.5 gives 64. Screen: 1 - 0.5 x 0.5 = 0.75, about 192. The additive and
    // normal rows differ only in the blend name, so a mode that is ignored shows up.
    const Case cases[] = {
        {"slot colour tints", "ff0000ff", "normal", 255, 255, 255, 0.0f, 255, 0, 0},
        {"node opacity blends over the background", "ffffffff", "normal", 255, 255, 128, 0.0f, 128, 128, 128},
        {"slot alpha blends over the background", "ffffff80", "normal", 255, 255, 255, 1.0f, 255, 255, 255},
        {"additive adds to the background", "808080ff", "additive", 255, 255, 255, 0.25f, 192, 192, 192},
        {"normal replaces it", "808080ff", "normal", 255, 255, 255, 0.25f, 128, 128, 128},
        {"multiply darkens", "ffffffff", "multiply", 128, 255, 255, 0.5f, 64, 64, 64},
        {"screen lightens", "ffffffff", "screen", 128, 255, 255, 0.5f, 192, 192, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Texture2D> texture = makeGrayTexture(c.textureGray, c.textureAlpha);
        RefPtr<SkeletonNode> node = makeNode(skeletonJson(c.slotColor, c.blend, false), texture.get());
        ASSERT_TRUE(node);
        node->setOpacity(c.nodeOpacity);
        // The node has no parent to hand an opacity down, so the test passes full opacity itself.
        node->updateDisplayedOpacity(255);
        RefPtr<Image> frame = render(node.get(), c.background);
        expectNear(frame->getPixel(kSize / 2, kSize / 2), c.r, c.g, c.b);
        // Outside the 40x40 square the background shows.
        const int bg = int(c.background * 255 + 0.5f);
        expectNear(frame->getPixel(4, 4), bg, bg, bg);
    }
}

TEST_F(SkeletonDrawTest, MeshDrawsOnlyItsTriangles) {
    RefPtr<Texture2D> texture = makeGrayTexture(255, 255);
    RefPtr<SkeletonNode> node = makeNode(skeletonJson("ffffffff", "normal", true), texture.get());
    ASSERT_TRUE(node);
    RefPtr<Image> frame = render(node.get(), 0.0f);
    // The triangle's corners: bottom-left, bottom-right and top-left of the square.
    expectNear(frame->getPixel(18, kSize - 18), 255, 255, 255);  // inside, near its right angle
    // The slanted edge runs from (52, 12) to (12, 52), where x + y = 64. The first sample lies
    // near (18, 18), sum 36, inside; this one lies near (46, 46), sum 92, outside, though a full
    // quad would cover it.
    expectNear(frame->getPixel(kSize - 18, 18), 0, 0, 0);        // the missing top-right half
}

// The game retextures a slot through a one-region atlas written in memory;
// "mirrored" flips the picture upside down.
TEST_F(SkeletonDrawTest, OneRegionSlotPictureUprightAndMirrored) {
    struct Case {
        const char* name;
        bool flipped;
        int topR, topB;  // near the top edge of the picture
    };
    const Case cases[] = {
        {"upright", false, 255, 0},
        {"mirrored", true, 0, 255},
    };
    // The rig starts out white, so any red or blue in the frame must come from the replaced
    // attachment.
    RefPtr<Texture2D> white = makeGrayTexture(255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<SkeletonNode> node = makeNode(skeletonJson("ffffffff", "normal", false), white.get());
        ASSERT_TRUE(node);
        RefPtr<Texture2D> picture = makeTwoRowTexture();
        char text[512];
        // The flip is expressed in numbers alone: the size stays 2 x 2, while the original height
        // and the vertical offset both become -2.
        std::snprintf(text, sizeof(text),
                      "\npicture.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nyrattachment\n"
                      "  rotate: false\n  xy: 0, 0\n  size: %f, %f\n  orig: %f, %f\n  offset: 0, %f\n  index: -1\n",
                      2.0, 2.0, 2.0, c.flipped ? -2.0 : 2.0, c.flipped ? -2.0 : 0.0);
        std::string error;
        skel::AtlasTextureHook hook = hookFor(picture.get());
        auto atlas = skel::ImageAtlas::parse(text, "", &error, &hook);
        ASSERT_TRUE(atlas) << error;
        skel::QuadAttachment quad;
        // The name must match the region name in the text above, or findRegion() has nothing to
        // return.
        quad.name = quad.path = "yrattachment";
        quad.width = quad.height = 40;
        quad.setRegion(atlas->findRegion("yrattachment"));
        // The corners are worked out from the region and the 40 x 40 size, so both have to be set
        // before this call.
        quad.updateOffsets();
        // The slot gets a bare pointer to a local object, so the attachment has to be taken out
        // again before the loop body ends.
        node->findSlot("s")->attachment = &quad;
        RefPtr<Image> frame = render(node.get(), 0.0f);
        // Rows 16 and 48 lie well inside the quad's 12 to 52, one in each half of the picture.
        const Color4B top = frame->getPixel(kSize / 2, kSize / 2 - 16);
        const Color4B bottom = frame->getPixel(kSize / 2, kSize / 2 + 16);
        EXPECT_EQ(top.r, c.topR);
        EXPECT_EQ(top.b, c.topB);
        // The bottom half must show the other colour: if the top has red 255, the bottom has 0.
        EXPECT_EQ(bottom.r, 255 - c.topR);
        node->findSlot("s")->attachment = nullptr;  // the quad dies before the node
    }
}

TEST_F(SkeletonDrawTest, NodesShareTheAssetWhileAnyLives) {
    RefPtr<Texture2D> texture = makeGrayTexture(255, 255);
    std::string error;
    skel::AtlasTextureHook hook = hookFor(texture.get());
    auto atlas = skel::ImageAtlas::parse(kAtlas, "", &error, &hook);
    auto data = skel::readRigJson(skeletonJson("ffffffff", "normal", false), atlas.get(), 1.0f, &error);
    ASSERT_TRUE(data) << error;
    RefPtr<skel::RigAsset> asset = skel::RigAsset::adopt(std::move(data), std::move(atlas));
    asset->release();  // adopt's own reference; ours is the RefPtr's
    ASSERT_EQ(asset->referenceCount(), 1);
    {
        RefPtr<SkeletonNode> a = SkeletonNode::createWithAsset(asset.get());
        RefPtr<SkeletonNode> b = SkeletonNode::createWithAsset(asset.get());
        // Both nodes still have a reference in the pool from their creation. Without this drain,
        // clearing a below would not destroy the node and the count would stay at 3.
        AutoreleasePool::current().drain();
        // One reference is the test's own and one belongs to each node.
        EXPECT_EQ(asset->referenceCount(), 3);
        a = nullptr;
        EXPECT_EQ(asset->referenceCount(), 2);
    }
    EXPECT_EQ(asset->referenceCount(), 1);
    // The drain inside the block also removed the pool's hold on the texture, which is why the
    // count is exact.
    EXPECT_EQ(texture->referenceCount(), 2);  // ours and the page's
    // Dropping the last reference destroys the asset and its atlas, whose page then returns the
    // texture through the hook's second callback.
    asset = nullptr;
    EXPECT_EQ(texture->referenceCount(), 1);  // the page let go with the atlas
}

// The layout preloader reads skeletons on a worker thread, where no GL call
// may run: the page texture is made by the first draw instead.
TEST_F(SkeletonDrawTest, AtlasReadOnAWorkerThreadGetsItsTextureAtFirstDraw) {
    ScratchFolder scratch;
    const std::string dir = scratch.folder();
    ASSERT_FALSE(dir.empty());
    {
        RefPtr<Image> png = Image::create(2, 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) png->setPixel(x, y, Color4B(0, 255, 0, 255));
        }
        ASSERT_TRUE(png->saveToFile(dir + "/page.png"));
        // The atlas text names "page.png", so the picture has to lie beside it under that name. No
        // hook is used here, which leaves the atlas to find its page on disk.
        FILE* f = std::fopen((dir + "/rig.atlas").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(kAtlas, f);
        std::fclose(f);
        f = std::fopen((dir + "/rig.json").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(skeletonJson("ffffffff", "normal", false).c_str(), f);
        std::fclose(f);
    }
    skel::RigAsset* loaded = nullptr;
    std::string error;
    std::thread worker([&] { loaded = skel::RigAsset::load(dir + "/rig.json", dir + "/rig.atlas", 1.0f, &error); });
    // The worker writes loaded and error by reference, so neither may be read before the join.
    worker.join();
    ASSERT_TRUE(loaded) << error;
    // The RefPtr takes its own reference before load()'s is released on the next line; swapped,
    // the asset could be freed in between.
    RefPtr<skel::RigAsset> asset = loaded;
    loaded->release();
    // The page belongs to the asset's atlas; the reference stays valid while asset is held, so the
    // same page can be checked before and after the draw.
    const skel::AtlasPage& page = *asset->atlas()->pages()[0];
    EXPECT_TRUE(page.textureDeferred);
    EXPECT_EQ(page.texture, nullptr);

    RefPtr<SkeletonNode> node = SkeletonNode::createWithAsset(asset.get());
    node->setPosition(kSize / 2.0f, kSize / 2.0f);
    RefPtr<Image> frame = render(node.get(), 0.0f);
    // Drawing on the thread that owns the context must have made the texture and cleared the flag;
    // the green pixel below shows it is the picture from disk.
    EXPECT_FALSE(page.textureDeferred);
    EXPECT_NE(page.texture, nullptr);
    expectNear(frame->getPixel(kSize / 2, kSize / 2), 0, 255, 0);
    node = nullptr;
    asset = nullptr;
}

TEST_F(SkeletonDrawTest, BoundsInTheParentFollowPositionAndScale) {
    RefPtr<Texture2D> texture = makeGrayTexture(255, 255);
    RefPtr<SkeletonNode> node = makeNode(skeletonJson("ffffffff", "normal", false), texture.get());
    ASSERT_TRUE(node);
    struct Case {
        const char* name;
        float scaleX, scaleY;
        Rect expected;
    };
    // The 40x40 quad sits centred on the root; the node is at (32, 32).
    const Case cases[] = {
        {"plain", 1, 1, Rect(12, 12, 40, 40)},
        {"doubled", 2, 2, Rect(-8, -8, 80, 80)},
        {"mirrored", -1, 0.5f, Rect(12, 22, 40, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scaling keeps the centre at (32, 32). Doubled, the half size is 40, so the box starts at
        // 32 - 40 = -8. With scale -1 and 0.5 the width must still come out as positive 40, and
        // the height 20 starts at 32 - 10 = 22.
        node->setScale(c.scaleX, c.scaleY);
        const Rect box = node->getSkeletonBoundsInParent();
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3f);
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3f);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
    }
}
