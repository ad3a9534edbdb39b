// Frame time of many sprites, our renderer against SDL2's batched GLES2 renderer,
// both headless on the same GL in the same run.
//
//   SDL_VIDEODRIVER=offscreen EGL_PLATFORM=surfaceless bench_render_sprites
//
// Sprites are 32x32, moved every frame; "sheet" draws sub-rects of one
// texture, "8tex" uses eight textures in eight runs of equal length. Each
// frame ends with a one-pixel read so both sides finish their drawing.
// SDL does not report its draw calls; its batching merges copies of one
// texture in a row, so it would need as many as we do.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace {

// Draws identical sprite scenes with the engine's renderer and with SDL2 and compares their median
// frame times. Engine and Sdl are set up once each, with their own GL context and copies of the
// same generated textures, and the benchmarks switch contexts between the two timed halves of an
// iteration. Sprite positions come from the same index arithmetic on both sides, with the y axis
// flipped for SDL. One benchmark draws cells from sheets, the other turned sprites of a single
// texture. Both leave their medians in g_results, which main prints as a table at the end.
constexpr int kWidth = 1363, kHeight = 768, kSheet = 256, kCell = 32;

struct Timing {
    double oursMs = 0;
    double sdlMs = 0;
    double drawCalls = 0;
};
// The library may call a benchmark several times while it settles on an iteration count; storing
// by key lets the last call replace earlier ones. Keys sort as text, so 10000 is listed before
// 2000.
std::map<std::string, Timing> g_results;

// A sheet of 8x8 cells in distinct colours; `tint` varies the 8 separate textures.
std::vector<uint8_t> sheetPixels(int tint) {
    std::vector<uint8_t> pixels(size_t(kSheet) * kSheet * 4);
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSheet + x) * 4];
            // Numbers the cells row by row from 0 to 63: x = 40, y = 70 lies in row 2, column 1,
            // which is cell 17. The 8 is kSheet / kCell.
            const int cell = (y / kCell) * 8 + x / kCell;
            // The cast wraps at 256: cell 63 with tint 7 gives 252 + 140 = 392, stored as 136. The
            // two other colour formulas stay in range.
            p[0] = uint8_t(cell * 4 + tint * 20);
            p[1] = uint8_t(255 - cell * 3);
            p[2] = uint8_t(tint * 30);
            // Two pixels along one horizontal and one vertical edge of each cell are half
            // transparent, so both renderers have real blending to do.
            p[3] = ((x % kCell) < 2 || (y % kCell) < 2) ? 128 : 255;
        }
    return pixels;
}

// Gives a shift of 0 to 10 pixels that changes with the frame, the same for both sides: i = 3,
// frame = 2 gives 27 % 11 = 5.
float jitter(int i, int frame) { return float((i * 7 + frame * 3) % 11); }

// ---------------------------------------------------------------- ours

struct Engine {
    std::unique_ptr<eng::HeadlessContext> context;
    std::vector<eng::RefPtr<eng::Texture2D>> textures;  // [0..7]
    static Engine& get() {
        static Engine engine;
        return engine;
    }
    Engine() {
        eng::ContextAttributes attributes;
        attributes.width = kWidth;
        attributes.height = kHeight;
        context = eng::HeadlessContext::create(attributes);
        // Leaves the texture list empty; the benchmarks look at context before they use it.
        if (!context) return;
        for (int t = 0; t < 8; ++t) {
            std::vector<uint8_t> pixels = sheetPixels(t);
            eng::Image* image = eng::Image::create();
            image->initWithRawData(pixels.data(), kSheet, kSheet, true);
            textures.emplace_back(eng::Texture2D::createWithImage(image));
        }
        // The RefPtrs hold the textures by now, so draining lets go of the temporary images
        // without losing them.
        eng::AutoreleasePool::current().drain();
    }
};

// One frame of ours: move, visit, render, read one pixel.
struct EngineScene {
    eng::RefPtr<eng::Node> root;
    std::vector<eng::Sprite*> sprites;
    int count = 0;

    EngineScene(Engine& engine, int n, bool eight) : root(eng::Node::create()), count(n) {
        for (int i = 0; i < n; ++i) {
            // Splits the sprites into eight consecutive runs: with n = 2000, indices 0 to 249 take
            // texture 0 and 250 starts texture 1. sdlFrame repeats this rule and the cell choice
            // below, so they must be changed together.
            const int texture = eight ? i * 8 / n : 0;
            const int cell = i % 64;
            eng::Sprite* sprite = eng::Sprite::createWithTexture(
                engine.textures[size_t(texture)].get(),
                eng::Rect(float(cell % 8 * kCell), float(cell / 8 * kCell), kCell, kCell));
            root->addChild(sprite);
            sprites.push_back(sprite);
        }
        // The sprites are children of root and root is held by a RefPtr, so both outlast the
        // drain; the plain pointers in the vector depend on that.
        eng::AutoreleasePool::current().drain();
    }

    // Positions are sprite centres, hence the 16. For i = 100 the base is 3700 % 1331 + 16 = 1054
    // across and 5300 % 736 + 16 = 164 up; jitter moves x alone.
    int frame(Engine& engine, int frameIndex) {
        for (int i = 0; i < count; ++i)
            sprites[size_t(i)]->setPosition(float(i * 37 % (kWidth - 32)) + jitter(i, frameIndex) + 16,
                                            float(i * 53 % (kHeight - 32)) + 16);
        return drawFrame(engine, root.get());
    }

    // Visits and renders a tree on the whole surface, then reads one pixel.
    static int drawFrame(Engine& engine, eng::Node* root) {
        eng::Renderer& renderer = *eng::Renderer::getInstance();
        static const eng::Mat4 projection = eng::Mat4::orthographic(0, kWidth, 0, kHeight, -1024, 1024);
        renderer.beginFrame(engine.context->getScreenFramebuffer(), projection, eng::Rect(0, 0, kWidth, kHeight));
        // Binding to GL_FRAMEBUFFER sets the target for reading as well as drawing, so the read at
        // the end takes its pixel from the surface just drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, engine.context->getScreenFramebuffer());
        glViewport(0, 0, kWidth, kHeight);
        renderer.clear(0, 0, 0, 1);
        root->visit(renderer, eng::Mat4::identity(), 0);
        renderer.render();
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // Read after render(), so it is the count for this frame.
        return renderer.getDrawCalls();
    }
};

// ---------------------------------------------------------------- SDL2

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<SDL_Texture*> textures;
    std::string error;
    static Sdl& get() {
        static Sdl sdl;
        return sdl;
    }
    Sdl() {
        // The hints have to be set before the renderer is created, as SDL looks at them then. With
        // vsync off, the display's refresh does not limit the frame time.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // ours filter linearly too
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            // Failures are kept as text rather than reported here; a null renderer tells the
            // benchmarks to skip, with this as the message.
            error = std::string("SDL video: ") + SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) {
            error = std::string("SDL renderer: ") + SDL_GetError();
            return;
        }
        // Creating the renderer leaves its GL context current; it is noted here so that
        // makeCurrent() can bring it back later.
        context = SDL_GL_GetCurrentContext();
        for (int t = 0; t < 8; ++t) {
            std::vector<uint8_t> pixels = sheetPixels(t);
            // On a little-endian machine ABGR8888 lies in memory as R, G, B, A, the order in which
            // sheetPixels writes. The pitch passed below is in bytes: 256 * 4 = 1024 per row.
            SDL_Texture* texture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSheet, kSheet);
            SDL_UpdateTexture(texture, nullptr, pixels.data(), kSheet * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            textures.push_back(texture);
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        // The driver hint is a preference, so the renderer actually obtained is printed, to show
        // what the figures were measured against.
        std::fprintf(stderr, "SDL renderer: %s on video driver %s\n", info.name, SDL_GetCurrentVideoDriver());
    }
    // SDL skips a make-current it thinks is already in place, and it cannot see
    // ours: unbind first so its context really comes back.
    void makeCurrent() {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_MakeCurrent(window, context);
    }
};

void sdlFrame(Sdl& sdl, int count, bool eight, int frameIndex) {
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    for (int i = 0; i < count; ++i) {
        const int texture = eight ? i * 8 / count : 0;
        const int cell = i % 64;
        const SDL_Rect src{cell % 8 * kCell, cell / 8 * kCell, kCell, kCell};
        // The same place as ours: our y is up from the bottom, SDL's down from the top.
        const float cx = float(i * 37 % (kWidth - 32)) + jitter(i, frameIndex) + 16;
        const float cy = float(i * 53 % (kHeight - 32)) + 16;
        // Turns a centre measured from the bottom into a top-left corner measured from the top: cy
        // = 164 gives 768 - 164 - 16 = 588.
        const SDL_FRect dst{cx - 16, float(kHeight) - cy - 16, kCell, kCell};
        SDL_RenderCopyF(sdl.renderer, sdl.textures[size_t(texture)], &src, &dst);
    }
    uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    // With batching on, the copies above are merely queued. The frame is not presented, so it is
    // this read that makes SDL submit them and wait for the result.
    SDL_RenderReadPixels(sdl.renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
}

// Both pictures must hold sprites, or the timings compare drawing with nothing.
void checkBothDrew(Engine& engine, Sdl& sdl, int count) {
    // Counts pixels with any colour at all. Alpha is left out, because both sides clear to opaque
    // black.
    auto busy = [](const uint8_t* rgba, size_t pixels) {
        size_t lit = 0;
        for (size_t i = 0; i < pixels; ++i) lit += (rgba[i * 4] | rgba[i * 4 + 1] | rgba[i * 4 + 2]) != 0;
        return lit;
    };
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    // Expects SDL's context to be current on entry, reads its picture first, then switches to the
    // engine's, and switches back before returning. Both reads yield four bytes per pixel in the
    // same order, so one buffer and one counter serve both.
    SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), kWidth * 4);
    const size_t sdlLit = busy(pixels.data(), size_t(kWidth) * kHeight);
    engine.context->makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, engine.context->getScreenFramebuffer());
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const size_t oursLit = busy(pixels.data(), size_t(kWidth) * kHeight);
    sdl.makeCurrent();
    // The counts are printed for a person to compare; the run goes on whatever they are.
    std::fprintf(stderr, "%d sprites: lit pixels ours %zu, SDL %zu\n", count, oursLit, sdlLit);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // An even count gives the upper of the two middle samples, and an empty list gives 0 instead
    // of reading past the end.
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Ours and SDL's frames alternate, so both see the same machine load (the
// machine is shared); the medians of each side's frame times are compared.
void BM_OursVsSDL(benchmark::State& state) {
    Engine& engine = Engine::get();
    Sdl& sdl = Sdl::get();
    if (!engine.context) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    if (!sdl.renderer) {
        state.SkipWithError(sdl.error.c_str());
        return;
    }
    const int count = int(state.range(0));
    const bool eight = state.range(1) == 8;
    // Setting up SDL leaves its context current, so the engine's must come back before the scene
    // is built.
    engine.context->makeCurrent();
    EngineScene scene(engine, count, eight);
    std::vector<double> ours, theirs;
    int frameIndex = 0, drawCalls = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Switching contexts happens before t0 and again between t1 and t2, so neither side is
        // charged for it.
        engine.context->makeCurrent();
        auto t0 = clock::now();
        drawCalls = scene.frame(engine, frameIndex);
        auto t1 = clock::now();

        sdl.makeCurrent();
        auto t2 = clock::now();
        sdlFrame(sdl, count, eight, frameIndex);
        auto t3 = clock::now();
        // Done once, on the second frame and after t3, so the two full-surface reads stay out of
        // both samples. A call with a single iteration does not reach it.
        if (frameIndex == 1) checkBothDrew(engine, sdl, count);
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        ++frameIndex;
    }
    const double o = median(ours), t = median(theirs);
    state.counters["ours_ms"] = o;
    state.counters["sdl_ms"] = t;
    // Below 1 means the engine's median frame is the shorter one; 0 stands for no usable SDL time.
    state.counters["ratio"] = t > 0 ? o / t : 0;
    state.counters["draw_calls"] = drawCalls;
    g_results[std::to_string(count) + (eight ? "/8tex" : "/sheet")] = {o, t, double(drawCalls)};
}

BENCHMARK(BM_OursVsSDL)
    ->ArgNames({"sprites", "textures"})
    ->Args({2000, 1})
    ->Args({10000, 1})
    ->Args({2000, 8})
    ->Args({10000, 8})
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the peer's workload

// 64 px sprites of one texture, each turned by its index, nearest filtering,
// on the full 1363x768 surface; each frame ends with a one-pixel read.
constexpr int kPeerSize = 64;

std::vector<uint8_t> peerPixels() {
    std::vector<uint8_t> pixels(size_t(kPeerSize) * kPeerSize * 4);
    for (int y = 0; y < kPeerSize; ++y)
        for (int x = 0; x < kPeerSize; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kPeerSize + x) * 4];
            // Runs from 0 to 252 across 64 columns, so nothing wraps. Alpha is 255 throughout,
            // unlike the sheets.
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = 160;
            p[3] = 255;
        }
    return pixels;
}

void BM_OursVsSDLRotated(benchmark::State& state) {
    Engine& engine = Engine::get();
    Sdl& sdl = Sdl::get();
    if (!engine.context) return state.SkipWithError("no headless EGL context");
    if (!sdl.renderer) return state.SkipWithError(sdl.error.c_str());
    const int count = int(state.range(0));
    const std::vector<uint8_t> pixels = peerPixels();

    engine.context->makeCurrent();
    eng::AutoreleasePool::Scope pool;
    eng::Image* image = eng::Image::create();
    image->initWithRawData(pixels.data(), kPeerSize, kPeerSize, true);
    eng::RefPtr<eng::Texture2D> texture(eng::Texture2D::createWithImage(image));
    // Nearest filtering here is matched by SDL_ScaleModeNearest on the other texture, which needs
    // it set explicitly because the hint given in Sdl asks for linear.
    texture->setAliasTexParameters();
    eng::RefPtr<eng::Node> root(eng::Node::create());
    std::vector<eng::Sprite*> sprites;
    for (int i = 0; i < count; ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(texture.get());
        // The angle is fixed per sprite and repeats after 360; the frames change positions alone.
        sprite->setRotation(float(i % 360));
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    // The texture and root are held by RefPtrs and the sprites by root, so the drain frees the
    // temporaries and keeps what the loop uses.
    pool.pool().drain();

    sdl.makeCurrent();
    SDL_Texture* sdlTexture =
        SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kPeerSize, kPeerSize);
    SDL_UpdateTexture(sdlTexture, nullptr, pixels.data(), kPeerSize * 4);
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeNearest);

    // Used by both timed halves, so they do the same arithmetic for each sprite. For i = 100 at
    // frame 0: x = 3700 % 1299 + 7 + 32 = 1141 and y = 5300 % 704 + 32 = 404, which on SDL's side
    // becomes a top edge of 768 - 404 - 32 = 332.
    auto place = [](int i, int frameIndex, float* x, float* y) {
        *x = float(i * 37 % (kWidth - kPeerSize)) + jitter(i, frameIndex) + kPeerSize / 2;
        *y = float(i * 53 % (kHeight - kPeerSize)) + kPeerSize / 2;
    };
    std::vector<double> ours, theirs;
    int frameIndex = 0, drawCalls = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        engine.context->makeCurrent();
        auto t0 = clock::now();
        for (int i = 0; i < count; ++i) {
            float x, y;
            place(i, frameIndex, &x, &y);
            sprites[size_t(i)]->setPosition(x, y);
        }
        drawCalls = EngineScene::drawFrame(engine, root.get());
        auto t1 = clock::now();

        sdl.makeCurrent();
        auto t2 = clock::now();
        SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(sdl.renderer);
        for (int i = 0; i < count; ++i) {
            float x, y;
            place(i, frameIndex, &x, &y);
            // Ours turns clockwise with y up; SDL's angle is clockwise with y down.
            const SDL_FRect dst{x - kPeerSize / 2, float(kHeight) - y - kPeerSize / 2, kPeerSize, kPeerSize};
            // The null source takes the whole texture, and the null centre turns the sprite about
            // the middle of dst, which keeps that middle at the computed position.
            SDL_RenderCopyExF(sdl.renderer, sdlTexture, nullptr, &dst, double(i % 360), nullptr, SDL_FLIP_NONE);
        }
        uint32_t sdlPixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl.renderer, &one, SDL_PIXELFORMAT_ABGR8888, &sdlPixel, 4);
        auto t3 = clock::now();
        if (frameIndex == 1) checkBothDrew(engine, sdl, count);
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        ++frameIndex;
    }
    // Made anew on each call, unlike the shared sheets, so it is destroyed here or repeated calls
    // would add up textures.
    SDL_DestroyTexture(sdlTexture);
    const double o = median(ours), t = median(theirs);
    state.counters["ours_ms"] = o;
    state.counters["sdl_ms"] = t;
    state.counters["ratio"] = t > 0 ? o / t : 0;
    state.counters["draw_calls"] = drawCalls;
    g_results[std::to_string(count) + "/rotated64"] = {o, t, double(drawCalls)};
}
BENCHMARK(BM_OursVsSDLRotated)->ArgName("sprites")->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen EGL for SDL unless the caller chose a driver (x11 under Xvfb works too).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The final 0 keeps a value the caller has already set. This must precede the benchmarks,
    // because Engine and Sdl are created on first use inside them.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nmedian frame time, ours / SDL2 (goal <= 1.0)\n");
    // A benchmark that was skipped or filtered out stored nothing and has no row in the table.
    for (const auto& [key, r] : g_results)
        std::printf("  %-12s ours %7.3f ms  sdl %7.3f ms  ratio %.2f  our draw calls %.0f\n", key.c_str(), r.oursMs,
                    r.sdlMs, r.sdlMs > 0 ? r.oursMs / r.sdlMs : 0.0, r.drawCalls);
    return 0;
}
