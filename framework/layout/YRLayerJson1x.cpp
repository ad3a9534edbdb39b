/*
 * Builds a node tree from a 1.x layout file and turns the file's key frames into engine actions.
 * Loading runs in a fixed order: sprite sheets, then the widget tree, then the animations, because
 * pictures are looked up in the sheets and animations find their nodes by name in the registry.
 * For a widget, a reader chosen by kind sets its own options, the common options follow, and the
 * children are read recursively. The finished animations are stored by name, and playing one runs
 * its stored actions on the nodes, where the action tags serve to stop or query them later.
 */
#include "framework/layout/YRLayerJson1x.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "engine/actions/ColorActions.h"
#include "engine/actions/EaseAction.h"
#include "engine/actions/Easing.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/Log.h"
#include "engine/data/JsonRead.h"
#include "engine/math/ClampToInt.h"
#include "engine/text/Label.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace json = eng::json;
using eng::JsonValue;

namespace {

// Whole-number label measures from a file. A label's texture is its area, so
// the area is capped well before it could take the memory.
constexpr int kMaxLabelArea = 4096;
constexpr int kMaxFontSize = 1024;

const JsonValue& emptyObject() {
    // Static, so the reference that optionsOf hands out stays valid after the call.
    static const eng::JsonValue empty(rapidjson::kObjectType);
    return empty;
}

const JsonValue& optionsOf(const JsonValue& widget) {
    // A widget without options is still read: it gets the default of each option instead of being
    // dropped.
    const JsonValue* options = json::getObject(widget, "options");
    return options ? *options : emptyObject();
}

std::string pathOf(const JsonValue& options, const char* key) {
    const JsonValue* data = json::getObject(options, key);
    return data ? json::getString(*data, "path") : std::string();
}

eng::Color3B colourOf(const JsonValue& options, const char* r, const char* g, const char* b) {
    // A missing channel counts as 255, so a widget with no colour options is white, which leaves
    // its picture untinted.
    return eng::Color3B(static_cast<uint8_t>(json::getInt(options, r, 255)),
                        static_cast<uint8_t>(json::getInt(options, g, 255)),
                        static_cast<uint8_t>(json::getInt(options, b, 255)));
}

// Sprites and buttons share the picture options.
void applyPictureOptions(YRSprite* sprite, const JsonValue& options) {
    sprite->setColor(colourOf(options, "colorR", "colorG", "colorB"));
    sprite->setOpacity(static_cast<uint8_t>(json::getInt(options, "opacity", 255)));
    sprite->setFlippedX(json::getBool(options, "flipX", false));
    sprite->setFlippedY(json::getBool(options, "flipY", false));
    // The width and height in the file count only when "ignoreSize" is present and false;
    // otherwise the sprite keeps the size it has.
    if (!json::getBool(options, "ignoreSize", true))
        sprite->setContentSize(eng::Size(json::getFloat(options, "width"), json::getFloat(options, "height")));
}

eng::FiniteTimeAction* eased(eng::ActionInterval* action, int tweenType) {
    const eng::EasingType easing = eng::easing::fromTweenType(tweenType);
    // Linear needs no wrapper, so the action goes into the sequence as it is.
    if (easing == eng::EasingType::Linear) return action;
    return eng::EaseAction::create(action, easing);
}

}  // namespace

YRLayerJson1x* YRLayerJson1x::create(const char* file) {
    auto* layout = new YRLayerJson1x();
    // The layout enters the autorelease pool only after a successful load, so a failed one can be
    // deleted directly here.
    if (!layout->initFromJsonFile(file)) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

bool YRLayerJson1x::initFromJsonFile(const char* file) {
    if (!file) return false;
    eng::JsonDocument json;
    if (!json.parseFile(file)) return false;  // logged by the reader
    return initFromJson(json.root(), file);
}

eng::Node* YRLayerJson1x::createJsonNodeByType(const std::string& name, JsonNodeType type, const char* skeletonFile,
                                               const char* atlasFile, bool horizontal) {
    // The base factory makes the node. Cascading is switched on for it so that tinting or fading a
    // parent also reaches its children.
    eng::Node* node = YRLayerJson::createJsonNodeByType(name, type, skeletonFile, atlasFile, horizontal);
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

bool YRLayerJson1x::initFromJson(const JsonValue& root, const char* file) {
    // The base call clears the children and the registry, so it has to come before anything is
    // read below.
    if (!eng::Layer::init() || !YRLayerJson::initFromJson(root, file)) return false;
    animations_.clear();
    useSpriteFrames_ = false;

    const std::string folder = YRUtils::getFilePath(file ? file : "");
    const JsonValue* sheets = json::getArray(root, "textures");
    const JsonValue* pictures = json::getArray(root, "texturesPng");
    // Sheet mode needs the two lists to pair up one to one. With two sheets and one picture, for
    // example, nothing is loaded here and image paths are read as plain files.
    if (sheets && pictures && json::size(*sheets) > 0 && json::size(*sheets) == json::size(*pictures)) {
        useSpriteFrames_ = true;
        for (size_t i = 0; i < json::size(*sheets); ++i) {
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                folder + json::asString(*json::item(*sheets, i)), folder + json::asString(*json::item(*pictures, i)));
        }
    }

    const JsonValue* tree = json::getObject(root, "widgetTree");
    // The layout itself stands in as the node of the top widget, so the file's root options land
    // on this object and its children become direct children.
    if (tree) readJsonNode(*tree, this);

    if (const JsonValue* animation = json::getObject(root, "animation")) {
        // Must follow the tree: readAnimation finds its nodes through the registry, which is
        // filled while the tree is read.
        for (const JsonValue& action : json::items(json::find(*animation, "actionlist"))) readAnimation(action);
    }
    return true;
}

// ---- the tree ----

eng::Node* YRLayerJson1x::createAndReadJsonNode(const JsonValue& widget) {
    const JsonNodeType type = jsonNodeTypeFromClassName(json::getString(widget, "classname"));
    if (type == JsonNodeType::None) return nullptr;
    const JsonValue& options = optionsOf(widget);
    const std::string name = json::getString(options, "name");
    eng::Node* node = nullptr;
    // These kinds cannot be made yet, because their factory arguments (skeleton files or scroll
    // direction) come from the options. They enter readJsonNode as null and their reader makes the
    // node.
    const bool madeByOptions =
        type == JsonNodeType::SpineView || type == JsonNodeType::ScrollView || type == JsonNodeType::ListView ||
        type == JsonNodeType::PageView;
    if (!madeByOptions) {
        node = createJsonNodeByType(name, type, nullptr, nullptr, false);
        if (!node) return nullptr;
    }
    eng::Node* result = readJsonNode(widget, node);
    // Called even when the reader left the widget out, in which case the result is null.
    readJsonNodeCompleted(name, result);
    return result;
}

eng::Node* YRLayerJson1x::readJsonNode(const JsonValue& widget, eng::Node* node) {
    node = readJsonNodeOptions(widget, node);
    // Leaving a widget out also leaves out its whole subtree, as the children are read only below
    // this point.
    if (!node) return nullptr;
    for (const JsonValue& childWidget : json::items(json::find(widget, "children"))) {
        eng::Node* child = createAndReadJsonNode(childWidget);
        if (!child) continue;
        node->addChild(child);
        // Positions in the file are relative to the parent's anchor point.
        const eng::Vec2 anchor = node->getAnchorPoint();
        const eng::Size& size = node->getContentSize();
        // Example: in a 200 by 100 parent anchored at (0.5, 0.5), a child at (10, -20) in the file
        // moves by (100, 50) and ends up at (110, 30). The parent's size and anchor must already
        // be set, which is why its options are read before its children.
        child->setPosition(child->getPosition() + eng::Vec2(anchor.x * size.width, anchor.y * size.height));
        // readJsonNodeOptions saved the position before this shift, so it has to be saved again.
        if (YRBase* base = YRBase::convertToYRBase(child)) base->saveCurrentPosition();
        // By now the child's own children have been added to it, so they are there to be taken
        // over as scroll items.
        if (layout_kinds::isScrollLayer(child)) layout_kinds::takeScrollItems(child);
    }
    // Waits until the loop has added and placed the children of the list.
    if (jsonNodeTypeFromClassName(json::getString(widget, "classname")) == JsonNodeType::ListView)
        layout_kinds::startListAtTop(node);
    return node;
}

namespace {

// What one kind's reader gets: the widget's options and measures.
struct KindRead {
    // The references point at the caller's locals and at the parsed JSON, so a KindRead is good
    // for one reader call and must not be kept.
    YRLayerJson1x& layout;
    const JsonValue& options;
    JsonNodeType type;
    const std::string& name;
    float width, height;
};
// Fills in the kind's own options; answers the node to go on with (a reader
// may make it), or null to leave the widget out.
using KindReader = eng::Node* (*)(const KindRead& read, eng::Node* node);

eng::Node* readImageView(const KindRead& read, eng::Node* node) {
    auto* sprite = dynamic_cast<YRSprite*>(node);
    // An overriding factory may supply another kind of node; it then skips the picture options but
    // still gets the common ones. The other readers that receive a ready node do the same.
    if (!sprite) return node;
    const std::string path = pathOf(read.options, "fileNameData");
    if (!path.empty()) {
        // In sheet mode the path is the name of a frame in a loaded sheet, not a file to open.
        if (read.layout.usesSpriteFrames()) {
            sprite->initWithSpriteFrameName(path);
        } else {
            sprite->initWithFile(path.c_str(), true);
        }
    }
    // Comes after the picture is loaded, so that a size given in the file is the last one set.
    applyPictureOptions(sprite, read.options);
    return node;
}

eng::Node* readButton(const KindRead& read, eng::Node* node) {
    auto* button = dynamic_cast<YRButton*>(node);
    if (!button) return node;
    const JsonValue& options = read.options;
    const std::string normal = pathOf(options, "normalData");
    if (!normal.empty()) {
        // The file name is recorded in both modes, while the picture shown comes either from a
        // sheet or from the file.
        button->setNormalFileName(normal.c_str());
        if (read.layout.usesSpriteFrames()) {
            button->initWithSpriteFrameName(normal);
        } else {
            button->initWithFile(normal.c_str(), true);
        }
    }
    const std::string pressed = pathOf(options, "pressedData");
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed.c_str());
        button->noClickMoveEffect();  // the pressed image replaces the tint
    }
    const std::string disabled = pathOf(options, "disabledData");
    if (!disabled.empty()) button->setDisabledFileName(disabled.c_str());
    // A title needs both its text and a font name; with only one of them the button stays without
    // one.
    if (json::hasKey(options, "text") && json::hasKey(options, "fontName")) {
        button->setTitle(json::getString(options, "text").c_str(), json::getString(options, "fontName").c_str(),
                         json::getFloat(options, "fontSize", 20.0f),
                         colourOf(options, "textColorR", "textColorG", "textColorB"));
    }
    applyPictureOptions(button, options);
    return node;
}

eng::Node* readPanel(const KindRead& read, eng::Node* node) {
    auto* layer = dynamic_cast<YRLayer*>(node);
    if (!layer) return node;
    // The children's positions are offset by this size, so it must be set before they are read.
    layer->setContentSize(eng::Size(read.width, read.height));
    if (json::getBool(read.options, "clipAble", false))
        layer->setClipArea(eng::Rect(0, 0, read.width, read.height), false);
    return node;
}

// Scroll, list and page views are made here, once their direction is known.
eng::Node* readScrollKind(const KindRead& read, eng::Node*) {
    // Only a direction of 1 makes the view vertical. A missing direction reads as 2 and so gives a
    // horizontal one.
    const bool horizontal = json::getInt(read.options, "direction", 2) != 1;
    // Goes through the layout's virtual factory, so overrides and the cascade settings apply here
    // as they do for the other kinds.
    eng::Node* node = read.layout.createJsonNodeByType(read.name, read.type, nullptr, nullptr, horizontal);
    if (!node) return nullptr;
    node->setContentSize(eng::Size(read.width, read.height));
    if (json::getBool(read.options, "editorClipAble", false)) layout_kinds::setScrollClip(node);
    layout_kinds::setScrollPageMode(node, read.type == JsonNodeType::PageView);
    return node;
}

eng::Node* readLabel(const KindRead& read, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    const JsonValue& options = read.options;
    // A copy of the label's font settings: the size and font changed below take effect only once
    // setTTFConfig hands it back.
    eng::TTFConfig config = label->getTTFConfig();
    const float areaWidth = json::getFloat(options, "areaWidth");
    const float areaHeight = json::getFloat(options, "areaHeight");
    // Both measures must be non-zero to fix the area: 300 by 0 leaves the label unbounded, while
    // 5000 by 100 is capped to 4096 by 100.
    if (areaWidth != 0.0f && areaHeight != 0.0f)
        label->setDimensions(static_cast<float>(eng::clampToInt(areaWidth, 0, kMaxLabelArea)),
                             static_cast<float>(eng::clampToInt(areaHeight, 0, kMaxLabelArea)));
    label->setTextColor(eng::Color4B(colourOf(options, "colorR", "colorG", "colorB"), 255));
    label->setOpacity(static_cast<uint8_t>(json::getInt(options, "opacity", 255)));
    // Clamped to 0 to 1024, so a size of 2000 in the file becomes 1024.
    config.fontSize = static_cast<float>(eng::clampToInt(json::getFloat(options, "fontSize", 20.0f), 0, kMaxFontSize));
    if (json::hasKey(options, "fontName")) config.fontFilePath = json::getString(options, "fontName");
    label->setAlignment(static_cast<eng::TextHAlignment>(json::getInt(options, "hAlignment", 1)),
                        static_cast<eng::TextVAlignment>(json::getInt(options, "vAlignment", 1)));
    label->setTTFConfig(config);
    label->setString(json::getString(options, "text"));
    return node;
}

// A skeleton's files ride in the widget's custom property.
eng::Node* readSpineView(const KindRead& read, eng::Node*) {
    eng::JsonDocument custom;
    // The property is a string that itself holds JSON. If it does not parse, the widget is left
    // out.
    if (!custom.parse(json::getString(read.options, "customProperty"), "customProperty")) return nullptr;
    const std::string skeleton = json::getString(custom.root(), "JsonFile");
    const std::string atlas = json::getString(custom.root(), "AtlasFile");
    if (skeleton.empty() || atlas.empty()) {
        eng::logWarn("YRUtils", "%s: %s %s", "YRLayerJson1x", "skeleton without files skipped:", read.name.c_str());
        return nullptr;
    }
    eng::Node* node = read.layout.createJsonNodeByType(read.name, read.type, skeleton.c_str(), atlas.c_str(), false);
    if (!node) return nullptr;
    // The skin is chosen before the animation starts. Both are optional, and "AniLoop" matters
    // only together with "Animation".
    if (json::hasKey(custom.root(), "Skin")) layout_kinds::setSkeletonSkin(node, json::getString(custom.root(), "Skin"));
    if (json::hasKey(custom.root(), "Animation"))
        layout_kinds::playSkeletonAnimation(node, json::getString(custom.root(), "Animation"),
                                            json::getBool(custom.root(), "AniLoop", false));
    return node;
}

eng::Node* readBitmapFontLabel(const KindRead& read, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    const JsonValue& options = read.options;
    label->setColor(colourOf(options, "colorR", "colorG", "colorB"));
    label->setOpacity(static_cast<uint8_t>(json::getInt(options, "opacity", 255)));
    label->setBMFontFilePath(pathOf(options, "fileNameData"));
    label->setString(json::getString(options, "text"));
    // Follows the font and the text, so a fixed size from the file is set after both.
    if (!json::getBool(options, "ignoreSize", true)) label->setContentSize(eng::Size(read.width, read.height));
    return node;
}

// One reader per kind of the 1.x format; the 2.x kinds have none here.
KindReader readerFor(JsonNodeType type) {
    static const std::map<JsonNodeType, KindReader> kReaders = {
        {JsonNodeType::ImageView, &readImageView},   {JsonNodeType::Button, &readButton},
        {JsonNodeType::Panel, &readPanel},           {JsonNodeType::ScrollView, &readScrollKind},
        {JsonNodeType::ListView, &readScrollKind},   {JsonNodeType::PageView, &readScrollKind},
        {JsonNodeType::Label, &readLabel},           {JsonNodeType::SpineView, &readSpineView},
        {JsonNodeType::LabelBMFont, &readBitmapFontLabel},
    };
    // A kind without a reader is not an error: readJsonNodeOptions then applies just the common
    // options to the node it was given.
    auto found = kReaders.find(type);
    return found == kReaders.end() ? nullptr : found->second;
}

}  // namespace

eng::Node* YRLayerJson1x::readJsonNodeOptions(const JsonValue& widget, eng::Node* node) {
    const JsonValue& options = optionsOf(widget);
    const JsonNodeType type = jsonNodeTypeFromClassName(json::getString(widget, "classname"));
    const std::string name = json::getString(options, "name");
    const float width = json::getFloat(options, "width");
    const float height = json::getFloat(options, "height");
    // The reader's answer replaces `node`, which is how the scroll and skeleton kinds, passed in
    // as null, get theirs.
    if (KindReader reader = readerFor(type)) node = reader(KindRead{*this, options, type, name, width, height}, node);
    if (!node) return nullptr;

    node->setLocalZOrder(json::getInt(options, "ZOrder", 0));
    // This is the raw position from the file; readJsonNode adds the parent's anchor offset once
    // the node has been added to its parent.
    node->setPosition(json::getFloat(options, "x"), json::getFloat(options, "y"));
    node->setScaleX(json::getFloat(options, "scaleX", 1.0f));
    node->setScaleY(json::getFloat(options, "scaleY", 1.0f));
    // Without anchor options the node is anchored at its centre.
    node->setAnchorPoint(eng::Vec2(json::getFloat(options, "anchorPointX", 0.5f), json::getFloat(options, "anchorPointY", 0.5f)));
    node->setRotation(json::getFloat(options, "rotation"));
    node->setTag(json::getInt(options, "tag", 0));
    node->setVisible(json::getBool(options, "visible", true));
    if (type == JsonNodeType::SpineView && !json::getBool(options, "ignoreSize", true))
        layout_kinds::setSkeletonTouchSize(node, eng::Size(width, height));
    // Taken after the common options are set, so the saved state includes them.
    if (YRBase* base = YRBase::convertToYRBase(node)) base->saveCurrentProperties();
    // The top widget is the layout itself, so it is neither registered nor renamed.
    if (node != this) {
        addSubNode(name, node);
        node->setName(name);
    }
    return node;
}

// ---- animations ----

void YRLayerJson1x::readAnimation(const JsonValue& action) {
    const std::string name = json::getString(action, "name");
    if (name.empty()) return;
    const bool loop = json::getBool(action, "loop", false);
    const float unit = json::getFloat(action, "unittime", 0.1f);
    YRJsonAnimation animation;
    animation.loop = loop;
    for (const JsonValue& entry : json::items(json::find(action, "actionnodelist"))) {
        // The first node registered under the name is used. An entry whose node is unknown is
        // skipped, and the rest of the animation still loads.
        eng::Node* node = getSubNode(json::getString(entry, "name"));
        if (!node) continue;
        const eng::Node* parent = node->getParent();
        // The same offset that readJsonNode gives child positions. It is worked out once at load,
        // so resizing the parent later does not move the stored key positions.
        const eng::Vec2 parentAnchor =
            parent ? eng::Vec2(parent->getAnchorPoint().x * parent->getContentSize().width,
                               parent->getAnchorPoint().y * parent->getContentSize().height)
                   : eng::Vec2();
        std::vector<eng::FiniteTimeAction*> segments;
        int previous = 0;
        int lastFrame = 0;
        for (const JsonValue& frame : json::items(json::find(entry, "actionframelist"))) {
            // Durations are the gaps between frame ids times the unit. With a unit of 0.1, ids 0,
            // 10 and 25 give 0, 1.0 and 1.5 seconds; an id lower than the one before gives 0, so
            // that pose is set at once.
            const int frameId = json::getInt(frame, "frameid", 0);
            // 64 bits: frame ids from the file may sit at both ends of int.
            const float duration = static_cast<float>(std::max<int64_t>(0, int64_t(frameId) - previous)) * unit;
            const eng::Vec2 position = eng::Vec2(json::getFloat(frame, "positionx"), json::getFloat(frame, "positiony")) +
                                       parentAnchor;
            // Position, rotation, scale and opacity change together over the segment. An option
            // missing from the frame is driven to its default, not held at its previous value.
            auto* step = eng::Spawn::create(
                eng::MoveTo::create(duration, position), eng::RotateTo::create(duration, json::getFloat(frame, "rotation")),
                eng::ScaleTo::create(duration, json::getFloat(frame, "scalex", 1.0f), json::getFloat(frame, "scaley", 1.0f)),
                eng::FadeTo::create(duration, static_cast<uint8_t>(json::getInt(frame, "opacity", 255))));
            // The tween type of a frame shapes the segment that leads to it, not the one that
            // leaves it.
            segments.push_back(eased(step, json::getInt(frame, "tweenType", 0)));
            previous = frameId;
            lastFrame = frameId;
        }
        if (segments.empty()) continue;
        eng::ActionInterval* track = eng::Sequence::create(segments);
        // Looping is built into the stored action here, which is why the play methods ignore their
        // loop argument.
        eng::Action* runnable = loop ? static_cast<eng::Action*>(eng::RepeatForever::create(track)) : track;
        // The tag goes on the outermost action, since that is the one the node runs and the one
        // looked up by tag when stopping.
        runnable->setTag(json::getInt(entry, "ActionTag", 0));
        animation.tracks.push_back({node, runnable});
        // Last frame id times the unit: with the ids 0, 10 and 25 above that is 2.5 seconds. The
        // longest track sets the length of the animation.
        animation.duration = std::max(animation.duration, static_cast<float>(lastFrame) * unit);
    }
    // An animation with no usable track is not stored, so it also cannot replace an earlier one of
    // the same name.
    if (animation.tracks.empty()) return;
    animations_[name] = std::move(animation);  // a later animation of the same name replaces it
}

const YRJsonAnimation* YRLayerJson1x::findAnimation(const char* name) const {
    if (!name) return nullptr;
    auto found = animations_.find(name);
    // Points into the stored map, so it must not be kept across another load, which clears the
    // map.
    return found == animations_.end() ? nullptr : &found->second;
}

YRActionTimeline* YRLayerJson1x::playAnimation(const char* name, bool stopAll, bool /*loop*/, eng::Node* /*target*/,
                                               const TimelineCallback& /*callback*/) {
    const YRJsonAnimation* animation = findAnimation(name);
    if (!animation) return nullptr;
    for (const YRJsonAnimation::Track& track : animation->tracks) {
        eng::Node* node = track.node.get();
        if (!node) continue;
        // The stored action object is run again on each play, so a run still in progress has to be
        // stopped first. With `stopAll` the node's unrelated actions end too; otherwise only the
        // one with this track's tag does.
        if (stopAll) {
            node->stopAllActions();
        } else {
            node->stopActionByTag(track.action->getTag());
        }
        node->runAction(track.action.get());
    }
    return nullptr;  // 1.x animations have no timeline
}

YRActionTimeline* YRLayerJson1x::playAllAnimation(bool stopAll, bool /*loop*/, eng::Node* /*target*/,
                                                  const TimelineCallback& /*callback*/) {
    // The loop value passed here has no effect; whether an animation repeats was settled when it
    // was read.
    for (const auto& entry : animations_) playAnimation(entry.first.c_str(), stopAll, true, nullptr, nullptr);
    return nullptr;
}

void YRLayerJson1x::stopAnimation(const char* name) {
    // Nodes stay in the pose they had reached, because stopping removes the action and resets
    // nothing.
    const YRJsonAnimation* animation = findAnimation(name);
    if (!animation) return;
    for (const YRJsonAnimation::Track& track : animation->tracks)
        if (eng::Node* node = track.node.get()) node->stopActionByTag(track.action->getTag());
}

void YRLayerJson1x::stopAllAnimation() {
    for (const auto& entry : animations_) stopAnimation(entry.first.c_str());
}

bool YRLayerJson1x::isAnimationPlaying(const char* name) const {
    const YRJsonAnimation* animation = findAnimation(name);
    if (!animation) return false;
    for (const YRJsonAnimation::Track& track : animation->tracks) {
        eng::Node* node = track.node.get();
        // One live node with a matching tag is enough. The test goes by tag alone, so another
        // action with the same tag on that node counts as well.
        if (node && node->getActionByTag(track.action->getTag())) return true;
    }
    return false;
}

bool YRLayerJson1x::isAnimationLoop(const char* name) const {
    const YRJsonAnimation* animation = findAnimation(name);
    return animation && animation->loop;
}

float YRLayerJson1x::getAnimationDuration(const char* name) {
    const YRJsonAnimation* animation = findAnimation(name);
    // For a looping animation this is the length of one pass. An unknown or null name gives 0.
    return animation ? animation->duration : 0.0f;
}

std::vector<std::string> YRLayerJson1x::getAnimationNames() const {
    // Copies of the names, so the list stays usable after the layout is loaded again or destroyed.
    std::vector<std::string> names;
    for (const auto& entry : animations_) names.push_back(entry.first);
    return names;
}
