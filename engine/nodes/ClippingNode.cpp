/*
 * Clips a node's children to the shape of a stencil node, giving each open clip one bit of the
 * stencil buffer. A visit queues, in this order, a command that prepares the bit, the stencil's
 * drawing, a command that turns on the test, the node's normal drawing and a command that closes
 * the clip. The list of open clips changes only as those commands run, so it follows the nesting
 * of the drawing. The three commands of one clip share their outcome through captured shared
 * pointers.
 */
#include "engine/nodes/ClippingNode.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

constexpr const char* kTag = "ClippingNode";
constexpr int kMaxDepth = 8;

// The clips open while commands execute, outermost first: each owns one stencil bit.
struct OpenClip {
    GLuint mask;
    GLuint ref;  // the bit's value where drawing may happen
};
// One list serves all clipping nodes; its length is the current nesting depth and picks the next
// free bit.
std::vector<OpenClip>& openClips() {
    static std::vector<OpenClip> clips;
    return clips;
}

// Merges the open clips into one test, so a pixel must satisfy all of them. A plain clip on bit 1
// inside which an inverted one uses bit 2 gives ref 1 and mask 3.
void applyOpenClips() {
    GLuint ref = 0, mask = 0;
    for (const OpenClip& clip : openClips()) {
        ref |= clip.ref;
        mask |= clip.mask;
    }
    glStencilFunc(GL_EQUAL, static_cast<GLint>(ref), mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Drawing inside the clip must not alter the bits it is tested against.
    glStencilMask(0);
}

// Name and source print the threshold with the same four decimals, so equal names mean equal
// shaders.
GLProgram* alphaTestProgram(float threshold) {
    char name[64];
    std::snprintf(name, sizeof(name), "ClippingAlphaTest_%.4f", threshold);
    char source[512];
    std::snprintf(source, sizeof(source),
                  "precision mediump float;\n"
                  "varying vec4 v_color;\n"
                  "varying vec2 v_texCoord;\n"
                  "uniform sampler2D u_texture;\n"
                  "void main() {\n"
                  "    vec4 c = texture2D(u_texture, v_texCoord) * v_color;\n"
                  "    if (c.a <= %.4f) discard;\n"
                  "    gl_FragColor = c;\n"
                  "}\n",
                  threshold);
    return ProgramCache::getInstance()->addFragmentProgram(name, source);
}

// Depth first through the whole subtree, whether or not a node is visible.
void collectSprites(Node* node, std::vector<Sprite*>* out) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) out->push_back(sprite);
    for (Node* child : node->getChildren()) collectSprites(child, out);
}

}  // namespace

ClippingNode* ClippingNode::create() { return createWith<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = create();
    if (node) node->setStencil(stencil);
    return node;
}

ClippingNode::~ClippingNode() = default;

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    // The outgoing stencil gets its exit calls before the assignment drops this node's reference
    // to it. A stencil set while the node is running gets the enter calls it missed.
    if (stencil_ && running_) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && running_) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // Exit steps reach the stencil before the base class, the reverse of the enter steps.
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visitStencil(Renderer& renderer, uint32_t flags) {
    if (alphaThreshold_ >= 1.0f) {
        stencil_->visit(renderer, modelView_, flags);
        return;
    }
    // Quads keep the program they were submitted with, so the swap lasts only this visit.
    GLProgram* alphaTest = alphaTestProgram(alphaThreshold_ < 0.0f ? 0.0f : alphaThreshold_);
    std::vector<Sprite*> sprites;
    collectSprites(stencil_.get(), &sprites);
    // Holds a reference to each old program until it is put back; entries pair with sprites by
    // index.
    std::vector<RefPtr<GLProgram>> saved;
    saved.reserve(sprites.size());
    for (Sprite* sprite : sprites) {
        saved.emplace_back(sprite->getProgram());
        sprite->setProgram(alphaTest);
    }
    stencil_->visit(renderer, modelView_, flags);
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setProgram(saved[i].get());
}

void ClippingNode::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    if (!stencil_ || !stencil_->isVisible()) {
        // Nothing marks the stencil: inverted shows everything, plain shows nothing.
        if (inverted_) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // Shared by the three commands: whether this clip got a stencil bit.
    auto opened = std::make_shared<bool>(false);
    // Filled by the first command and read by the second, to put the depth write mask back as it
    // was.
    auto depthWrite = std::make_shared<GLboolean>(GL_TRUE);
    // Copied now, so a later setInverted does not affect commands already queued.
    const bool inverted = inverted_;
    renderer.addCustom(globalZOrder_, [opened, depthWrite]() {
        auto& clips = openClips();
        // Returning here leaves opened false, so the two later commands skip this clip as well.
        if (clips.size() >= static_cast<size_t>(kMaxDepth)) {
            static bool warned = false;
            if (!warned) logWarn(kTag, "clipping nested deeper than %d: inner clips draw unclipped", kMaxDepth);
            warned = true;
            return;
        }
        *opened = true;
        // The depth picks the bit: with two clips already open it is 1 << 2 = 4.
        const GLuint bit = 1u << clips.size();
        glGetBooleanv(GL_DEPTH_WRITEMASK, depthWrite.get());
        glEnable(GL_STENCIL_TEST);
        glStencilMask(bit);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);  // only our bit: the write mask limits the clear
        // Every stencil fragment fails the test and so writes our bit.
        glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
        glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
        // The stencil shape goes to the stencil buffer alone, leaving colour and depth untouched.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
    });
    visitStencil(renderer, flags);
    renderer.addCustom(globalZOrder_, [opened, depthWrite, inverted]() {
        if (!*opened) return;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(*depthWrite);
        auto& clips = openClips();
        // The clip joins the list only below, so the length still yields the bit the first command
        // prepared.
        const GLuint bit = 1u << clips.size();
        // An inverted clip wants its bit to be 0, that is, where the stencil did not draw.
        clips.push_back({bit, inverted ? 0u : bit});
        applyOpenClips();
    });

    Node::visit(renderer, parentTransform, parentFlags);

    renderer.addCustom(globalZOrder_, [opened]() {
        if (!*opened) return;
        auto& clips = openClips();
        // Inner clips close before outer ones, so the last entry is the one being closed.
        if (!clips.empty()) clips.pop_back();
        if (clips.empty()) {
            glDisable(GL_STENCIL_TEST);
            // Stencil clears obey the write mask, which applyOpenClips left at 0, so it is opened
            // again.
            glStencilMask(0xFF);
        } else {
            // Outer clips remain, so the test is rebuilt without the closed clip's bit.
            applyOpenClips();
        }
    });
}

}  // namespace eng
