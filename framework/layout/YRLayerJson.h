#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/WeakRef.h"
#include "engine/data/JsonDocument.h"
#include "framework/layout/JsonNodeType.h"
#include "framework/nodes/YRLayer.h"

namespace eng {
class Label;
class ParticleSystem;
class TMXTiledMap;
namespace timeline {
class ActionTimeline;
}
}  // namespace eng
class YRButton;
class YRSkeletonAnimation;
class YRScrollLayer;
class YRSprite;
class YRActionTimeline;
class YRSpriteImageView;

// The root of one loaded layout: builds the node tree of a layout file, keeps
// a registry from node names to nodes, and plays the file's named animations.
//
// The registry holds its nodes weakly: a node removed from the tree by other
// means reads as null, never as a dangling pointer.
class YRLayerJson : public YRLayer {
public:
    using TimelineCallback = std::function<void(YRActionTimeline*)>;
    static constexpr int kTimelineTag = 32019;  // the action tag of every timeline a layout runs

    // A 1.x layout for a file with "widgetTree", a 2.x layout for any other;
    // null (with a log line) for a missing or broken file.
    static YRLayerJson* create(const char* file);

    // ---- registry ----
    int getSubNodeCount() const { return static_cast<int>(subNodes_.size()); }
    int getSubNodeIndexByKey(const std::string& name) const;
    const char* getSubKeyByNode(const eng::Node* node) const;
    const char* getSubKeyByIndex(int index) const;
    eng::Node* getSubNodeByIndex(int index) const;
    eng::Node* getSubNode(const std::string& name) const;
    YRBase* getSubBase(const std::string& name) const;
    YRSprite* getSubSprite(const std::string& name) const;
    YRSpriteImageView* getSubImageView(const std::string& name) const;
    YRLayer* getSubLayer(const std::string& name) const;
    YRButton* getSubButton(const std::string& name) const;
    eng::Label* getSubLabel(const std::string& name) const;
    YRSkeletonAnimation* getSubSkeleton(const std::string& name) const;
    YRScrollLayer* getSubScrollLayer(const std::string& name) const;
    eng::ParticleSystem* getSubParticle(const std::string& name) const;
    YRLayerJson* getSubLayerJson(const std::string& name) const;
    eng::TMXTiledMap* getSubTMXTiledMap(const std::string& name) const;

    void addSubNode(const std::string& name, eng::Node* node);
    void setSubNode(const std::string& name, eng::Node* node);
    int replaceSubNode(const std::string& name, eng::Node* node, bool copyTransform);
    void removeSubNode(const std::string& name, bool cleanup);
    YRBase* setSubNodeOnClick(const std::string& name, const YRBase::TouchCallback& callback, int effect,
                              int priority, bool swallow);
    const std::string& getJsonFileName() const { return jsonFileName_; }

    // ---- files ----
    static bool readJsonFileData(const char* file, std::string* out);
    // The parsed file, or null (the reader logged why); `flag` is set to false.
    static std::unique_ptr<eng::JsonDocument> readJsonFromFile(const char* file, bool* flag);
    static void disposeJson(std::unique_ptr<eng::JsonDocument>& json, bool flag);
    // Null past the end or for a value that is not an array.
    static const eng::JsonValue* Json_getItemAt(const eng::JsonValue* array, int index);
    // Only the literal true counts; a missing key gives `defaultValue`.
    static bool Json_getBool(const eng::JsonValue* object, const char* key, bool defaultValue);
    static bool isJson1x(const eng::JsonValue& root);

    // ---- building and playing ----
    virtual eng::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const char* skeletonFile,
                                            const char* atlasFile, bool horizontal);
    virtual void readJsonNodeCompleted(const std::string& name, eng::Node* node);
    // The plays answer the timeline they started (2.x), else null.
    virtual YRActionTimeline* playAllAnimation(bool stopAll, bool loop, eng::Node* target,
                                               const TimelineCallback& callback) = 0;
    virtual YRActionTimeline* playAnimation(const char* name, bool stopAll, bool loop, eng::Node* target,
                                            const TimelineCallback& callback) = 0;
    virtual YRActionTimeline* playAnimationOnly(const char*, bool, bool, eng::Node*, const TimelineCallback&) {
        return nullptr;
    }
    virtual YRActionTimeline* playAnimationFramesOnly(const char*, bool, bool, eng::Node*, const TimelineCallback&,
                                                      bool) {
        return nullptr;
    }
    virtual YRActionTimeline* playAnimationRelative(eng::Node*, const char*, bool, bool, const TimelineCallback&) {
        return nullptr;
    }
    virtual void stopAllAnimation() = 0;
    virtual float getAnimationDuration(const char* name) = 0;
    virtual YRActionTimeline* getActionTimeline() { return nullptr; }
    // The same timeline as the engine's kind: what a nested layout's key frame starts.
    virtual eng::timeline::ActionTimeline* getNestedTimeline() { return nullptr; }
    virtual bool initFromJson(const eng::JsonValue& root, const char* file);

protected:
    YRLayerJson() = default;

    struct Entry {
        std::string name;
        eng::WeakRef<eng::Node> node;
    };
    std::string jsonFileName_;
    std::vector<Entry> subNodes_;
};
