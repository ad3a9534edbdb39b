#include "engine/base/AutoreleasePool.h"

#include <algorithm>
#include <memory>

#include "engine/base/Ref.h"

namespace eng {
namespace {

// The stack of open pools; the bottom one lives for the whole process.
std::vector<std::unique_ptr<AutoreleasePool>>& poolStack() {
    static std::vector<std::unique_ptr<AutoreleasePool>> stack = [] {
        std::vector<std::unique_ptr<AutoreleasePool>> s;
        s.push_back(std::make_unique<AutoreleasePool>());
        return s;
    }();
    return stack;
}

}  // namespace

AutoreleasePool& AutoreleasePool::current() { return *poolStack().back(); }

AutoreleasePool::~AutoreleasePool() { drain(); }

void AutoreleasePool::add(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // A release may destroy an object whose destructor autoreleases more.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

AutoreleasePool::Scope::Scope() {
    poolStack().push_back(std::make_unique<AutoreleasePool>());
    pool_ = poolStack().back().get();
}

AutoreleasePool::Scope::~Scope() {
    auto& stack = poolStack();
    // Drain while still current, so objects autoreleased during the drain land here.
    pool_->drain();
    if (!stack.empty() && stack.back().get() == pool_) stack.pop_back();
}

}  // namespace eng
