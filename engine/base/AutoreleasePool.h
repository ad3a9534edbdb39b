#pragma once
#include <cstddef>
#include <vector>

namespace eng {

class Ref;

// Objects handed over with `Ref::autorelease()` lose one reference when the
// pool drains: the director drains the current pool once per frame. Pools
// nest (a test or a loading step can open its own with `AutoreleasePool::Scope`).
class AutoreleasePool {
public:
    static AutoreleasePool& current();

    void add(Ref* object);
    void drain();  // releases every object added so far, including ones added while draining
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

    // Opens a pool for its lifetime; it drains and closes on destruction.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        AutoreleasePool& pool() { return *pool_; }

    private:
        AutoreleasePool* pool_;
    };

    ~AutoreleasePool();

private:
    std::vector<Ref*> objects_;
};

}  // namespace eng
