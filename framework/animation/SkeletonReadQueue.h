#pragma once
#include <functional>
#include <string>

// Reads a skeleton's two files on a worker thread and reports back on the
// main thread. The skeleton data cache reads through one and the layout
// preloader is the game's: this interface is all the two know of each other.
class SkeletonReadQueue {
public:
    // Called on the worker with the files it read.
    using Sink = std::function<void(const std::string& skeletonFile, const std::string& atlasFile)>;
    // Called on the main thread afterwards, whether or not the files could be read.
    using Done = std::function<void(const std::string& fileName, void* userData)>;

    virtual ~SkeletonReadQueue() = default;
    virtual void readSkeleton(const std::string& skeletonFile, const std::string& atlasFile, void* userData,
                              Done done, Sink sink) = 0;

    // The game's queue, made on first use by the maker its owner registered;
    // null when none is.
    using Maker = SkeletonReadQueue* (*)();
    static void setGameQueue(Maker maker);
    static SkeletonReadQueue* gameQueue();
};
