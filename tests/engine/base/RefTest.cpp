/*
 * Pins down when reference-counted objects die. A new object starts with one reference held by its
 * creator; autorelease() leaves that reference to the current pool, which gives it up when
 * drained. The test classes write to a vector from their destructors, so the moment and order of
 * each death can be compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Create.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"

namespace {

// Records its own destruction so tests can see exactly when it happens.
class Probe : public eng::Ref {
public:
    // The log is borrowed and must outlive the object; null means the death is not recorded.
    explicit Probe(std::vector<int>* log = nullptr, int id = 0) : log_(log), id_(id) {}
    ~Probe() override {
        if (log_) log_->push_back(id_);
    }
    // Receives the argument given to createWith(), so a test can choose whether creation fails.
    bool init(bool succeed) { return succeed; }
    bool init() { return true; }

private:
    std::vector<int>* log_;
    int id_;
};

TEST(Ref, AutoreleasedObjectDiesWhenPoolDrainsUnlessRetained) {
    std::vector<int> destroyed;
    // Declared after the vector, so the pool is gone before the log its objects write to.
    eng::AutoreleasePool::Scope scope;
    auto* kept = new Probe(&destroyed, 1);
    auto* dropped = new Probe(&destroyed, 2);
    kept->autorelease();
    dropped->autorelease();
    // The count is now two, one for the pool and one for this test. The drain takes only the
    // pool's.
    kept->retain();

    scope.pool().drain();
    EXPECT_EQ(destroyed, std::vector<int>{2});
    EXPECT_EQ(kept->referenceCount(), 1);
    // The last reference goes here, so the object dies at once without another drain.
    kept->release();
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
}

TEST(Ref, CreateWithDeletesOnFailedInit) {
    eng::AutoreleasePool::Scope scope;
    EXPECT_EQ(eng::createWith<Probe>(false), nullptr);
    Probe* made = eng::createWith<Probe>(true);
    ASSERT_NE(made, nullptr);
    // The pool holds the new object's reference, so the test must not release it.
    EXPECT_TRUE(scope.pool().contains(made));
}

TEST(Ref, WeakRefClearsWhenObjectDies) {
    auto* object = new Probe;
    eng::WeakRef<Probe> weak(object);
    // A copy watches the object by itself, so both must clear when it dies.
    eng::WeakRef<Probe> copy = weak;
    EXPECT_EQ(weak.get(), object);
    object->release();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_TRUE(copy.expired());
}

TEST(Ref, WeakRefOutlivingManyObjectsDoesNotLeakOrCrash) {
    eng::WeakRef<Probe> weak;
    for (int i = 0; i < 100; ++i) {
        auto* object = new Probe;
        // From the second round on, the reference is moved from a dead object to a live one.
        weak = object;
        object->release();
        EXPECT_FALSE(weak);
    }
}

TEST(Ref, RefPtrHoldsAndReleases) {
    std::vector<int> destroyed;
    {
        auto* raw = new Probe(&destroyed, 7);
        eng::RefPtr<Probe> strong(raw);
        raw->release();  // the creator's reference
        EXPECT_TRUE(destroyed.empty());
        eng::RefPtr<Probe> other = strong;
        // Both sides hold the same object, so the count must end where it began: one for each
        // pointer.
        strong = other;  // self-consistent assignment keeps it alive
        EXPECT_EQ(raw->referenceCount(), 2);
    }
    EXPECT_EQ(destroyed, std::vector<int>{7});
}

// A destructor that autoreleases another object during the drain must not be lost.
class Chain : public eng::Ref {
public:
    explicit Chain(std::vector<int>* log) : log_(log) {}
    ~Chain() override {
        // Runs while the pool is being drained, so the new object joins the pool in the middle of
        // that work.
        log_->push_back(1);
        (new Probe(log_, 2))->autorelease();
    }

private:
    std::vector<int>* log_;
};

TEST(Ref, DrainReleasesObjectsAutoreleasedDuringDrain) {
    std::vector<int> log;
    {
        eng::AutoreleasePool::Scope scope;
        (new Chain(&log))->autorelease();
        // One drain has to go on until the pool is empty: the first object logs 1 and adds
        // another, which then logs 2.
        scope.pool().drain();
        EXPECT_EQ(log, (std::vector<int>{1, 2}));
        EXPECT_EQ(scope.pool().size(), 0u);
    }
}

}  // namespace
