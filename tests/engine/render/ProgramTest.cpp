// Custom programs, their uniforms, blend equations and scissor from custom commands.
#include <gtest/gtest.h>

#include <cmath>

#include "GLTestContext.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/transitions/TransitionFade.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"
#include "support/LogCapture.h"

using namespace eng;
using render_test::colorNear;

namespace {

// Every uniform kind reaches the shader: the output is built from them.
const char* kUniforms = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform float u_red;
uniform vec2 u_green;
uniform vec3 u_blue;
uniform vec4 u_alpha;
uniform mat4 u_matrix;
void main() {
    vec4 m = texture2D(u_mask, v_texCoord);
    float fromMatrix = (u_matrix * vec4(1.0, 0.0, 0.0, 1.0)).x;  // picks column 0 row 0 plus column 3 row 0
    gl_FragColor = vec4(u_red * fromMatrix, u_green.y, u_blue.z * m.b, u_alpha.w);
}
)";

// Adds a plain white sprite to the GL fixture. White leaves the result to the program and its
// uniforms, since the texture adds no tint of its own.
class ProgramTest : public render_test::GLTest {
protected:
    Sprite* whiteSprite(int size) {
        Texture2D* texture = Texture2D::createWithImage(render_test::solidImage(size, size, Color4B::White));
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Anchored at its lower left corner, so a position names the corner where the sprite
        // starts: at (4, 0) a 4-pixel sprite covers x 4 to 7.
        sprite->setAnchorPoint(Vec2(0, 0));
        return sprite;
    }
};

TEST_F(ProgramTest, GrayProgramTurnsRedIntoItsLuma) {
    ProgramCache* cache = ProgramCache::getInstance();
    GLProgram* gray = cache->addFragmentProgram("test-gray", GLProgram::grayFragment());
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->isLinked());
    // The second source would not compile, so getting the same program back shows that it was not
    // looked at.
    EXPECT_EQ(cache->addFragmentProgram("test-gray", "not even GLSL"), gray);  // cached by name
    Texture2D* red = Texture2D::createWithImage(render_test::solidImage(8, 8, Color4B(255, 0, 0, 255)));
    Sprite* sprite = Sprite::createWithTexture(red);
    ASSERT_TRUE(sprite->setProgram("test-gray"));
    sprite->setPosition(4, 4);
    RefPtr<Image> out = drawIntoTarget(sprite, 8);
    EXPECT_TRUE(colorNear(out->getPixel(4, 4), Color4B(76, 76, 76, 255), 1));  // 0.299 * 255
}

TEST_F(ProgramTest, TheGrayProgramIsOneStandardProgram) {
    ProgramCache* cache = ProgramCache::getInstance();
    // Nothing was added under this name in the test, so the cache itself must supply the program.
    GLProgram* gray = cache->getProgram(GLProgram::kGray);
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->isLinked());
    // A caller bringing its own source for the standard name still gets the standard one.
    EXPECT_EQ(cache->addFragmentProgram(GLProgram::kGray, "not even GLSL"), gray);
    // Looks it up once more to see that the refused source did not replace the entry.
    EXPECT_EQ(cache->getProgram(GLProgram::kGray), gray);
}

TEST_F(ProgramTest, BrokenSourcesAreReportedAndCachedAsInert) {
    struct Case {
        const char* name;
        const char* fragment;
    };
    // The two cases fail at different stages. The first stops in the compiler; the second
    // compiles, but its varying has no counterpart in the vertex shader, so only linking can find
    // it.
    const Case cases[] = {
        {"does not compile", "void main() { gl_FragColor = nonsense; }"},
        {"does not link (varying unknown to the vertex side)",
         "precision mediump float; varying vec3 v_nowhere; void main() { gl_FragColor = vec4(v_nowhere, 1.0); }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        const std::string name = std::string("broken-") + c.name;
        GLProgram* program = ProgramCache::getInstance()->addFragmentProgram(name, c.fragment);
        // A broken program is still an object, not null, so callers have to ask isLinked() to
        // learn that it failed.
        ASSERT_NE(program, nullptr);
        EXPECT_FALSE(program->isLinked());
        EXPECT_FALSE(program->getErrorLog().empty());
        // The message must carry the program's name and appear once, even though the program is
        // looked up again below.
        EXPECT_EQ(log.count(name), 1u);
        EXPECT_EQ(ProgramCache::getInstance()->getProgram(name), program);
        // Drawing with it draws nothing and does not crash.
        Sprite* sprite = whiteSprite(4);
        sprite->setProgram(program);
        RefPtr<Image> out = drawIntoTarget(sprite, 4);
        // The pixel lies inside the 4x4 sprite, so it would be white if the draw had fallen back
        // to a working program.
        EXPECT_EQ(out->getPixel(1, 1), Color4B::Transparent);
    }
    // getProgram only looks up; an unknown name gives null and no inert entry.
    EXPECT_EQ(ProgramCache::getInstance()->getProgram("never-added"), nullptr);
}

TEST_F(ProgramTest, PerSpriteUniformsOfEveryKindReachTheShader) {
    GLProgram* program = ProgramCache::getInstance()->addFragmentProgram("test-uniforms", kUniforms);
    ASSERT_TRUE(program->isLinked()) << program->getErrorLog();
    // Blue 128 comes back through the mask as 128/255, so the blue channel of the output shows
    // that the mask was sampled and not the white sprite texture.
    Texture2D* mask = Texture2D::createWithImage(render_test::solidImage(4, 4, Color4B(0, 0, 128, 255)));
    // The shader multiplies by (1, 0, 0, 1) and reads x, so only the two entries set below count:
    // 0.25 + 0.25 = 0.5.
    Mat4 matrix;
    matrix.m[0] = 0.25f;   // column 0, row 0
    matrix.m[12] = 0.25f;  // column 3, row 0
    Sprite* a = whiteSprite(4);
    a->setProgram(program);
    a->getUniforms().setFloat("u_red", 1.0f);
    a->getUniforms().setVec2("u_green", 0.0f, 0.5f);
    a->getUniforms().setVec3("u_blue", 0.0f, 0.0f, 1.0f);
    a->getUniforms().setVec4("u_alpha", 0.0f, 0.0f, 0.0f, 1.0f);
    a->getUniforms().setMat4("u_matrix", matrix);
    a->getUniforms().setTexture("u_mask", 1, mask);
    // With blending off the shader's output lands in the target unchanged, so the pixels can be
    // compared with the uniforms directly.
    a->setBlendFunc(BlendFunc::Disable);
    // A second sprite with other values: its own set, not the first one's.
    Sprite* b = whiteSprite(4);
    b->setProgram(program);
    // Takes over the whole set, then changes one value. The first sprite's red pixel below shows
    // that the change did not reach its own set.
    b->getUniforms() = a->getUniforms();
    b->getUniforms().setFloat("u_red", 0.0f);
    b->setBlendFunc(BlendFunc::Disable);
    b->setPosition(4, 0);
    Node* root = Node::create();
    root->addChild(a);
    root->addChild(b);
    RefPtr<Image> out = drawIntoTarget(root, 8);
    // Red is 1.0 * 0.5, green 0.5 and blue 128/255, each about 128. The sprites fill the lower
    // half of the target, which is rows 4 to 7 from the top.
    EXPECT_TRUE(colorNear(out->getPixel(1, 6), Color4B(128, 128, 128, 255), 2));
    EXPECT_TRUE(colorNear(out->getPixel(5, 6), Color4B(0, 128, 128, 255), 2));
}

TEST_F(ProgramTest, BlendEquationsFromCustomCommands) {
    // Opaque grey 128 under, opaque 64 drawn on top with (ONE, ONE); alpha follows the same equation.
    struct Case {
        const char* name;
        BlendEquation equation;
        uint8_t expected;
        uint8_t alpha;
    };
    // Add gives 128 + 64 = 192, with alpha held at 255. Subtract gives 64 - 128, held at 0, and
    // reverse subtract 128 - 64 = 64. Both subtractions take 255 from 255 in alpha and leave 0.
    const Case cases[] = {{"add", BlendEquation::Add, 192, 255},
                          {"subtract: source - destination", BlendEquation::Subtract, 0, 0},
                          {"reverse subtract: destination - source", BlendEquation::ReverseSubtract, 64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        root->addChild(LayerColor::create(Color4B(128, 128, 128, 255), 8, 8));
        // A node with no picture of its own: it only queues a command, so its place among the
        // children decides which draws the equation affects.
        struct Equation : Node {
            BlendEquation equation = BlendEquation::Add;
            bool restore = false;
            void draw(Renderer& renderer, const Mat4&, uint32_t) override {
                // Copied into a local for the lambda, because the command runs later and then
                // needs nothing from the node.
                const BlendEquation e = restore ? BlendEquation::Add : equation;
                renderer.addCustom(0, [&renderer, e] { renderer.setBlendEquation(e); });
            }
        };
        Equation* before = new Equation();
        before->equation = c.equation;
        Equation* after = new Equation();
        after->restore = true;
        LayerColor* top = LayerColor::create(Color4B(64, 64, 64, 255), 8, 8);
        top->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
        // The order matters: the equation must change after the grey layer is queued and go back
        // to Add after the top layer.
        root->addChild(before);
        root->addChild(top);
        root->addChild(after);
        // new left one reference here. It may go only now that root has taken the nodes as
        // children, or they would be destroyed too early.
        before->release();
        after->release();
        RefPtr<Image> out = drawIntoTarget(root, 8);
        EXPECT_TRUE(colorNear(out->getPixel(4, 4), Color4B(c.expected, c.expected, c.expected, c.alpha), 1));
    }
}

TEST_F(ProgramTest, ScissorFromACustomCommandClipsWhatFollows) {
    // Works like the equation node above: the scissor changes when the queued command runs, so it
    // applies to what is queued after it.
    struct Clip : Node {
        Rect box;
        bool on = true;
        void draw(Renderer& renderer, const Mat4&, uint32_t) override {
            // Box and switch are copied for the lambda, so later changes to the node do not alter
            // a command already queued.
            const Rect b = box;
            const bool enable = on;
            renderer.addCustom(0, [&renderer, b, enable] {
                renderer.setScissorEnabled(enable);
                if (enable) renderer.setScissorRect(b.origin.x, b.origin.y, b.size.width, b.size.height);
            });
        }
    };
    Node* root = Node::create();
    Clip* begin = new Clip();
    // Covers 2 to 5 on both axes. In a target 8 high that band is the same counted from the top or
    // the bottom, so the checks need no flip.
    begin->box = Rect(2, 2, 4, 4);
    Clip* end = new Clip();
    end->on = false;
    root->addChild(begin);
    root->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 8, 8));
    root->addChild(end);
    begin->release();
    end->release();
    RefPtr<Image> out = drawIntoTarget(root, 8);
    EXPECT_EQ(out->getPixel(3, 3), Color4B(255, 0, 0, 255));   // inside (rows from the top: 2..5)
    EXPECT_EQ(out->getPixel(0, 0), Color4B::Transparent);      // outside
    EXPECT_EQ(out->getPixel(7, 7), Color4B::Transparent);
    // The closing node's command must have run as well, or the clipping would spread into whatever
    // is drawn next.
    EXPECT_FALSE(Renderer::getInstance()->isScissorEnabled());
}

TEST_F(ProgramTest, ScissorRectsBeyondIntAreClampedNotWrapped) {
    const float nan = std::nanf("");
    // Edges round outwards: x from 1.5 to 4.5 becomes 1 to 5, so the width is 4. Each edge is then
    // held within 16777216 either way, up to which a float represents whole numbers exactly. A box
    // beyond that limit on the right has both edges on it and width 0; one covering everything
    // spans 33554432. Negative sizes become 0, and an x that is not a number yields the lowest
    // edge with no width.
    const struct {
        const char* name;
        float x, y, width, height;
        Rect expected;
    } kCases[] = {
        {"ordinary", 1.5f, 2.0f, 3.0f, 4.0f, Rect(1, 2, 4, 4)},
        {"far right and up", 1e30f, 1e30f, 1e30f, 1e30f, Rect(16777216, 16777216, 0, 0)},
        {"covering everything", -1e30f, -1e30f, 3e30f, 3e30f, Rect(-16777216, -16777216, 33554432, 33554432)},
        {"negative size", 10, 10, -1e30f, -5, Rect(10, 10, 0, 0)},
        {"not a number", nan, 0, nan, 8, Rect(-16777216, 0, 0, 8)},
    };
    Renderer* renderer = Renderer::getInstance();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Empties errors left by earlier calls, so the check after setScissorRect can only report
        // that call. GL raises an error for a negative scissor size.
        while (glGetError() != GL_NO_ERROR) {
        }
        renderer->setScissorRect(c.x, c.y, c.width, c.height);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const Rect box = renderer->getScissorRect();
        EXPECT_EQ(box.origin.x, c.expected.origin.x);
        EXPECT_EQ(box.origin.y, c.expected.origin.y);
        EXPECT_EQ(box.size.width, c.expected.size.width);
        EXPECT_EQ(box.size.height, c.expected.size.height);
    }
}

// Pure arithmetic on a static function, so it runs without the GL fixture. A quarter of the way
// gives half cover, 127.5, which is why 1 is tolerated, and progress outside 0 to 1 gives no
// cover.
TEST(TransitionFadeCover, RisesToFullAtHalfTimeThenFalls) {
    struct Case {
        float progress;
        int opacity;
    };
    const Case cases[] = {{0.0f, 0}, {0.25f, 128}, {0.5f, 255}, {0.75f, 128}, {1.0f, 0}, {-1.0f, 0}, {2.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_NEAR(TransitionFade::coverOpacityAt(c.progress), c.opacity, 1);
    }
}

}  // namespace
