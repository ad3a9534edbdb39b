#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// What the layout preloader needs of the files; every call may come from a
// worker thread.
class PreloadFileAccess {
public:
    virtual ~PreloadFileAccess() = default;
    virtual bool fileExists(const std::string& path) const = 0;
    virtual bool readFile(const std::string& path, std::string* text) const = 0;
};

struct PreloadJsonResourceInfo;

// One preload request, owned by the preloader until it completes.
struct PreloadInfo {
    using Callback = std::function<void(const std::string& fileName, void* userData)>;
    // Stores one skeleton somewhere else than the shared cache (worker thread).
    using SkeletonSink = std::function<void(const std::string& skeletonFile, const std::string& atlasFile)>;

    std::string fileName;   // the layout, or the skeleton of a skeleton request
    std::string atlasFile;  // empty for a layout request
    void* userData = nullptr;
    Callback callback;      // may be empty
    SkeletonSink skeletonSink;  // empty: the shared skeleton cache
    // The layouts that led here through nested layouts, outermost first.
    std::vector<std::string> includedBy;
    // Set on the second stage, which loads the skeletons of a parsed request.
    std::unique_ptr<PreloadJsonResourceInfo> resourceInfo;
};

// What one request needs, collected by a worker.
struct PreloadJsonResourceInfo {
    PreloadInfo request;
    std::set<std::string> images;                   // only files that exist
    std::map<std::string, std::string> skeletons;  // skeleton file -> atlas file
    std::set<std::string> nestedLayouts;
    bool skeletonsLoaded = false;
    const PreloadFileAccess* files = nullptr;  // for the existence checks

    void addImage(const std::string& path);
    void addImage(const char* path) { addImage(std::string(path ? path : "")); }
};
