/*
 * Queues quads, callbacks and nested passes as commands, then turns them into GLES2 calls.
 * Submissions go to the pass picked by submissionPass(); render() or an immediate popPass() hands
 * a pass to executePass(), which orders its commands by z, recurses into nested passes and gives
 * runs of adjacent quad commands to drawQuadRun() for batching. Quad commands hold indices into
 * their pass's quad store, so the two must be filled and emptied together. The cached program,
 * texture and blend state carries over between passes and has to be dropped with invalidateState()
 * once other code may have touched GL.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/math/ClampToInt.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture2D.h"
#include "engine/render/UniformValues.h"

namespace eng {
namespace {
constexpr const char* kTag = "Renderer";
// Freed by destroyInstance(), which nulls it so that a later getInstance() builds a fresh renderer
// with new GL buffers.
Renderer* g_instance = nullptr;
}  // namespace

// Add leaves the switch and shares the final return, so a value outside the enum also becomes
// GL_FUNC_ADD.
GLenum toGL(BlendEquation equation) {
    switch (equation) {
        case BlendEquation::Subtract: return GL_FUNC_SUBTRACT;
        case BlendEquation::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendEquation::Add: break;
    }
    return GL_FUNC_ADD;
}

// One queued step; kind tells which of the fields below are meaningful. The RefPtrs keep texture
// and program alive until the pass has drawn. Owning a Pass makes a command movable but not
// copyable, hence the std::move at each push_back.
struct Renderer::Command {
    enum class Kind { Quads, Custom, Pass };
    Kind kind = Kind::Quads;
    // Orders a command within its own pass only; the contents of a nested pass are sorted among
    // themselves.
    float z = 0.0f;
    // Quads: a range of the pass's quad store and what they draw with.
    size_t firstQuad = 0;
    size_t quadCount = 0;
    RefPtr<Texture2D> texture;
    RefPtr<GLProgram> program;
    BlendFunc blend;
    const void* uniformsKey = nullptr;  // the node's set: equal keys share a draw call
    std::shared_ptr<UniformValues> uniforms;
    std::function<void()> callback;
    std::unique_ptr<Pass> pass;
};

// A list of commands with the surface and projection they draw with. New quads are appended, so a
// command's firstQuad stays right even when the vector reallocates.
struct Renderer::Pass {
    RefPtr<RenderTarget> target;  // null: the screen
    // Set by beginFrame() and pushPass(). While false, as for the screen pass before the first
    // beginFrame(), the pass draws into whatever framebuffer and viewport GL has when it executes.
    bool ownsFramebuffer = false;  // binds framebuffer and viewport when executing
    GLuint framebuffer = 0;
    Mat4 projection;
    Rect viewport;
    std::vector<Command> commands;
    std::vector<Quad> quads;
};

Renderer* Renderer::getInstance() {
    if (!g_instance) g_instance = new Renderer();
    return g_instance;
}

void Renderer::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// Needs a current GL context, since the buffers are created right away. The screen pass pushed
// here stays at passes_[0], because popPass() refuses to remove the last entry; that is why
// passes_.front() is used unchecked elsewhere.
Renderer::Renderer() {
    passes_.push_back(std::make_unique<Pass>());
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    // One static index buffer: quad i uses vertices 4i..4i+3 as 0-1-2, 2-1-3.
    std::vector<GLushort> indices(kMaxQuadsPerDraw * 6);
    // Quad 1 gives 4, 5, 6, 6, 5, 7. The last quad, 16383, ends at vertex 65535, the largest value
    // a GLushort holds, so kMaxQuadsPerDraw cannot grow with this index type.
    for (size_t i = 0; i < kMaxQuadsPerDraw; ++i) {
        const GLushort base = GLushort(i * 4);
        GLushort* out = &indices[i * 6];
        out[0] = base;
        out[1] = GLushort(base + 1);
        out[2] = GLushort(base + 2);
        out[3] = GLushort(base + 2);
        out[4] = GLushort(base + 1);
        out[5] = GLushort(base + 3);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

Renderer::~Renderer() {
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
}

// ---- submission ----

void Renderer::addQuads(float globalZ, Texture2D* texture, GLProgram* program, BlendFunc blend,
                        const Quad* quads, size_t count, const Mat4& mv, const UniformValues* uniforms) {
    if (count == 0) return;
    Pass& pass = submissionPass();
    // Kept as an index, not a pointer, because resize() may move the store.
    const size_t first = pass.quads.size();
    pass.quads.resize(first + count);
    // 2D transform on the CPU, so quads of different nodes can share one draw call.
    const float a = mv.m[0], b = mv.m[1], c = mv.m[4], d = mv.m[5], tx = mv.m[12], ty = mv.m[13];
    // Depth takes only the matrix's z translation. With a = d = 2, b = c = 0, tx = 10 and ty = 5,
    // a vertex at (3, 4) lands at (16, 13).
    const float zc = mv.m[14];
    for (size_t i = 0; i < count; ++i) {
        // The four vertices are walked as an array starting at bl, so bl must stay the first
        // member of Quad with the others right behind it.
        const QuadVertex* in = &quads[i].bl;
        QuadVertex* out = &pass.quads[first + i].bl;
        for (int k = 0; k < 4; ++k) {
            // Copies the whole vertex to bring colour and texture coordinates along; the position
            // is then overwritten from the untouched input.
            out[k] = in[k];
            out[k].x = a * in[k].x + c * in[k].y + tx;
            out[k].y = b * in[k].x + d * in[k].y + ty;
            out[k].z = in[k].z + zc;
        }
    }
    Command command;
    command.kind = Command::Kind::Quads;
    command.z = globalZ;
    command.firstQuad = first;
    command.quadCount = count;
    command.texture = texture;
    if (!program) {
        // Looked up once: most quads use the standard program.
        if (!defaultProgram_) defaultProgram_ = ProgramCache::getInstance()->getProgram(GLProgram::kPositionTextureColor);
        program = defaultProgram_.get();
    }
    command.program = program;
    command.blend = blend;
    // The values are copied, so the caller may change or free its set before the pass executes.
    // The key is only compared, never dereferenced. A null or empty set leaves it null, which lets
    // such quads batch with other plain ones.
    if (uniforms && !uniforms->empty()) {
        command.uniformsKey = uniforms;
        command.uniforms = std::make_shared<UniformValues>(*uniforms);
    }
    pass.commands.push_back(std::move(command));
}

void Renderer::addWorldQuads(float globalZ, Texture2D* texture, GLProgram* program, BlendFunc blend,
                             const Quad* quads, size_t count, const UniformValues* uniforms) {
    addQuads(globalZ, texture, program, blend, quads, count, Mat4::identity(), uniforms);
}

// The callback runs when the pass executes, not now, so whatever it captures must live until then.
void Renderer::addCustom(float globalZ, std::function<void()> callback) {
    Command command;
    command.kind = Command::Kind::Custom;
    command.z = globalZ;
    command.callback = std::move(callback);
    submissionPass().commands.push_back(std::move(command));
}

// ---- frames and passes ----

void Renderer::beginFrame(GLuint framebuffer, const Mat4& projection, const Rect& viewportPx) {
    // Only records where the screen pass will draw; the binding happens in executePass(). Commands
    // already queued stay queued and will use these settings.
    Pass& screen = *passes_.front();
    screen.ownsFramebuffer = true;
    screen.framebuffer = framebuffer;
    screen.projection = projection;
    screen.viewport = viewportPx;
    resetCounters();
}

void Renderer::clear(float r, float g, float b, float a) {
    // glClear obeys the scissor box and the write masks. The scissor is lifted for the call and
    // put back, while depth and stencil writes are switched on and stay on.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void Renderer::render() {
    // A nested call would start over on the command list that the outer executePass() is still
    // walking.
    if (executingDepth_ > 0) {
        logWarn(kTag, "render() from inside a render command is ignored");
        return;
    }
    Pass& screen = *passes_.front();
    if (screen.commands.empty()) return;
    // Other code may have used GL since the last flush, so nothing cached is relied on.
    invalidateState();
    executePass(screen);
    // Emptied together, as a leftover command would index quads that are gone. This comes after
    // the run, so commands added by callbacks meanwhile are covered too.
    screen.commands.clear();
    screen.quads.clear();
}

void Renderer::pushPass(RenderTarget* target, const Mat4& projection, const Rect& viewportPx) {
    auto pass = std::make_unique<Pass>();
    // The reference keeps the target alive until the pass has run, which can be long after
    // popPass(). The framebuffer name, however, is read now; a null target selects framebuffer 0.
    pass->target = target;
    pass->ownsFramebuffer = true;
    pass->framebuffer = target ? target->getFramebuffer() : 0;
    pass->projection = projection;
    pass->viewport = viewportPx;
    passes_.push_back(std::move(pass));
}

void Renderer::popPass(bool immediate, float globalZ) {
    if (passes_.size() <= 1) {
        logWarn(kTag, "end() of a render target without begin()");
        return;
    }
    // Taken off the stack first, so that submissionPass() below finds the enclosing pass and not
    // the one being closed.
    std::unique_ptr<Pass> pass = std::move(passes_.back());
    passes_.pop_back();
    // An immediate pass runs and is freed here. From inside a render command it falls through to
    // the queueing below instead.
    if (immediate) {
        if (executingDepth_ > 0) {
            logWarn(kTag, "immediate render target drawn from inside a render command is queued instead");
        } else {
            invalidateState();
            executePass(*pass);
            return;
        }
    }
    Command command;
    command.kind = Command::Kind::Pass;
    command.z = globalZ;
    command.pass = std::move(pass);
    submissionPass().commands.push_back(std::move(command));
}

// Example: the screen pass starts executing with one open pass. A callback that calls pushPass()
// raises the count to 2, so its quads go to the new pass; after popPass() the count is 1 again and
// the closed pass is appended to the executing screen pass, where the same loop reaches it later.
Renderer::Pass& Renderer::submissionPass() {
    // While a pass runs, what its commands submit joins it (and runs after them),
    // unless they opened a pass of their own since.
    if (!executing_.empty() && passes_.size() == executing_.back().openPasses) return *executing_.back().pass;
    return *passes_.back();
}

// Callbacks read framebuffer_, projection_ and viewport_ through the getters, so these are set
// before the first command and restored from locals at the end. The locals act as a stack when
// nested passes recurse.
void Renderer::executePass(Pass& pass) {
    // Save what is bound now: a nested pass (or an immediate one) puts it back.
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    const GLuint savedFramebuffer = framebuffer_;
    const Mat4 savedProjection = projection_;
    const Rect savedViewport = viewport_;

    if (pass.ownsFramebuffer) {
        framebuffer_ = pass.framebuffer;
        projection_ = pass.projection;
        viewport_ = pass.viewport;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        applyViewport();
    } else {
        framebuffer_ = GLuint(previousFramebuffer);
        projection_ = pass.projection;
        viewport_ = Rect(float(previousViewport[0]), float(previousViewport[1]), float(previousViewport[2]),
                         float(previousViewport[3]));
    }

    // The depth makes render() and immediate passes hold back while a pass runs; the entry lets
    // submissionPass() tell whether a callback has opened a pass since.
    ++executingDepth_;
    executing_.push_back({&pass, passes_.size()});
    std::vector<Command>& commands = pass.commands;
    // Checked first because a list that is already in order, such as one with every z equal, needs
    // no sorting work.
    const bool sorted = std::is_sorted(commands.begin(), commands.end(),
                                       [](const Command& x, const Command& y) { return x.z < y.z; });
    if (!sorted)
        std::stable_sort(commands.begin(), commands.end(),
                         [](const Command& x, const Command& y) { return x.z < y.z; });
    // The size is read anew on each turn, so commands appended by callbacks run as well. They miss
    // the sort above and therefore run in submission order, whatever their z.
    for (size_t i = 0; i < commands.size();) {
        Command& command = commands[i];
        if (command.kind == Command::Kind::Quads) {
            size_t end = i + 1;
            while (end < commands.size() && commands[end].kind == Command::Kind::Quads) ++end;
            // A run ends at the first callback or nested pass, so that everything queued before it
            // is drawn first. Quads, quads, custom, quads gives the runs [0, 2) and [3, 4).
            drawQuadRun(pass, i, end);
            i = end;
            continue;
        }
        // A callback may submit more commands to this very pass, which can move
        // the vector: take what runs out of it first and never touch `command` after.
        if (command.kind == Command::Kind::Custom) {
            std::function<void()> callback = std::move(command.callback);
            // With a buffer bound, GL reads vertex and index pointers as buffer offsets; unbinding
            // lets a callback draw from plain memory.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            if (callback) callback();
            invalidateState();
        } else if (command.pass) {
            // Held by a local, so the nested pass with its quads and references is freed as soon
            // as it has run.
            std::unique_ptr<Pass> nested = std::move(command.pass);
            executePass(*nested);
            invalidateState();
        }
        ++i;
    }
    executing_.pop_back();
    --executingDepth_;

    framebuffer_ = savedFramebuffer;
    projection_ = savedProjection;
    viewport_ = savedViewport;
    if (pass.ownsFramebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
        glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    }
}

// Draws commands [first, last), which must all be Quads, in chunks that fit the index buffer:
// gather, upload, then draw in batches. A command may straddle chunks: of two commands with 10000
// quads each, the first chunk takes 10000 + 6384 and the second the remaining 3616.
void Renderer::drawQuadRun(Pass& pass, size_t first, size_t last) {
    std::vector<Command>& commands = pass.commands;
    // Covers the buffer bindings and the enabled attributes, which then hold across chunks and
    // runs until invalidateState().
    if (!stateValid_) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glEnableVertexAttribArray(GLProgram::kPosition);
        glEnableVertexAttribArray(GLProgram::kColor);
        glEnableVertexAttribArray(GLProgram::kTexCoord);
        stateValid_ = true;
    }
    size_t index = first;
    size_t offsetInCommand = 0;  // quads of commands[index] already drawn
    while (index < last) {
        // One chunk of at most kMaxQuadsPerDraw quads, remembering where commands start.
        // Quads submitted in the order they draw are uploaded straight from the pass.
        staging_.clear();
        std::vector<BatchRange>& batches = batches_;
        batches.clear();
        const size_t chunkFirstQuad = commands[index].firstQuad + offsetInCommand;
        bool contiguous = true;
        size_t chunkQuads = 0;
        while (index < last && chunkQuads < kMaxQuadsPerDraw) {
            const Command& command = commands[index];
            const size_t take = std::min(kMaxQuadsPerDraw - chunkQuads, command.quadCount - offsetInCommand);
            const size_t from = command.firstQuad + offsetInCommand;
            // Example: one command owns quads 0 to 9, the next 10 to 19, and z puts the second
            // first. The chunk begins at quad 10, then meets quad 0 where 20 was expected, so the
            // ten quads gathered so far are copied to staging and the rest appended.
            if (contiguous && from != chunkFirstQuad + chunkQuads) {
                contiguous = false;
                // Copy what was contiguous so far, then carry on copying.
                const QuadVertex* head = &pass.quads[chunkFirstQuad].bl;
                staging_.assign(head, head + chunkQuads * 4);
            }
            if (!contiguous) {
                const QuadVertex* src = &pass.quads[from].bl;
                staging_.insert(staging_.end(), src, src + take * 4);
            }
            // The start counts from the beginning of the chunk, because the index buffer addresses
            // vertices of what is uploaded, not of the whole pass.
            batches.push_back({index, chunkQuads, take});
            chunkQuads += take;
            offsetInCommand += take;
            if (offsetInCommand == command.quadCount) {
                ++index;
                offsetInCommand = 0;
            }
        }
        const QuadVertex* upload = contiguous ? &pass.quads[chunkFirstQuad].bl : staging_.data();
        const GLsizeiptr bytes = GLsizeiptr(chunkQuads * 4 * sizeof(QuadVertex));
        // Allocating with null first lets the driver provide fresh storage, so the upload need not
        // wait for draws still reading the old contents.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, upload);
        const GLsizei stride = sizeof(QuadVertex);
        glVertexAttribPointer(GLProgram::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(QuadVertex, x)));
        // Normalised, so a colour byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(GLProgram::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(QuadVertex, color)));
        glVertexAttribPointer(GLProgram::kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(QuadVertex, u)));

        // Merge neighbours that draw the same way into one call.
        for (size_t b = 0; b < batches.size();) {
            const Command& head = commands[batches[b].command];
            size_t count = batches[b].count;
            size_t next = b + 1;
            // Only neighbours merge, which preserves drawing order: textures A, A, B, A make three
            // calls, not two.
            while (next < batches.size()) {
                const Command& other = commands[batches[next].command];
                if (other.texture != head.texture || other.program != head.program || other.blend != head.blend ||
                    other.uniformsKey != head.uniformsKey)
                    break;
                count += batches[next].count;
                ++next;
            }
            GLProgram* program = head.program.get();
            // Without a linked program the batch is skipped and not counted.
            if (program && program->isLinked()) {
                if (boundProgram_ != program) {
                    program->use();
                    boundProgram_ = program;
                }
                // Set for each batch, since the projection changes between passes. The other
                // matrix is the identity because addQuads() has already transformed the vertices.
                program->setBuiltinUniforms(projection_, Mat4::identity());
                if (head.uniforms) head.uniforms->apply(*program);
                const GLuint textureName = head.texture ? head.texture->getName() : 0;
                // After uniforms were applied, unit 0 is selected and bound again even if the
                // cached name matches, so the draw does not depend on what apply() left active.
                if (textureName != boundTexture_ || head.uniforms) {
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, textureName);
                    boundTexture_ = textureName;
                }
                applyBlend(head.blend);
                // Six two-byte indices per quad: a batch starting at quad 10 reads from byte
                // offset 120.
                glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT,
                               reinterpret_cast<void*>(batches[b].start * 6 * sizeof(GLushort)));
                ++drawCalls_;
                quadsDrawn_ += int(count);
            }
            b = next;
        }
    }
}

void Renderer::applyBlend(BlendFunc blend) {
    const bool enable = !(blend == BlendFunc::Disable);
    if (enable != blendEnabled_) {
        if (enable)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        blendEnabled_ = enable;
    }
    // GL keeps its factors while blending is off, so blend_ remains right across a Disable. For
    // the separate case: a source alpha of 0.5 over a cleared target stores 0.5, where the plain
    // function would multiply it by itself and store 0.25.
    if (enable && blend != blend_) {
        // Straight-alpha colour still writes coverage as premultiplied alpha, so
        // what lands in a render target composites right when drawn again.
        if (blend.src == GL_SRC_ALPHA)
            glBlendFuncSeparate(blend.src, blend.dst, GL_ONE, blend.dst);
        else
            glBlendFunc(blend.src, blend.dst);
        blend_ = blend;
    }
}

void Renderer::invalidateState() {
    stateValid_ = false;
    boundProgram_ = nullptr;
    // Zero would not do as the "unknown" mark, since it is the name bound for untextured quads.
    boundTexture_ = GLuint(-1);
    blend_ = BlendFunc{0, 0};
    // Read back from GL, because applyBlend() acts only on a difference from this flag.
    blendEnabled_ = glIsEnabled(GL_BLEND) == GL_TRUE;
    GLProgram::invalidateCurrent();
}

// ---- state helpers for custom commands ----

void Renderer::applyViewport() {
    // Rounded, not truncated, so a width of 719.9999 still gives 720 pixels.
    glViewport(GLint(std::lround(viewport_.origin.x)), GLint(std::lround(viewport_.origin.y)),
               GLsizei(std::lround(viewport_.size.width)), GLsizei(std::lround(viewport_.size.height)));
}

bool Renderer::isScissorEnabled() const { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

Rect Renderer::getScissorRect() const {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return Rect(float(box[0]), float(box[1]), float(box[2]), float(box[3]));
}

void Renderer::setScissorRect(float x, float y, float width, float height) {
    // Grows the box outward to whole pixels, with a small tolerance for float noise. x = 10.0004
    // and width = 20 give 10 to 30; without the tolerance the right edge would become 31. x = 10.4
    // gives 10 to 31.
    const float x0 = std::floor(x + 0.001f), y0 = std::floor(y + 0.001f);
    const float x1 = std::ceil(x + width - 0.001f), y1 = std::ceil(y + height - 0.001f);
    // A clipping area from a layout file may be any float: keep it in GL's range.
    constexpr int kLimit = 1 << 24;
    const int left = clampToInt(x0, -kLimit, kLimit), bottom = clampToInt(y0, -kLimit, kLimit);
    const int right = clampToInt(x1, -kLimit, kLimit), top = clampToInt(y1, -kLimit, kLimit);
    // glScissor rejects negative sizes, so an inverted area becomes an empty box. The limits also
    // keep the subtraction within int.
    glScissor(left, bottom, std::max(0, right - left), std::max(0, top - bottom));
}

void Renderer::setScissorEnabled(bool enabled) {
    if (enabled)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

void Renderer::setBlendEquation(BlendEquation equation) { glBlendEquation(toGL(equation)); }

}  // namespace eng
