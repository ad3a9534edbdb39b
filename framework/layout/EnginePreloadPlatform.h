#pragma once
#include "framework/layout/YRLayerJsonPreload.h"

// The game's side of the preloader: files through FileUtils, images through
// the texture cache's background loader, skeletons into the shared skeleton
// cache, notifications through the director's event dispatcher.
class EnginePreloadPlatform : public PreloadPlatform {
public:
    bool fileExists(const std::string& path) const override;
    bool readFile(const std::string& path, std::string* text) const override;
    void loadImageAsync(const std::string& path, std::function<void(bool loaded)> done) override;
    bool hasPendingImageLoads() const override;
    void addSkeletonData(const std::string& skeletonFile, const std::string& atlasFile) override;
    void postEvent(const std::string& name, void* userData) override;
};
