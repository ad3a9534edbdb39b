// Draw calls the renderer issues for runs of quads, and the order it draws in.
#include <gtest/gtest.h>

#include <vector>

#include "GLTestContext.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace eng;
using render_test::colorNear;

namespace {

// Adds nothing to GLTest; it gives these tests a suite name of their own.
class BatchingTest : public render_test::GLTest {};

// Letters name what each sprite draws with: a/b are textures, 'A' is texture a
// with an additive blend, '|' is a custom command between sprites.
TEST_F(BatchingTest, MergesNeighboursThatDrawAlikeAndSplitsOnChange) {
    struct Case {
        const char* name;
        const char* sprites;
        int drawCalls;
        int quads;
    };
    // Each run of sprites with the same texture and blend costs one call: "aaAaa" splits into aa,
    // A, aa, so 3 calls for 5 quads. In "aa|aa" the marker ends the first run though both sides
    // match, and is itself counted neither as a call nor as a quad.
    const Case cases[] = {
        {"one texture: one call", "aaaaaaaa", 1, 8},
        {"two runs", "aaaabbbb", 2, 8},
        {"alternating textures", "abab", 4, 4},
        {"blend change splits", "aaAaa", 3, 5},
        {"custom command splits", "aa|aa", 2, 4},
        {"nothing", "", 0, 0},
    };
    Texture2D* textures[2] = {Texture2D::createWithImage(render_test::solidImage(4, 4, Color4B::White)),
                              Texture2D::createWithImage(render_test::solidImage(4, 4, Color4B(255, 0, 0, 255)))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        for (const char* p = c.sprites; *p; ++p) {
            if (*p == '|') {
                struct Marker : Node {
                    // The callback is empty because only the command's place in the queue matters.
                    void draw(Renderer& renderer, const Mat4&, uint32_t) override { renderer.addCustom(0, [] {}); }
                };
                Marker* marker = new Marker();
                root->addChild(marker);
                // Gives back the reference that came from new, leaving root to keep the marker
                // alive.
                marker->release();
                continue;
            }
            // 'A' takes texture a here as well, so the blend function is its only difference from
            // 'a'.
            Sprite* sprite = Sprite::createWithTexture(textures[(*p == 'b') ? 1 : 0]);
            if (*p == 'A') sprite->setBlendFunc(BlendFunc::Additive);
            sprite->setPosition(8.0f + float(root->getChildrenCount()), 8);
            root->addChild(sprite);
        }
        // The counters add up across draws, so they are cleared for each case, just before its
        // drawing.
        Renderer::getInstance()->resetCounters();
        drawIntoTarget(root, 16);
        EXPECT_EQ(Renderer::getInstance()->getDrawCalls(), c.drawCalls);
        EXPECT_EQ(Renderer::getInstance()->getQuadCount(), c.quads);
    }
}

TEST_F(BatchingTest, GlobalZOrderBeatsVisitOrderAndKeepsTiesInOrder) {
    struct Case {
        const char* name;
        float zRed, zGreen;  // red is visited first, green second, both cover the centre
        Color4B centre;
        int drawCalls;
    };
    // In the last case green is visited second but its z of -1 puts it below red, so red shows.
    // The two textures differ, so the order never changes the count of 2 calls.
    const Case cases[] = {
        {"equal z: the later visit is on top", 0, 0, Color4B(0, 255, 0, 255), 2},
        {"higher z is on top though visited first", 1, 0, Color4B(255, 0, 0, 255), 2},
        {"negative z goes under", 0, -1, Color4B(255, 0, 0, 255), 2},
    };
    Texture2D* red = Texture2D::createWithImage(render_test::solidImage(8, 8, Color4B(255, 0, 0, 255)));
    Texture2D* green = Texture2D::createWithImage(render_test::solidImage(8, 8, Color4B(0, 255, 0, 255)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Sprite* a = Sprite::createWithTexture(red);
        Sprite* b = Sprite::createWithTexture(green);
        a->setPosition(8, 8);
        b->setPosition(8, 8);
        a->setGlobalZOrder(c.zRed);
        b->setGlobalZOrder(c.zGreen);
        root->addChild(a);
        root->addChild(b);
        Renderer::getInstance()->resetCounters();
        RefPtr<Image> out = drawIntoTarget(root, 16);
        // Zero tolerance works because both colours are opaque: the top sprite replaces what is
        // beneath it without mixing.
        EXPECT_TRUE(colorNear(out->getPixel(8, 8), c.centre, 0));
        EXPECT_EQ(Renderer::getInstance()->getDrawCalls(), c.drawCalls);
    }
}

TEST_F(BatchingTest, ManyQuadsOfOneTextureSplitOnlyAtTheIndexLimit) {
    Texture2D* texture = Texture2D::createWithImage(render_test::solidImage(2, 2, Color4B::White));
    Node* root = Node::create();
    // Ten quads over the limit: the first call is full and the second draws the remaining 10.
    // Built from the constant, the test keeps its meaning if the limit changes.
    const int count = int(Renderer::kMaxQuadsPerDraw) + 10;
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Positions wrap over a 16 x 16 grid, so sprite 17 lands on (1, 1) and sprite 256 is back
        // at (0, 0), and all stay within the target.
        sprite->setPosition(float(i % 16), float(i / 16 % 16));
        root->addChild(sprite);
    }
    Renderer::getInstance()->resetCounters();
    drawIntoTarget(root, 16);
    EXPECT_EQ(Renderer::getInstance()->getDrawCalls(), 2);
    EXPECT_EQ(Renderer::getInstance()->getQuadCount(), count);
}

}  // namespace

namespace {

// A custom command that queues more drawing while the queue runs (a node that
// renders into a target from inside its own command) must not corrupt the queue.
TEST_F(BatchingTest, CommandsAddedWhileRunningAreDrawnSafely) {
    Texture2D* texture = Texture2D::createWithImage(render_test::solidImage(4, 4, Color4B(255, 0, 0, 255)));
    struct Adder : Node {
        Texture2D* texture = nullptr;
        void draw(Renderer& renderer, const Mat4&, uint32_t) override {
            // Naming the member inside the lambda would capture this; the local copy lets the
            // queued command work without referring to the node.
            Texture2D* t = texture;
            // This runs later, from inside render(), so the quads below join a queue that is being
            // walked at that moment.
            renderer.addCustom(0, [&renderer, t] {
                Quad quad;
                quad.br.x = quad.tr.x = 16;
                quad.tl.y = quad.tr.y = 16;
                quad.bl.u = quad.tl.u = 0;
                quad.br.u = quad.tr.u = 1;
                quad.bl.v = quad.br.v = 1;
                for (int i = 0; i < 64; ++i)  // enough to move the command vector
                    renderer.addWorldQuads(0, t, nullptr, BlendFunc::AlphaPremultiplied, &quad, 1);
            });
        }
    };
    Adder* adder = new Adder();
    adder->texture = texture;
    // The target is cleared to transparent, so a red centre pixel proves that the quads added
    // during the run were drawn, not just accepted.
    RefPtr<Image> out = drawIntoTarget(adder, 16);
    // The adder was never given a parent, so the test holds its only reference from new and drops
    // it after drawing.
    adder->release();
    EXPECT_TRUE(colorNear(out->getPixel(8, 8), Color4B(255, 0, 0, 255), 0));
}

}  // namespace
