#pragma once
#include <string>

#include "engine/base/RefPtr.h"
#include "framework/layout/YRActionTimeline.h"
#include "framework/layout/YRLayerJson.h"

struct PreloadJsonResourceInfo;

// A layout of the editor's 2.x export: typed node objects ("ctype") and one
// key-frame timeline for the whole layout with named frame ranges. The
// timeline read from the file is never run itself: every play runs a clone
// tagged YRActionTimeline::kTag.
class YRLayerJson2x : public YRLayerJson {
public:
    static constexpr int kChildZStep = 10;         // children at z 10, 20, 30, ...
    static constexpr int kBackgroundTag = 32020;   // a panel's fill and picture
    static constexpr int kMaxNodeDepth = 64;       // deeper objects are refused

    static YRLayerJson2x* create(const char* file);

    YRActionTimeline* getActionTimeline() override { return actionTimeline_.get(); }
    eng::timeline::ActionTimeline* getNestedTimeline() override { return actionTimeline_.get(); }
    eng::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const char* skeletonFile,
                                    const char* atlasFile, bool horizontal) override;

    // Each play answers the clone it started, or null without a timeline;
    // `callback` gets the clone before it starts.
    YRActionTimeline* playAllAnimation(bool stopAll, bool loop, eng::Node* target,
                                       const TimelineCallback& callback) override;
    // A null or empty name plays all frames, without the callback.
    YRActionTimeline* playAnimation(const char* name, bool stopAll, bool loop, eng::Node* target,
                                    const TimelineCallback& callback) override;
    // The range, without the tracks that lie wholly outside it.
    YRActionTimeline* playAnimationOnly(const char* name, bool stopAll, bool loop, eng::Node* target,
                                        const TimelineCallback& callback) override;
    // The range, also without the key frames outside it.
    YRActionTimeline* playAnimationFramesOnly(const char* name, bool stopAll, bool loop, eng::Node* target,
                                              const TimelineCallback& callback) {
        return playAnimationFramesOnly(name, stopAll, loop, target, callback, true);
    }
    YRActionTimeline* playAnimationFramesOnly(const char* name, bool stopAll, bool loop, eng::Node* target,
                                              const TimelineCallback& callback, bool framesOnly) override;
    // On `target` alone, its position key frames moved by its position.
    YRActionTimeline* playAnimationRelative(eng::Node* target, const char* name, bool stopAll, bool loop,
                                            const TimelineCallback& callback) override;
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    bool initFromJson(const eng::JsonValue& root, const char* file) override;

    // ---- what a preload of a 2.x file needs (any thread) ----
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const eng::JsonValue& root);
    static void parseJsonPreloadNode(const eng::JsonValue& node, PreloadJsonResourceInfo* info, bool skipImages);
    static void parseJsonPreloadNodeFilePath(const eng::JsonValue& node, const char* key,
                                             PreloadJsonResourceInfo* info, bool skipImages);
    static void parseJsonPreloadNodeAnimations(const eng::JsonValue& timelines, PreloadJsonResourceInfo* info);

protected:
    YRLayerJson2x() = default;
    friend struct eng::Creator;
    friend class YRLayerJson;  // create() picks the reader by the file's format

    eng::Node* readJsonNode(const eng::JsonValue& object, eng::Node* node, int depth);
    eng::Node* createAndReadJsonNode(const eng::JsonValue& object, int depth);
    eng::Node* readJsonNodeOptions(const eng::JsonValue& object, eng::Node* node);

    // The option readers; the creating ones (skeleton, scroll, particle,
    // tile map) answer the node they made, null for nothing.
    virtual void readGeneralOptions(const eng::JsonValue& object, eng::Node* node, JsonNodeType type);
    virtual void readLayerOptions(const eng::JsonValue& object, eng::Node* node);
    virtual eng::Node* readSpriteOptions(const eng::JsonValue& object, eng::Node* node);
    virtual eng::Node* readImageViewOptions(const eng::JsonValue& object, eng::Node* node);
    virtual eng::Node* readButtonOptions(const eng::JsonValue& object, eng::Node* node);
    virtual eng::Node* readParticleOptions(const eng::JsonValue& object);
    virtual eng::Node* readSkeletonOptions(const eng::JsonValue& object);
    virtual void readTextOptions(const eng::JsonValue& object, eng::Node* node);
    virtual void readBitmapFontOptions(const eng::JsonValue& object, eng::Node* node);
    virtual eng::Node* readScrollLayerOptions(const eng::JsonValue& object, JsonNodeType type);
    virtual eng::Node* readTiledMapOptions(const eng::JsonValue& object);
    virtual void readNestedLayoutOptions(const eng::JsonValue& object, eng::Node* node);
    virtual bool initFromJsonFile(const char* file);

    YRActionTimeline* startPlay(const char* range, bool stopAll, bool loop, eng::Node* target,
                                const TimelineCallback& callback, int trim);

    eng::RefPtr<YRActionTimeline> actionTimeline_;
};
