// Image files: round trips through PNG and JPEG, and broken input.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GLTestContext.h"
#include "support/LogCapture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "support/ScratchFolder.h"

using namespace eng;
using render_test::colorNear;

namespace {

// Checks Image and TextureCache against real files in a scratch folder. blocks() supplies a known
// picture that is saved, loaded again and compared pixel by pixel, or damaged on disk to provoke
// load errors. The pure Image tests need only an autorelease pool, while those that create
// textures or sprites run on the GL fixture. The asynchronous tests follow a request from
// addImageAsync to its callback, which arrives on the main thread either through the cache's own
// wait or through the director's steps.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterator takes the raw bytes, whitespace included. A file that can't be
    // opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// 32x16, 8x8 blocks of solid colour (JPEG keeps those close), alpha varying by block.
Image* blocks() {
    // Listed row by row, the first four for the top blocks. The index below sends pixel (20, 9) to
    // 1 * 4 + 2 = 6, the mid-grey block.
    const Color4B colors[] = {{250, 10, 10, 255}, {10, 250, 10, 128}, {10, 10, 250, 0}, {240, 240, 20, 64},
                              {20, 200, 200, 255}, {200, 20, 200, 200}, {128, 128, 128, 255}, {0, 0, 0, 255}};
    Image* image = Image::create(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) image->setPixel(x, y, colors[(y / 8) * 4 + x / 8]);
    // These are straight colours: the third block has blue 250 with alpha 0, which a premultiplied
    // pixel could not hold.
    image->setPremultipliedAlpha(false);
    return image;
}

TEST(ImageFiles, RoundTripThroughPngAndJpeg) {
    // Images from create() are not released by hand in this test; the pool scope takes care of
    // them.
    AutoreleasePool::Scope pool;
    ScratchFolder dir;
    struct Case {
        const char* name;
        const char* file;
        int tolerance;   // per channel
        bool keepsAlpha;
    };
    const Case cases[] = {
        {"PNG is exact, alpha kept", "a.png", 0, true},
        {"upper-case extension still PNG", "b.PNG", 0, true},
        {"JPEG is close, alpha dropped", "c.jpg", 12, false},
        {"JPEG by .jpeg", "d.jpeg", 12, false},
    };
    Image* source = blocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.file;
        ASSERT_TRUE(source->saveToFile(path));
        Image* loaded = Image::create();
        // Loaded without premultiplying, since the source colours are straight. Multiplying would
        // turn the alpha 0 block black and lose what is compared here.
        ASSERT_TRUE(loaded->initWithFile(path, /*premultiply=*/false));
        ASSERT_EQ(loaded->getWidth(), 32);
        ASSERT_EQ(loaded->getHeight(), 16);
        EXPECT_EQ(loaded->hasAlpha(), c.keepsAlpha);
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 4; ++bx) {
                // Samples near the middle of a block, away from edges where JPEG blurs neighbours
                // together. Block (3, 1) is read at (28, 12).
                const int x = bx * 8 + 4, y = by * 8 + 4;
                Color4B want = source->getPixel(x, y);
                // JPEG stores no alpha, so the result must be opaque with the colour unblended:
                // the block (10, 10, 250, 0) has to come back close to (10, 10, 250, 255).
                if (!c.keepsAlpha) want.a = 255;
                SCOPED_TRACE(::testing::Message() << "block " << bx << "," << by);
                EXPECT_TRUE(colorNear(loaded->getPixel(x, y), want, c.tolerance));
            }
    }
}

TEST(ImageFiles, PremultipliesOnLoadUnlessAskedNot) {
    AutoreleasePool::Scope pool;
    ScratchFolder dir;
    Image* source = Image::create(1, 1);
    // Multiplied by 128/255 this becomes about 100.4, 50.2 and 25.1. The tolerance of 1 below
    // leaves room for either way of rounding.
    source->setPixel(0, 0, Color4B(200, 100, 50, 128));
    ASSERT_TRUE(source->saveToFile(dir / "p.png"));
    struct Case {
        const char* name;
        bool premultiply;
        Color4B pixel;
    };
    const Case cases[] = {{"premultiplied", true, Color4B(100, 50, 25, 128)},
                          {"straight", false, Color4B(200, 100, 50, 128)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = Image::create();
        ASSERT_TRUE(image->initWithFile(dir / "p.png", c.premultiply));
        // The flag has to agree with the pixels, because drawing and unpremultiplying code can
        // only tell the two forms apart by it.
        EXPECT_EQ(image->isPremultipliedAlpha(), c.premultiply);
        EXPECT_TRUE(colorNear(image->getPixel(0, 0), c.pixel, 1));
    }
    // The global switch is what a load without a choice follows.
    Image::setPremultiplyOnLoad(false);
    Image* image = Image::create();
    // EXPECT, not ASSERT: a failed load must still reach the next line, which turns the static
    // switch back on for later tests.
    EXPECT_TRUE(image->initWithFile(dir / "p.png"));
    Image::setPremultiplyOnLoad(true);
    EXPECT_FALSE(image->isPremultipliedAlpha());
}

TEST(ImageFiles, FlipAndUnpremultiply) {
    AutoreleasePool::Scope pool;
    // Three rows give the flip a middle row that stays in place while rows 0 and 2 change places.
    Image* image = Image::create(1, 3);
    image->setPixel(0, 0, Color4B(1, 1, 1, 255));
    image->setPixel(0, 2, Color4B(3, 3, 3, 255));
    image->flipVertical();
    EXPECT_EQ(image->getPixel(0, 0), Color4B(3, 3, 3, 255));
    EXPECT_EQ(image->getPixel(0, 2), Color4B(1, 1, 1, 255));

    Image* faded = Image::create(2, 1);
    // Undoing alpha 128 gives 64 * 255 / 128 = 127.5 and 32 * 255 / 128 = 63.75, hence the
    // tolerance of 1 below.
    faded->setPixel(0, 0, Color4B(64, 32, 0, 128));
    faded->setPixel(1, 0, Color4B(10, 10, 10, 0));  // no colour can survive alpha 0
    // setPixel was given colours that are already multiplied, so the flag must say so before they
    // are divided back.
    faded->setPremultipliedAlpha(true);
    faded->unpremultiplyAlpha();
    EXPECT_TRUE(colorNear(faded->getPixel(0, 0), Color4B(128, 64, 0, 128), 1));
    EXPECT_EQ(faded->getPixel(1, 0), Color4B(0, 0, 0, 0));
}

// On the GL fixture because the second half of each case goes through TextureCache and Sprite, not
// just Image.
class ImageLoadErrors : public render_test::GLTest {};

TEST_F(ImageLoadErrors, BrokenFilesFailWithOneLineAndNoCrash) {
    ScratchFolder dir;
    Image* good = blocks();
    ASSERT_TRUE(good->saveToFile(dir / "good.png"));
    ASSERT_TRUE(good->saveToFile(dir / "good.jpg"));
    std::vector<uint8_t> png = readBytes(dir / "good.png");
    std::vector<uint8_t> jpg = readBytes(dir / "good.jpg");
    writeBytes(dir / "truncated.png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)));
    // Eight bytes are exactly the PNG signature, so the file is recognised as a PNG but has no
    // first chunk.
    writeBytes(dir / "header-only.png", std::vector<uint8_t>(png.begin(), png.begin() + 8));
    writeBytes(dir / "truncated.jpg", std::vector<uint8_t>(jpg.begin(), jpg.begin() + long(jpg.size() / 2)));
    std::vector<uint8_t> wrongMagic = png;
    // Byte 1 is the P of the signature. The rest stays valid, so only the signature gives a reason
    // to refuse the file.
    wrongMagic[1] = 'X';
    writeBytes(dir / "wrong-magic.png", wrongMagic);
    writeBytes(dir / "empty.png", {});
    writeBytes(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});

    const char* cases[] = {"missing.png", "truncated.png", "header-only.png", "truncated.jpg",
                           "wrong-magic.png", "empty.png", "text.png"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        {
            // Each half has its own capture in its own block, so the two line counts do not mix.
            testing_support::LogCapture log;
            Image* image = Image::create();
            EXPECT_FALSE(image->initWithFile(path));
            EXPECT_EQ(image->getWidth(), 0);
            // EXPECT with a guard on the next line, so a missing message fails this case but the
            // remaining files are still tried.
            EXPECT_EQ(log.lines().size(), 1u);
            if (!log.lines().empty()) {
                EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
            }
        }
        {
            testing_support::LogCapture log;
            // Two failing requests for one path must give two lines: the first failure is not
            // remembered, and neither caller adds a message of its own.
            EXPECT_EQ(TextureCache::getInstance()->addImage(path), nullptr);
            EXPECT_EQ(Sprite::create(path), nullptr);
            EXPECT_EQ(log.lines().size(), 2u);  // one per attempt, nothing more
        }
    }
    // A failed load must leave no entry behind. The count also takes for granted that the cache
    // was empty when the test began.
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

class TextureCacheTest : public render_test::GLTest {};

TEST_F(TextureCacheTest, BackgroundLoadsCallBackExactlyOnceOnTheMainThread) {
    ScratchFolder dir;
    ASSERT_TRUE(blocks()->saveToFile(dir / "ok.png"));
    writeBytes(dir / "bad.png", {1, 2, 3});
    struct Case {
        const char* name;
        const char* file;
        bool loads;
    };
    const Case cases[] = {{"good file", "ok.png", true},
                          {"same file again, now cached", "ok.png", true},
                          {"broken file", "bad.png", false},
                          {"missing file", "none.png", false}};
    const std::thread::id mainThread = std::this_thread::get_id();
    TextureCache* cache = TextureCache::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int loaded = 0, failed = 0;
        // Combined with && in both callbacks, so a single call on the wrong thread is kept until
        // the check.
        bool onMain = true;
        Texture2D* texture = nullptr;
        // The callbacks capture this round's locals by reference, so they must have run before the
        // round ends; waitForAsyncLoads below sees to that.
        cache->addImageAsync(
            dir / c.file,
            [&](Texture2D* t) {
                ++loaded;
                texture = t;
                onMain = onMain && std::this_thread::get_id() == mainThread;
            },
            [&] {
                ++failed;
                onMain = onMain && std::this_thread::get_id() == mainThread;
            });
        // This holds for the second case too: a texture that is already cached is still reported
        // later, not before addImageAsync returns.
        EXPECT_EQ(loaded + failed, 0);  // never from inside the request
        cache->waitForAsyncLoads();
        cache->processAsyncLoads();  // a second poll must not call again
        EXPECT_EQ(loaded, c.loads ? 1 : 0);
        EXPECT_EQ(failed, c.loads ? 0 : 1);
        EXPECT_TRUE(onMain);
        if (c.loads) {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->getPixelsWide(), 32);
            // The texture is stored under the full path that was requested, so a synchronous
            // lookup finds the same object.
            EXPECT_EQ(cache->getTextureForKey(dir / c.file), texture);
        }
    }
    EXPECT_FALSE(cache->hasPendingAsyncLoads());
}

TEST_F(TextureCacheTest, UnusedTexturesGoAndHeldOnesStay) {
    TextureCache* cache = TextureCache::getInstance();
    // The RefPtr owns a reference of its own, which is what makes this texture count as used. The
    // next one gets no such owner.
    RefPtr<Texture2D> held(cache->addImage(render_test::solidImage(2, 2, Color4B::White), "held"));
    cache->addImage(render_test::solidImage(2, 2, Color4B::White), "loose");
    // Drops references the pool may still hold; until then the loose texture could look used and
    // survive the cleanup.
    AutoreleasePool::current().drain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("held"), held.get());
    EXPECT_EQ(cache->getTextureForKey("loose"), nullptr);
    // Removal by texture takes the entry out although someone still holds it. The RefPtr keeps the
    // object alive after the cache lets go.
    cache->removeTexture(held.get());
    EXPECT_EQ(cache->getTextureForKey("held"), nullptr);
}

}  // namespace

namespace {

// No scene renderer: the director's scheduler alone must deliver, also after a reset.
TEST_F(TextureCacheTest, TheSchedulerDeliversWithoutASceneRenderer) {
    ScratchFolder dir;
    ASSERT_TRUE(blocks()->saveToFile(dir / "s.png"));
    Director* director = Director::getInstance();
    director->setSceneRenderer(nullptr);
    for (const char* round : {"first request", "after a director reset"}) {
        SCOPED_TRACE(round);
        // Without this the second round would find the texture from the first and no longer test a
        // real background load.
        TextureCache::getInstance()->removeAllTextures();
        int loaded = 0;
        TextureCache::getInstance()->addImageAsync(dir / "s.png", [&](Texture2D*) { ++loaded; });
        // Bounded in frames, not time: the worker may be slow, a lost delivery must not hang.
        for (int frame = 0; frame < 100000 && loaded == 0 && TextureCache::getInstance()->hasPendingAsyncLoads(); ++frame)
            director->step(1.0f / 60.0f);
        // The loop also ends when nothing is pending or the frames run out, so this check tells a
        // delivery from a lost one.
        EXPECT_EQ(loaded, 1);
        // Runs at the end of the round, so the second request is made on a director that has just
        // been reset.
        director->reset();
    }
}

}  // namespace
