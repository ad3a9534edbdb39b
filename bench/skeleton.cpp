// Skeleton runtime costs against their plain counterparts:
//   BM_SkeletonFrame / BM_StaticSpriteFrame: one frame (update, command
//     generation, GL flush on a headless context) of 50 animated skeletons of
//     30 bones and 30 pictures each, against the same 1500 pictures as static
//     sprites (BM_StaticSpriteFrame/50: just 50 sprites).
//   BM_ReadRigJson / BM_RapidJsonParse: reading a generated ~1 MB skeleton
//     JSON into skeleton data, against RapidJSON's bare parse of that text.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/nodes/SkeletonNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/RigReader.h"
#include "RatioReport.h"

namespace {

// The product kSkeletons * kBones, 50 * 30 = 1500, is the first argument of BM_StaticSpriteFrame,
// and main spells that number out in a benchmark name, so changing either constant means changing
// the string there too.
constexpr int kSkeletons = 50;
constexpr int kBones = 30;

// Builds the atlas text by hand: four 32x32 regions, r0 to r3, that tile the 64x64 page. For i = 3
// the position is (3 % 2) * 32, (3 / 2) * 32, which is 32, 32. makeJson refers to these regions by
// name, so the naming and the count of four must agree in both functions.
std::string makeAtlas() {
    std::string text = "\nbench.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (int i = 0; i < 4; ++i) {
        char region[160];
        std::snprintf(region, sizeof(region), "r%d\n  rotate: false\n  xy: %d, %d\n  size: 32, 32\n  orig: 32, 32\n"
                      "  offset: 0, 0\n  index: -1\n", i, (i % 2) * 32, (i / 2) * 32);
        text += region;
    }
    return text;
}

// A tree of `bones` bones with one picture each and `animations` waving
// animations of `keys` keys per bone property.
std::string makeJson(int bones, int animations, int keys) {
    std::string json = "{\"skeleton\":{\"hash\":\"bench\",\"spine\":\"3.6.53\"},\"bones\":[{\"name\":\"b0\"}";
    char buf[256];
    for (int i = 1; i < bones; ++i) {
        // The parent index (i - 1) / 2 lays the bones out as a binary tree: b29 hangs from b14,
        // then b6, b2 and b0. A parent's index is always lower than its child's, so each parent is
        // written before the bones that name it.
        std::snprintf(buf, sizeof(buf), ",{\"name\":\"b%d\",\"parent\":\"b%d\",\"x\":%d,\"y\":3,\"rotation\":%d,\"length\":20}",
                      i, (i - 1) / 2, 10 + i % 7, (i * 37) % 360);
        json += buf;
    }
    json += "],\"slots\":[";
    for (int i = 0; i < bones; ++i) {
        std::snprintf(buf, sizeof(buf), "%s{\"name\":\"s%d\",\"bone\":\"b%d\",\"attachment\":\"a%d\"}", i ? "," : "", i, i,
                      i);
        json += buf;
    }
    json += "],\"skins\":{\"default\":{";
    for (int i = 0; i < bones; ++i) {
        // Slot, attachment and region are tied together by name alone. Slot s7 asks for attachment
        // a7, and the default skin maps a7 to region r3, since 7 % 4 = 3. Renaming one of them
        // here breaks the chain to the slots above or to makeAtlas.
        std::snprintf(buf, sizeof(buf), "%s\"s%d\":{\"a%d\":{\"path\":\"r%d\",\"width\":32,\"height\":32,\"rotation\":%d}}",
                      i ? "," : "", i, i, i % 4, i * 11 % 360);
        json += buf;
    }
    json += "}},\"animations\":{";
    for (int a = 0; a < animations; ++a) {
        std::snprintf(buf, sizeof(buf), "%s\"wave%d\":{\"bones\":{", a ? "," : "", a);
        json += buf;
        for (int i = 0; i < bones; ++i) {
            std::snprintf(buf, sizeof(buf), "%s\"b%d\":{\"rotate\":[", i ? "," : "", i);
            json += buf;
            for (int k = 0; k < keys; ++k) {
                // Key times run from 0 to 1 whatever the key count: five keys fall at 0.000,
                // 0.250, 0.500, 0.750 and 1.000. Because the divisor is keys - 1, the function
                // needs at least two keys. The angle alternates between -20 and 20, so
                // neighbouring keys always differ and the bone keeps turning.
                std::snprintf(buf, sizeof(buf), "%s{\"time\":%.3f,\"angle\":%d,\"curve\":[0.25,0,0.75,1]}", k ? "," : "",
                              k / float(keys - 1), (k % 2) ? 20 : -20);
                json += buf;
            }
            json += "],\"translate\":[";
            for (int k = 0; k < keys; ++k) {
                // The remainders keep the offsets small and changing from key to key. For five
                // keys, x is 0, 1, 2, 0, 1 and y is 0, 2, 4, 1, 3.
                std::snprintf(buf, sizeof(buf), "%s{\"time\":%.3f,\"x\":%d,\"y\":%d}", k ? "," : "", k / float(keys - 1),
                              k % 3, (k * 7) % 5);
                json += buf;
            }
            json += "]}";
        }
        json += "}}";
    }
    json += "}}";
    return json;
}

// One headless context and a 64x64 texture shared by every benchmark that draws.
struct DrawWorld {
    std::unique_ptr<eng::HeadlessContext> context;
    eng::RefPtr<eng::Texture2D> texture;
    eng::RefPtr<eng::skel::RigAsset> asset;

    static DrawWorld* get() {
        // The static local runs the lambda on the first call only, so atlas parsing and texture
        // setup happen once, ahead of the timed loops. The object is never deleted, so the
        // context, texture and asset stay available to whichever benchmark runs next.
        static DrawWorld* world = [] {
            eng::setLogLevel(eng::LogLevel::Warn);
            auto* w = new DrawWorld();
            eng::ContextAttributes attributes;
            attributes.width = 1024;
            attributes.height = 768;
            w->context = eng::HeadlessContext::create(attributes);
            // On failure the half-filled world is returned rather than null, so callers can
            // dereference the pointer but must ask ready() before they use the context, texture or
            // asset.
            if (!w->context || !w->context->makeCurrent()) return w;
            std::vector<unsigned char> pixels(64 * 64 * 4, 200);
            w->texture = eng::Texture2D::create();
            w->texture->initWithData(pixels.data(), 64, 64, true);
            eng::Texture2D* texture = w->texture.get();
            // The atlas text names bench.png, but no such file is written. This hook ignores the
            // page's name and attaches the in-memory texture instead. The lambda captures a raw
            // pointer, which stays valid because the world keeps its own reference to the texture.
            eng::skel::AtlasTextureHook hook{[texture](eng::skel::AtlasPage* page) {
                                                 eng::SkeletonNode::attachPageTexture(page, texture);
                                                 return true;
                                             },
                                             &eng::SkeletonNode::releasePageTexture};
            std::string error;
            auto atlas = eng::skel::ImageAtlas::parse(makeAtlas(), "", &error, &hook);
            // The atlas has to be parsed first, because the reader is handed it, and it can only
            // be moved into the asset afterwards. One animation is generated, so its name is
            // wave0, the one BM_SkeletonFrame plays.
            auto data = eng::skel::readRigJson(makeJson(kBones, 1, 5), atlas.get(), 1.0f, &error);
            w->asset = eng::skel::RigAsset::adopt(std::move(data), std::move(atlas));
            w->asset->release();  // adopt handed us a reference; the RefPtr keeps its own
            return w;
        }();
        return world;
    }
    // Both are checked because a context that was created but could not be made current is still
    // set, while the asset is then empty.
    bool ready() const { return context && asset; }
};

// Draws one frame in a fixed order: open the frame on the headless framebuffer, let the node tree
// issue its commands, then render them. The projection and viewport repeat the 1024x768 size the
// context was created with in DrawWorld, so these sizes must change together.
void renderFrame(eng::Node* root, const DrawWorld& world) {
    eng::Renderer& renderer = *eng::Renderer::getInstance();
    renderer.beginFrame(world.context->getScreenFramebuffer(),
                        eng::Mat4::orthographic(0, 1024, 0, 768, -1024, 1024), eng::Rect(0, 0, 1024, 768));
    root->visit(renderer, eng::Mat4::identity(), 0);
    renderer.render();
}

void BM_SkeletonFrame(benchmark::State& state) {
    DrawWorld* world = DrawWorld::get();
    if (!world->ready()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    eng::RefPtr<eng::Node> root = eng::Node::create();
    std::vector<eng::SkeletonNode*> skeletons;
    for (int i = 0; i < kSkeletons; ++i) {
        eng::SkeletonNode* node = eng::SkeletonNode::createWithAsset(world->asset.get());
        // Ten skeletons to a row keeps the grid inside the view: the last one, i = 49, stands at
        // 950, 680.
        node->setPosition(float(i % 10) * 100 + 50, float(i / 10) * 150 + 80);
        node->setAnimation(0, "wave0", true);
        // The last skeleton starts 49 * 0.013 = 0.637 seconds into an animation whose keys span
        // one second.
        node->getState().update(i * 0.013f);  // not all in step
        root->addChild(node);
        skeletons.push_back(node);
    }
    for (auto _ : state) {
        // Advancing the skeletons is part of the timed work. BM_StaticSpriteFrame has no such
        // step, so the difference between the two includes animation as well as drawing.
        for (eng::SkeletonNode* node : skeletons) node->update(1.0f / 60.0f);
        renderFrame(root.get(), *world);
    }
    // Read after the loop so that it adds nothing to the timed frames. The static benchmark
    // reports the same counter, which lets a reader check that both drew a like amount.
    state.counters["quads"] = float(eng::Renderer::getInstance()->getQuadCount());
    // The children are detached before the pool is drained, so that references held by the tree
    // and by the pool are both dropped before another run begins. The node pointers in the vector
    // must not be used after this.
    root->removeAllChildren();
    eng::AutoreleasePool::current().drain();
}
BENCHMARK(BM_SkeletonFrame)->Unit(benchmark::kMicrosecond);

void BM_StaticSpriteFrame(benchmark::State& state) {
    DrawWorld* world = DrawWorld::get();
    if (!world->ready()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    eng::RefPtr<eng::Node> root = eng::Node::create();
    for (int i = 0; i < state.range(0); ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(world->texture.get(), eng::Rect(0, 0, 32, 32));
        // Forty sprites to a row keeps even 1500 of them in view: the last, i = 1499, lands at
        // 475, 740, and the largest x is 39 * 25 = 975.
        sprite->setPosition(float(i % 40) * 25, float(i / 40) * 20);
        sprite->setRotation(float(i * 11 % 360));
        root->addChild(sprite);
    }
    for (auto _ : state) renderFrame(root.get(), *world);
    state.counters["quads"] = float(eng::Renderer::getInstance()->getQuadCount());
    root->removeAllChildren();
    eng::AutoreleasePool::current().drain();
}
BENCHMARK(BM_StaticSpriteFrame)->Arg(kSkeletons * kBones)->Arg(kSkeletons)->Unit(benchmark::kMicrosecond);

// The text is built on first use and then shared, so both parsers read identical bytes. Each
// benchmark fetches it before its loop, which keeps the generation out of the timing.
const std::string& bigJson() {
    // ~1 MB: 60 bones, 12 animations of 18 keys per property.
    static const std::string json = makeJson(60, 12, 18);
    return json;
}

void BM_ReadRigJson(benchmark::State& state) {
    const std::string& json = bigJson();
    for (auto _ : state) {
        std::string error;
        // No atlas is passed, so this benchmark runs without DrawWorld and needs no GL context.
        auto data = eng::skel::readRigJson(json, nullptr, 1.0f, &error);
        benchmark::DoNotOptimize(data.get());
        if (!data) state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(json.size()));
    state.counters["kB"] = float(json.size()) / 1024;
}
BENCHMARK(BM_ReadRigJson)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state) {
    const std::string& json = bigJson();
    for (auto _ : state) {
        // The document is created and destroyed inside the loop, so allocating and freeing its
        // memory counts towards each parse.
        rapidjson::Document doc;
        doc.Parse(json.data(), json.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(json.size()));
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Benchmarks are paired by their registered names, including the argument suffix such as
    // /1500. Renaming a function or changing its Arg values has to be repeated here.
    return bench_ratio::run(argc, argv,
                            {{"BM_SkeletonFrame", "BM_StaticSpriteFrame/1500", 0.0},
                             {"BM_ReadRigJson", "BM_RapidJsonParse", 1.3}});
}
