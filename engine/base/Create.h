#pragma once
#include <utility>

namespace eng {

// Two-phase creation: construct, call `init(args...)` (which returns bool),
// then autorelease on success or delete and return null on failure.
//
//   static Sprite* create(const std::string& file) { return eng::createWith<Sprite>(file); }
//
// A class with a protected constructor or init declares `friend struct eng::Creator;`.
struct Creator {
    template <class T, class... Args>
    static T* make(Args&&... args) {
        T* object = new T();
        if (!object->init(std::forward<Args>(args)...)) {
            delete object;
            return nullptr;
        }
        object->autorelease();
        return object;
    }
};

template <class T, class... Args>
T* createWith(Args&&... args) {
    return Creator::make<T>(std::forward<Args>(args)...);
}

}  // namespace eng
