/*
 * Builds a node tree from a 2.x JSON document and plays the timeline stored beside it.
 * initFromJson refuses a file that is already being read, walks the objects under "ObjectData"
 * recursively, then creates the timeline. Each object passes through createAndReadJsonNode,
 * readJsonNode and readJsonNodeOptions, and its children are attached once their own subtrees are
 * complete. The play methods leave the stored timeline idle and run a tagged clone of it, and that
 * tag is how stopAllAnimation finds the clones again.
 */
#include "framework/layout/YRLayerJson2x.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/JsonRead.h"
#include "engine/platform/FileUtils.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/nodes/YRSpriteImageView.h"

namespace json = eng::json;
using eng::JsonValue;

namespace {

constexpr const char* kTag = "YRUtils";

// The files being read on this thread, outermost first: a nested layout
// that is already among them would include itself.
thread_local std::vector<std::string> t_readingFiles;

// Marks a file as being read for as long as the object lives, so every return path takes the mark
// off again. Scopes nest, hence the last entry is always the one this object pushed.
class ReadingFile {
public:
    explicit ReadingFile(const std::string& key) { t_readingFiles.push_back(key); }
    ~ReadingFile() { t_readingFiles.pop_back(); }
};

// Uses the resolved path, so that two spellings of one file compare equal. A name that cannot be
// resolved stands for itself.
std::string fileKey(const char* file) {
    const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? std::string(file) : full;
}

bool isScrollKind(JsonNodeType type) {
    return type == JsonNodeType::ScrollView || type == JsonNodeType::ListView || type == JsonNodeType::PageView;
}

}  // namespace

// The layout is handed to the autorelease pool only after a successful read; until then it is
// owned here and deleted directly.
YRLayerJson2x* YRLayerJson2x::create(const char* file) {
    auto* layout = new YRLayerJson2x();
    if (!layout->initFromJsonFile(file)) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

bool YRLayerJson2x::initFromJsonFile(const char* file) {
    if (!file || !*file) return false;
    eng::JsonDocument json;
    if (!json.parseFile(file)) return false;  // logged by the reader
    return initFromJson(json.root(), file);
}

bool YRLayerJson2x::initFromJson(const JsonValue& root, const char* file) {
    if (!eng::Layer::init() || !YRLayerJson::initFromJson(root, file)) return false;
    // Dropped before the checks below, so that a repeated read which stops at one of them does not
    // keep the previous file's timeline.
    actionTimeline_.reset();
    const std::string key = fileKey(file ? file : "");
    // Must run before this file's own key is pushed, or every file would find itself. If a
    // includes b and b includes a, the second read of a stops here and logs "a -> b -> a".
    // Including one file twice side by side is fine, because the first read has removed its key by
    // then.
    if (std::find(t_readingFiles.begin(), t_readingFiles.end(), key) != t_readingFiles.end()) {
        std::string chain;
        for (const std::string& f : t_readingFiles) chain += f + " -> ";
        eng::logWarn(kTag, "%s: %s %s%s", "YRLayerJson2x", "layout includes itself, not read again:", chain.c_str(),
                     key.c_str());
        return false;
    }
    ReadingFile reading(key);

    const JsonValue* outer = json::getObject(root, "Content");
    const JsonValue* content = outer ? json::getObject(*outer, "Content") : nullptr;
    if (!content) {
        eng::logWarn(kTag, "%s: %s %s", "YRLayerJson2x", "no \"Content\".\"Content\" in", file ? file : "");
        return false;
    }
    if (const JsonValue* tree = json::getObject(*content, "ObjectData")) readJsonNode(*tree, this, 0);

    // Comes after the tree, so the nodes are in place when gotoFrame is given this layout. A null
    // timeline is no failure: the layout still loads, its play methods return null and its
    // duration is 0.
    if (YRActionTimeline* timeline = YRActionTimeline::createActionTimeline(*content)) {
        timeline->setTag(YRActionTimeline::kTag);
        actionTimeline_ = timeline;
        timeline->gotoFrame(this);
    }
    return true;
}

eng::Node* YRLayerJson2x::createJsonNodeByType(const std::string& name, JsonNodeType type, const char* skeletonFile,
                                               const char* atlasFile, bool horizontal) {
    eng::Node* node = nullptr;
    switch (type) {
        case JsonNodeType::SpriteImageView: node = YRSpriteImageView::create(); break;
        // Only an empty, initialised layout is made here; readJsonNodeOptions later passes it to
        // readNestedLayoutOptions together with the object.
        case JsonNodeType::ProjectNode: {
            auto* nested = new YRLayerJson2x();
            if (nested->init()) {
                nested->autorelease();
                node = nested;
            } else {
                delete nested;
            }
            break;
        }
        default: node = YRLayerJson::createJsonNodeByType(name, type, skeletonFile, atlasFile, horizontal); break;
    }
    // Cascading lets a colour or opacity set on a parent reach its children, which is off unless
    // enabled on each node.
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// ---- the tree ----

eng::Node* YRLayerJson2x::createAndReadJsonNode(const JsonValue& object, int depth) {
    const JsonNodeType type = jsonNodeTypeFromCType(json::getString(object, "ctype"));
    if (type == JsonNodeType::None) return nullptr;
    const std::string name = json::getString(object, "Name");
    eng::Node* node = nullptr;
    // These kinds are created by their option readers, which take no node, so making one here
    // would only leave an unused node behind. They enter readJsonNode with a null node.
    const bool madeByOptions = type == JsonNodeType::SpineView || isScrollKind(type) ||
                               type == JsonNodeType::Particle || type == JsonNodeType::TiledMap;
    if (!madeByOptions) {
        node = createJsonNodeByType(name, type, nullptr, nullptr, false);
        if (!node) return nullptr;
    }
    eng::Node* result = readJsonNode(object, node, depth);
    readJsonNodeCompleted(name, result);
    return result;
}

eng::Node* YRLayerJson2x::readJsonNode(const JsonValue& object, eng::Node* node, int depth) {
    // The tree's root is level 0, so with a limit of 64 an object on level 64 is still read and
    // one on level 65 is refused. The parent gets null for it and carries on with the next child.
    if (depth > kMaxNodeDepth) {
        eng::logWarn(kTag, "%s: %s %d", "YRLayerJson2x", "node objects nested too deep, skipped below level",
                     kMaxNodeDepth);
        return nullptr;
    }
    // The option reader may return a different node from the one passed in, so everything after
    // this has to use the returned one.
    node = readJsonNodeOptions(object, node);
    if (!node) return nullptr;
    int z = 0;
    for (const JsonValue& childObject : json::items(json::find(object, "Children"))) {
        eng::Node* child = createAndReadJsonNode(childObject, depth + 1);
        if (!child) continue;
        // Raised only for children that were really made: if the second of three yields null, the
        // others get 10 and 20, without a gap.
        z += kChildZStep;
        node->addChild(child, z);
        // Saved after addChild, so the stored properties are those of the child in its parent. The
        // child's whole subtree has been read by then, which also lets takeScrollItems below find
        // its items.
        if (YRBase* base = YRBase::convertToYRBase(child)) base->saveCurrentProperties();
        if (layout_kinds::isScrollLayer(child)) layout_kinds::takeScrollItems(child);
    }
    // Waits until the loop has added all children, since the starting position depends on the
    // items being there.
    if (jsonNodeTypeFromCType(json::getString(object, "ctype")) == JsonNodeType::ListView)
        layout_kinds::startListAtTop(node);
    return node;
}

eng::Node* YRLayerJson2x::readJsonNodeOptions(const JsonValue& object, eng::Node* node) {
    const JsonNodeType type = jsonNodeTypeFromCType(json::getString(object, "ctype"));
    switch (type) {
        case JsonNodeType::None: return node;  // the file's root: only its children count
        case JsonNodeType::Panel: readLayerOptions(object, node); break;
        case JsonNodeType::ImageView: node = readSpriteOptions(object, node); break;
        case JsonNodeType::Button: node = readButtonOptions(object, node); break;
        case JsonNodeType::Label: readTextOptions(object, node); break;
        case JsonNodeType::SpineView: node = readSkeletonOptions(object); break;
        case JsonNodeType::LabelBMFont: readBitmapFontOptions(object, node); break;
        case JsonNodeType::ScrollView:
        case JsonNodeType::ListView:
        case JsonNodeType::PageView: node = readScrollLayerOptions(object, type); break;
        case JsonNodeType::SpriteImageView: node = readImageViewOptions(object, node); break;
        case JsonNodeType::Particle: node = readParticleOptions(object); break;
        case JsonNodeType::ProjectNode: readNestedLayoutOptions(object, node); break;
        case JsonNodeType::TiledMap: node = readTiledMapOptions(object); break;
    }
    if (!node) return nullptr;
    const std::string name = json::getString(object, "Name");
    node->setName(name);
    readGeneralOptions(object, node, type);
    // A root object with a type of its own arrives here with the layout itself as node, which must
    // not be registered as its own sub node.
    if (node != this) addSubNode(name, node);
    return node;
}

// ---- playing ----

namespace {
// How much of a clone is cut away before it plays. Both trimming values lead to
// removeOtherAnimationTimeline, and only kTrimFrames sets its second argument to true.
enum Trim { kNoTrim = 0, kTrimTracks = 1, kTrimFrames = 2 };
}

// Common path of the plays that may run on the layout itself. A null range means all frames from
// frame 0, and it has to come with kNoTrim, because trimming needs a range name.
YRActionTimeline* YRLayerJson2x::startPlay(const char* range, bool stopAll, bool loop, eng::Node* target,
                                           const TimelineCallback& callback, int trim) {
    if (!actionTimeline_) return nullptr;
    if (stopAll) {
        stopAllAnimation();
        actionTimeline_->stopAllNodeAction(this);
    }
    YRActionTimeline* clone = actionTimeline_->clone();
    clone->setTag(YRActionTimeline::kTag);
    if (trim != kNoTrim) clone->removeOtherAnimationTimeline(range, trim == kTrimFrames);
    if (target) {
        clone->setAnimationTarget(target);
        target->runAction(clone);
    } else {
        runAction(clone);
    }
    // Called when the clone is already attached to its node but has not been sent to a frame, so
    // the callback can still set it up before playback begins.
    if (callback) callback(clone);
    if (range) {
        clone->play(range, loop);
    } else {
        clone->gotoFrameAndPlay(0, loop);
    }
    return clone;
}

YRActionTimeline* YRLayerJson2x::playAllAnimation(bool stopAll, bool loop, eng::Node* target,
                                                  const TimelineCallback& callback) {
    return startPlay(nullptr, stopAll, loop, target, callback, kNoTrim);
}

YRActionTimeline* YRLayerJson2x::playAnimation(const char* name, bool stopAll, bool loop, eng::Node* target,
                                               const TimelineCallback& callback) {
    if (!name || !*name) return playAllAnimation(stopAll, loop, target, nullptr);
    return startPlay(name, stopAll, loop, target, callback, kNoTrim);
}

YRActionTimeline* YRLayerJson2x::playAnimationOnly(const char* name, bool stopAll, bool loop, eng::Node* target,
                                                   const TimelineCallback& callback) {
    return playAnimationFramesOnly(name, stopAll, loop, target, callback, false);
}

YRActionTimeline* YRLayerJson2x::playAnimationFramesOnly(const char* name, bool stopAll, bool loop,
                                                         eng::Node* target, const TimelineCallback& callback,
                                                         bool framesOnly) {
    // Unlike playAnimation, this passes the callback on when there is no name. Nothing is trimmed
    // then, as no range is given.
    if (!name || !*name) return playAllAnimation(stopAll, loop, target, callback);
    return startPlay(name, stopAll, loop, target, callback, framesOnly ? kTrimFrames : kTrimTracks);
}

YRActionTimeline* YRLayerJson2x::playAnimationRelative(eng::Node* target, const char* name, bool stopAll, bool loop,
                                                       const TimelineCallback& callback) {
    if (!actionTimeline_ || !target) return nullptr;
    // Stops every action on the target, not just tagged timelines, and leaves clones running on
    // the layout or on other nodes alone.
    if (stopAll) target->stopAllActions();
    YRActionTimeline* clone = actionTimeline_->clone();
    clone->setTag(YRActionTimeline::kTag);
    const bool named = name && *name;
    if (named) clone->removeOtherAnimationTimeline(name, true);
    clone->setAnimationTarget(target);
    // Done before the clone runs, so its position frames are already shifted when the first one is
    // applied.
    clone->setPositionFrameRelative(target);
    target->runAction(clone);
    if (callback) callback(clone);
    if (named) {
        clone->play(name, loop);
    } else {
        clone->gotoFrameAndPlay(0, loop);
    }
    return clone;
}

// Reaches the clones that run on this layout node. A clone started with another target is an
// action of that target and is not found by this call.
void YRLayerJson2x::stopAllAnimation() { stopAllActionsByTag(YRActionTimeline::kTag); }

float YRLayerJson2x::getAnimationDuration(const char* name) {
    return actionTimeline_ ? actionTimeline_->getAnimationDuration(name) : 0.0f;
}
