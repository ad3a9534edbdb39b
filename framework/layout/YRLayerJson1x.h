/*
 * Declares the reader for 1.x layouts, which keeps its animations as separate named entries
 * instead of one timeline for the whole layout. Widgets are read through a small group of
 * protected methods that take the JSON and a node, while animations go into a map keyed by name,
 * which the play, stop and query methods address by that same name. The two static preload parsers
 * work without a layout and hand their results over through the info struct.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/layout/YRJsonAnimation.h"
#include "framework/layout/YRLayerJson.h"

struct PreloadJsonResourceInfo;

// A layout of the editor's 1.x export ("widgetTree"): panels, images,
// buttons, labels, bitmap-font labels, skeletons and scroll lists, with the
// file's named animations.
class YRLayerJson1x : public YRLayerJson {
public:
    static YRLayerJson1x* create(const char* file);

    eng::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const char* skeletonFile,
                                    const char* atlasFile, bool horizontal) override;
    YRActionTimeline* playAllAnimation(bool stopAll, bool loop, eng::Node* target,
                                       const TimelineCallback& callback) override;
    YRActionTimeline* playAnimation(const char* name, bool stopAll, bool loop, eng::Node* target,
                                    const TimelineCallback& callback) override;
    // Shorthand for a single run: no loop, no separate target and no callback. The started
    // timeline is not returned, so call the five-argument form to keep hold of it.
    void playAnimation(const char* name, bool stopAll = true) { playAnimation(name, stopAll, false, nullptr, nullptr); }
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    bool initFromJson(const eng::JsonValue& root, const char* file) override;

    void stopAnimation(const char* name);
    bool isAnimationLoop(const char* name) const;
    bool isAnimationPlaying(const char* name) const;
    bool initFromJsonFile(const char* file);
    bool usesSpriteFrames() const { return useSpriteFrames_; }
    std::vector<std::string> getAnimationNames() const;

    // What a preload of a 1.x file needs (any thread).
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const eng::JsonValue& root);
    // Being static, it has no layout whose useSpriteFrames_ it could ask, so what it must know
    // beyond the widget itself comes in as an argument.
    static void parseJsonPreloadNode(const eng::JsonValue& widget, PreloadJsonResourceInfo* info, bool spriteSheets);

protected:
    // Not public, so code outside the class family and the two friends has to go through create().
    YRLayerJson1x() = default;
    friend struct eng::Creator;
    friend class YRLayerJson;  // create() picks the reader by the file's format

    eng::Node* readJsonNode(const eng::JsonValue& widget, eng::Node* node);
    eng::Node* createAndReadJsonNode(const eng::JsonValue& widget);
    eng::Node* readJsonNodeOptions(const eng::JsonValue& widget, eng::Node* node);
    void readAnimation(const eng::JsonValue& action);
    const YRJsonAnimation* findAnimation(const char* name) const;

    bool useSpriteFrames_ = false;
    // One entry per name, sorted by name. Inserting further animations does not move existing
    // entries, so a pointer to one holds until that entry is erased or the map is destroyed.
    std::map<std::string, YRJsonAnimation> animations_;
};
