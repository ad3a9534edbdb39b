/*
 * Lets rendering tests turn a node into pixels and check them without a window. GLTest makes one
 * shared context current before a test, or skips the test, and empties the texture cache and
 * autorelease pool afterwards. Within a test, solidImage supplies texture contents, drawIntoTarget
 * queues and renders a node and reads the target back, and colorNear compares a pixel of the
 * result.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/math/Color.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"

namespace render_test {

// One headless context for the whole test program (made on first use).
inline eng::HeadlessContext* sharedContext() {
    // A function static is initialised once, so a failed creation is not retried: later calls
    // return the same null and their tests skip too.
    static std::unique_ptr<eng::HeadlessContext> context = [] {
        eng::ContextAttributes attributes;
        attributes.width = 128;
        attributes.height = 128;
        return eng::HeadlessContext::create(attributes);
    }();
    return context.get();
}

// Skips the test when no EGL context can be made; drains the pool afterwards.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the lines below never run on a null context.
        if (!sharedContext()) GTEST_SKIP() << "no headless EGL context on this machine";
        sharedContext()->makeCurrent();
        eng::Renderer::getInstance()->resetCounters();
    }
    void TearDown() override {
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::current().drain();
    }

    // Draws `node` into a fresh `size` x `size` target cleared to `clear`, returns its upright pixels.
    eng::RefPtr<eng::Image> drawIntoTarget(eng::Node* node, int size, eng::Color4F clear = {0, 0, 0, 0}) {
        eng::RefPtr<eng::RenderTarget> target(eng::RenderTarget::create(size, size));
        EXPECT_TRUE(target);
        // ASSERT macros need a void function, so failure is recorded by EXPECT and the caller gets
        // null.
        if (!target) return nullptr;
        target->beginWithClear(clear.r, clear.g, clear.b, clear.a);
        node->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
        target->end();
        // Visiting only queues commands, so the pixels must not be read before this call has run
        // them.
        eng::Renderer::getInstance()->render();
        eng::Image* image = target->newImage(true);
        eng::RefPtr<eng::Image> held(image);
        // newImage hands over a reference and held takes its own; dropping the first leaves held
        // as sole owner.
        image->release();
        return held;
    }
};

// A solid image; `premultiply` converts it as a file load would.
inline eng::Image* solidImage(int w, int h, eng::Color4B color, bool premultiply = true) {
    eng::Image* image = eng::Image::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->setPixel(x, y, color);
    image->setPremultipliedAlpha(false);
    // Half-transparent red (255, 0, 0, 128) becomes about (128, 0, 0, 128); opaque colours stay as
    // they are.
    if (premultiply) image->premultiplyAlpha();
    return image;
}

inline ::testing::AssertionResult colorNear(eng::Color4B actual, eng::Color4B expected, int tolerance) {
    // The limit is inclusive and applies to each channel alone: with tolerance 2, 250 matches 252
    // but not 253.
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << "," << int(actual.a)
               << ") want (" << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ","
               << int(expected.a) << ") within " << tolerance;
    return ::testing::AssertionSuccess();
}

}  // namespace render_test
