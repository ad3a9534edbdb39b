// One frame of the action manager with 10 000 nodes, each running
// Sequence(Spawn(MoveBy, RotateBy), FadeTo), against the same per-node work
// written as plain calls on the same nodes, and against the same tween math
// over plain structs (the floor). The 1 000-node runs fit the caches better
// and show how much of the gap is memory traffic.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "RatioReport.h"

namespace {

// Measures one animation step at three depths: through the engine's action manager, through direct
// setter calls on nodes, and as arithmetic on plain structs. Nodes owns the scene tree that the
// first two need, while PlainChain and PlainTween carry their own clocks and repeat the same
// interpolation. Each benchmark starts its chains, advances them by kDt per iteration, and after
// kFramesPerRun frames restarts them with the timer paused, so that finished chains are not
// measured. The last benchmark steps all three kinds in turn and reports medians as counters. main
// hands pairs of benchmark names with their limits to bench_ratio::run.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kMoveSeconds = 1.0f;
constexpr float kFadeSeconds = 1.0f;
// Works out to 117: in float, 1/60 is slightly above the true value, so 2 / kDt lands just under
// 120, the cast cuts it to 119, and 2 comes off. That is 1.95 s of the 2 s chain, so the restart
// comes while the fade is still running.
constexpr int kFramesPerRun = static_cast<int>((kMoveSeconds + kFadeSeconds) / kDt) - 2;  // restart before the end

// The horizontal distance varies with the index: i = 9 gives 100 + 9 % 7 = 102. The plain versions
// repeat this expression and the 90 degree turn, so a change here has to be made there too.
eng::Action* makeChain(int i) {
    using namespace eng;
    return Sequence::create(Spawn::create(MoveBy::create(kMoveSeconds, Vec2(100.0f + i % 7, 50.0f)),
                                          RotateBy::create(kMoveSeconds, 90.0f)),
                            FadeTo::create(kFadeSeconds, 0));
}

struct Nodes {
    // Declared first and therefore destroyed last: the node list and root go before the pool scope
    // closes.
    eng::AutoreleasePool::Scope pool;
    eng::RefPtr<eng::Node> root;
    // Plain pointers that own nothing; the nodes hang under root and are reached here by index.
    std::vector<eng::Node*> nodes;

    explicit Nodes(int count) {
        root = eng::Node::create();
        root->onEnter();
        nodes.reserve(count);
        for (int i = 0; i < count; ++i) {
            eng::Node* node = eng::Node::create();
            root->addChild(node);
            nodes.push_back(node);
        }
    }
    // The body runs before any member is destroyed, so root is still held while the actions are
    // stopped and the tree exits.
    ~Nodes() {
        for (eng::Node* node : nodes) node->stopAllActions();
        root->onExit();
    }
    // Restores the state a default PlainTween has (origin, no rotation, opacity 255), so all the
    // variants interpolate from equal values.
    void reset() {
        for (eng::Node* node : nodes) {
            node->setPosition(0, 0);
            node->setRotation(0);
            node->setOpacity(255);
        }
    }
};

void BM_ActionManagerFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Nodes scene(count);
    eng::ActionManager* manager = eng::Director::getInstance()->getActionManager();
    auto start = [&] {
        // The reset has to come before runAction, or a restarted chain would begin from wherever
        // the last run left the node.
        scene.reset();
        for (int i = 0; i < count; ++i) scene.nodes[i]->runAction(makeChain(i));
    };
    start();
    int frame = 0;
    for (auto _ : state) {
        manager->update(kDt);
        if (++frame == kFramesPerRun) {
            state.PauseTiming();
            // Old chains are stopped before start() adds new ones, otherwise a node would carry
            // two at once. Draining the pool here keeps that clean-up out of the measured time.
            for (eng::Node* node : scene.nodes) node->stopAllActions();
            scene.pool.pool().drain();
            start();
            frame = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(scene.nodes.back()->getPosition());
}
BENCHMARK(BM_ActionManagerFrame)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same motion by hand: each node's own clock, then the same lerps and
// the same setters.
struct PlainChain {
    eng::Node* node = nullptr;
    eng::Vec2 delta;
    eng::Vec2 startPosition;
    float startRotation = 0.0f;
    uint8_t startOpacity = 255;
    float elapsed = 0.0f;

    // Adds dt to the chain's own clock, then runs one phase: move and rotate during the first
    // second, fade after it. The early return means a frame calls the setters of a single phase,
    // as the sequence does. At elapsed = 0.5 the node is half of delta away and turned by 45
    // degrees.
    void step(float dt) {
        elapsed += dt;
        if (elapsed < kMoveSeconds) {
            const float t = elapsed / kMoveSeconds;
            node->setPosition(startPosition + delta * t);
            node->setRotation(startRotation + 90.0f * t);
            return;
        }
        const float t = std::min((elapsed - kMoveSeconds) / kFadeSeconds, 1.0f);
        // Adding 0.5 before the cast rounds to the nearest whole opacity instead of cutting down:
        // from 255 at t = 0.5 it gives 127.5 + 0.5 = 128. The clamp of t to 1 keeps the value from
        // going below zero, which would not fit uint8_t.
        node->setOpacity(static_cast<uint8_t>(startOpacity + (0.0f - startOpacity) * t + 0.5f));
    }
};

// Resets the nodes and starts one hand-made chain on each.
void startPlainChains(Nodes& scene, std::vector<PlainChain>& chains) {
    scene.reset();
    // Runs over the chains and indexes the nodes with the same i, so the scene needs at least as
    // many nodes as there are chains. The start values are read back from the nodes after the
    // reset.
    for (size_t i = 0; i < chains.size(); ++i) {
        PlainChain& c = chains[i];
        c.node = scene.nodes[i];
        c.delta = eng::Vec2(100.0f + static_cast<int>(i) % 7, 50.0f);
        c.startPosition = c.node->getPosition();
        c.startRotation = c.node->getRotation();
        c.startOpacity = c.node->getOpacity();
        c.elapsed = 0.0f;
    }
}

void BM_PlainCallsFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Nodes scene(count);
    std::vector<PlainChain> chains(count);
    auto start = [&] { startPlainChains(scene, chains); };
    start();
    int frame = 0;
    for (auto _ : state) {
        for (PlainChain& c : chains) c.step(kDt);
        if (++frame == kFramesPerRun) {
            state.PauseTiming();
            start();
            frame = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(scene.nodes.back()->getPosition());
}
BENCHMARK(BM_PlainCallsFrame)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same move, rotate and fade over plain structs: no nodes, no actions.
struct PlainTween {
    eng::Vec2 position;
    float rotation = 0.0f;
    uint8_t opacity = 255;
    eng::Vec2 delta;
    eng::Vec2 startPosition;
    float startRotation = 0.0f;
    uint8_t startOpacity = 255;
    float elapsed = 0.0f;

    // Same arithmetic and phase split as PlainChain::step, but the results go to the struct's own
    // fields; the two must stay in step for the comparison to hold.
    void step(float dt) {
        elapsed += dt;
        if (elapsed < kMoveSeconds) {
            const float t = elapsed / kMoveSeconds;
            position = startPosition + delta * t;
            rotation = startRotation + 90.0f * t;
            return;
        }
        const float t = std::min((elapsed - kMoveSeconds) / kFadeSeconds, 1.0f);
        opacity = static_cast<uint8_t>(startOpacity + (0.0f - startOpacity) * t + 0.5f);
    }
};

void BM_PlainTweenLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<PlainTween> tweens(count);
    auto start = [&] {
        for (int i = 0; i < count; ++i) {
            PlainTween& t = tweens[i];
            // Assigning a fresh object clears the clock and the last results together; delta is
            // then the one field that needs a value.
            t = PlainTween();
            t.delta = eng::Vec2(100.0f + i % 7, 50.0f);
        }
    };
    start();
    int frame = 0;
    for (auto _ : state) {
        for (PlainTween& t : tweens) t.step(kDt);
        // Makes the compiler treat the stored results as read, so it cannot drop or merge the
        // writes of successive frames.
        benchmark::ClobberMemory();
        if (++frame == kFramesPerRun) {
            state.PauseTiming();
            start();
            frame = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(tweens.back().position);
}
BENCHMARK(BM_PlainTweenLoop)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// All three frames in turn within one run, so each sees the same machine
// load (the machine is shared); the medians of each side's frame times are
// compared. The chains restart together, so all three do the same phase.
double median(std::vector<double> v) {
    // The vector is taken by value, so sorting leaves the caller's samples in order. With an even
    // count the upper middle is returned: four samples give index 2.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_ActionsSideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int count = static_cast<int>(state.range(0));
    Nodes managed(count), plain(count);
    eng::ActionManager* manager = eng::Director::getInstance()->getActionManager();
    std::vector<PlainChain> chains(count);
    std::vector<PlainTween> tweens(count);
    auto start = [&] {
        managed.reset();
        for (int i = 0; i < count; ++i) managed.nodes[i]->runAction(makeChain(i));
        startPlainChains(plain, chains);
        // Has to follow startPlainChains, because each tween copies the delta that was just set in
        // the chain of the same index.
        for (int i = 0; i < count; ++i) {
            tweens[i] = PlainTween();
            tweens[i].delta = chains[i].delta;
        }
    };
    start();
    std::vector<double> actions, calls, loop;
    int frame = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Neighbouring sections share a clock reading, so t1 ends the actions and begins the plain
        // calls. The time the library reports for this benchmark covers all three sections; the
        // separate figures are in the counters.
        manager->update(kDt);
        const auto t1 = Clock::now();
        for (PlainChain& c : chains) c.step(kDt);
        const auto t2 = Clock::now();
        for (PlainTween& t : tweens) t.step(kDt);
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        actions.push_back(std::chrono::duration<double>(t1 - t0).count());
        calls.push_back(std::chrono::duration<double>(t2 - t1).count());
        loop.push_back(std::chrono::duration<double>(t3 - t2).count());
        if (++frame == kFramesPerRun) {
            state.PauseTiming();
            for (eng::Node* node : managed.nodes) node->stopAllActions();
            managed.pool.pool().drain();
            start();
            frame = 0;
            state.ResumeTiming();
        }
    }
    const double a = median(actions), c = median(calls), l = median(loop);
    // Samples are in seconds for a whole frame, so 0.0005 s over 1000 nodes comes out as 500 ns
    // per node.
    state.counters["actions_ns_per_node"] = a * 1e9 / count;
    state.counters["calls_ns_per_node"] = c * 1e9 / count;
    state.counters["loop_ns_per_node"] = l * 1e9 / count;
    state.counters["vs_loop"] = l > 0 ? a / l : 0;    // goal: <= 3 at 1 000, <= 4 at 10 000
    state.counters["vs_calls"] = c > 0 ? a / c : 0;
    benchmark::DoNotOptimize(tweens.back().position);
}
BENCHMARK(BM_ActionsSideBySide)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The library forms these names from the function and its Arg value, so renaming a benchmark
    // or changing an Arg means changing the strings here.
    return bench_ratio::run(argc, argv,
                            {{"BM_ActionManagerFrame/1000", "BM_PlainTweenLoop/1000", 3.0},
                             {"BM_ActionManagerFrame/10000", "BM_PlainTweenLoop/10000", 4.0},
                             {"BM_ActionManagerFrame/1000", "BM_PlainCallsFrame/1000", 0.0},
                             {"BM_ActionManagerFrame/10000", "BM_PlainCallsFrame/10000", 0.0}});
}
