#pragma once
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/nodes/SpriteFrame.h"

namespace eng {

// Named sprite frames, process-wide. Sheets are property-list files (format
// 0..3): a "frames" dictionary of frame name -> {frame|textureRect,
// rotated|textureRotated, offset|spriteOffset, sourceSize|spriteSourceSize}
// and "metadata" {textureFileName}; the texture is found beside the sheet.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads every frame of the sheet; false + one log line on a missing or broken file.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    // The same with the texture given (or its path) instead of the sheet's metadata.
    bool addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath);
    bool addSpriteFramesWithFile(const std::string& plistPath, Texture2D* texture);
    // Parses sheet text (the XML) against `texture`; `nameForLog` names it in log lines.
    bool addSpriteFramesWithContent(const std::string& plistText, Texture2D* texture,
                                    const std::string& nameForLog);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // A frame covering a whole texture (loaded through the texture cache), cached under `name`.
    SpriteFrame* addSpriteFrameFromTexture(const std::string& texturePath, const std::string& name);
    bool isSheetLoaded(const std::string& plistPath) const;

    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // null + log when unknown
    bool hasSpriteFrame(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plistPath);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    void removeUnusedSpriteFrames();  // frames only the cache holds
    void removeAllSpriteFrames();
    size_t getSpriteFrameCount() const;

private:
    SpriteFrameCache() = default;

    mutable std::mutex mutex_;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> sheets_;  // path -> frame names
};

}  // namespace eng
