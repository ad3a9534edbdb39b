// One press, move and lift through the dispatcher with 1000 scene-graph
// listeners on 1000 nodes, against the same callbacks called straight from a
// vector. Only the back-most listener claims, so the press is offered to all
// of them and the move and lift go to that one.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "RatioReport.h"

namespace {

constexpr int kListeners = 1000;

// Builds a scene of 1000 nodes with one listener each, then times whole touch sequences through
// the dispatcher. The director is reset at both ends because the benchmark library may call this
// function several times, and listeners left from an earlier call would be counted again.
void BM_DispatcherPressMoveLift(benchmark::State& state) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    director->step(0.0f);
    eng::EventDispatcher* dispatcher = director->getEventDispatcher();

    int calls = 0;
    for (int i = 0; i < kListeners; ++i) {
        eng::Node* node = eng::Node::create();
        scene->addChild(node);
        auto* listener = eng::TouchListenerOneByOne::create();
        const bool claims = i == 0;  // drawn first, so offered the press last
        listener->setSwallowTouches(true);
        // The flag is captured by value because it lives for one pass of the setup loop, while
        // calls is captured by reference and must outlive the listeners' use. The reset at the end
        // of the function comes while calls still exists.
        listener->onTouchBegan = [&calls, claims](eng::Touch*, eng::Event*) {
            ++calls;
            return claims;
        };
        listener->onTouchMoved = [&calls](eng::Touch*, eng::Event*) { ++calls; };
        listener->onTouchEnded = [&calls](eng::Touch*, eng::Event*) { ++calls; };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
    // Draining here releases what the setup left in the pool before timing starts, rather than
    // during the measured loop.
    eng::AutoreleasePool::current().drain();

    eng::Touch touch(0, eng::Vec2(10.0f, 10.0f));
    std::vector<eng::Touch*> touches{&touch};
    // The events are built inside the loop, so their construction is part of the cost, while the
    // touch and its vector are reused.
    for (auto _ : state) {
        eng::EventTouch began(eng::EventTouch::Phase::Began, touches);
        dispatcher->dispatchTouchEvent(&began);
        eng::EventTouch moved(eng::EventTouch::Phase::Moved, touches);
        dispatcher->dispatchTouchEvent(&moved);
        eng::EventTouch ended(eng::EventTouch::Phase::Ended, touches);
        dispatcher->dispatchTouchEvent(&ended);
    }
    // Each iteration should make 1000 press calls, one move and one lift, 1002 in all, so ten
    // iterations give 10020. Another total means the press stopped early or the later phases
    // reached the wrong listeners, and the timing would not be comparable.
    if (calls != static_cast<int>(state.iterations()) * (kListeners + 2)) state.SkipWithError("wrong call count");
    director->reset();
    eng::AutoreleasePool::current().drain();
}
BENCHMARK(BM_DispatcherPressMoveLift)->Unit(benchmark::kMicrosecond);

void BM_PlainCallbacks(benchmark::State& state) {
    int calls = 0;
    std::vector<std::function<bool(eng::Touch*, eng::Event*)>> began;
    std::vector<std::function<void(eng::Touch*, eng::Event*)>> moved;
    std::vector<std::function<void(eng::Touch*, eng::Event*)>> ended;
    for (int i = 0; i < kListeners; ++i) {
        // The claimer is last here but first in the dispatcher benchmark, because this vector is
        // walked front to back while the dispatcher offers the press to the first-drawn node last.
        // Either way, all 1000 callbacks see the press.
        const bool claims = i == kListeners - 1;
        began.emplace_back([&calls, claims](eng::Touch*, eng::Event*) {
            ++calls;
            return claims;
        });
        moved.emplace_back([&calls](eng::Touch*, eng::Event*) { ++calls; });
        ended.emplace_back([&calls](eng::Touch*, eng::Event*) { ++calls; });
    }
    eng::Touch touch(0, eng::Vec2(10.0f, 10.0f));
    std::vector<eng::Touch*> touches{&touch};
    for (auto _ : state) {
        eng::EventTouch event(eng::EventTouch::Phase::Began, touches);
        // The index ends at 999, since only the last callback returns true, and the move and lift
        // are then called directly at that position.
        size_t claimer = 0;
        for (size_t i = 0; i < began.size(); ++i) {
            if (began[i](&touch, &event)) {
                claimer = i;
                break;
            }
        }
        // The same event object serves all three phases, which works because these callbacks
        // ignore their arguments.
        moved[claimer](&touch, &event);
        ended[claimer](&touch, &event);
        // Keeps the compiler from discarding the counting, as calls is not read anywhere else in
        // this function.
        benchmark::DoNotOptimize(calls);
    }
}
BENCHMARK(BM_PlainCallbacks)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::run(argc, argv, {{"BM_DispatcherPressMoveLift", "BM_PlainCallbacks", 0.0}});
}
