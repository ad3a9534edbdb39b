/*
 * Keeps the registry that maps layout names to nodes, and supplies the JSON helpers and the
 * default node factory that layout readers build on. A reader calls initFromJson first, which
 * empties the tree and the registry, and then registers nodes through addSubNode as it builds.
 * Lookups go from name to index to node, and the typed getters cast the result, so an unknown
 * name, a node that is gone and a node of another kind all read as null. Entries stay in the order
 * they were added.
 */
#include "framework/layout/YRLayerJson.h"

#include "engine/base/Log.h"
#include "engine/data/JsonRead.h"
#include "engine/text/Label.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/nodes/TMXTiledMap.h"
#include "engine/platform/FileUtils.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/nodes/YRSpriteImageView.h"
#include "framework/widgets/YRScrollLayer.h"

bool YRLayerJson::isJson1x(const eng::JsonValue& root) {
    // The object test must come first, because HasMember may only be asked of a JSON object.
    return root.IsObject() && root.HasMember("widgetTree");
}

bool YRLayerJson::readJsonFileData(const char* file, std::string* out) {
    return file && eng::FileUtils::getInstance()->getStringFromFile(file, out);
}

std::unique_ptr<eng::JsonDocument> YRLayerJson::readJsonFromFile(const char* file, bool* flag) {
    if (flag) *flag = false;
    if (!file) return nullptr;
    auto json = std::make_unique<eng::JsonDocument>();
    if (!json->parseFile(file)) return nullptr;
    return json;
}

void YRLayerJson::disposeJson(std::unique_ptr<eng::JsonDocument>& json, bool /*flag*/) { json.reset(); }

const eng::JsonValue* YRLayerJson::Json_getItemAt(const eng::JsonValue* array, int index) {
    // A negative index is refused before the cast, since -1 as size_t would become a huge
    // position.
    if (!array || !array->IsArray() || index < 0) return nullptr;
    return eng::json::item(*array, static_cast<size_t>(index));
}

bool YRLayerJson::Json_getBool(const eng::JsonValue* object, const char* key, bool defaultValue) {
    if (!object || !object->IsObject() || !key) return defaultValue;
    return eng::json::getBool(*object, key, defaultValue);
}

bool YRLayerJson::initFromJson(const eng::JsonValue& /*root*/, const char* file) {
    jsonFileName_ = file ? file : "";
    // Loading again into the same layout starts from nothing, so names from the previous load
    // cannot be found afterwards.
    removeAllChildrenWithCleanup(true);
    subNodes_.clear();
    return true;
}

// ---- registry ----

int YRLayerJson::getSubNodeIndexByKey(const std::string& name) const {
    // Names are not kept unique: with duplicates the first one added wins, and later ones can be
    // reached only by index or by node.
    for (size_t i = 0; i < subNodes_.size(); ++i)
        if (subNodes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const char* YRLayerJson::getSubKeyByNode(const eng::Node* node) const {
    if (!node) return nullptr;
    for (const Entry& entry : subNodes_)
        if (entry.node.get() == node) return entry.name.c_str();
    return nullptr;
}

const char* YRLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return subNodes_[static_cast<size_t>(index)].name.c_str();
}

eng::Node* YRLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return subNodes_[static_cast<size_t>(index)].node.get();
}

eng::Node* YRLayerJson::getSubNode(const std::string& name) const {
    // An unknown name arrives as index -1, which getSubNodeByIndex answers with null.
    return getSubNodeByIndex(getSubNodeIndexByKey(name));
}

YRBase* YRLayerJson::getSubBase(const std::string& name) const { return convertToYRBase(getSubNode(name)); }
YRSprite* YRLayerJson::getSubSprite(const std::string& name) const { return dynamic_cast<YRSprite*>(getSubNode(name)); }
YRSpriteImageView* YRLayerJson::getSubImageView(const std::string& name) const {
    return dynamic_cast<YRSpriteImageView*>(getSubNode(name));
}
YRLayer* YRLayerJson::getSubLayer(const std::string& name) const { return dynamic_cast<YRLayer*>(getSubNode(name)); }
YRButton* YRLayerJson::getSubButton(const std::string& name) const { return dynamic_cast<YRButton*>(getSubNode(name)); }
eng::Label* YRLayerJson::getSubLabel(const std::string& name) const {
    return dynamic_cast<eng::Label*>(getSubNode(name));
}
eng::ParticleSystem* YRLayerJson::getSubParticle(const std::string& name) const {
    return dynamic_cast<eng::ParticleSystem*>(getSubNode(name));
}
YRSkeletonAnimation* YRLayerJson::getSubSkeleton(const std::string& name) const {
    return dynamic_cast<YRSkeletonAnimation*>(getSubNode(name));
}
YRScrollLayer* YRLayerJson::getSubScrollLayer(const std::string& name) const {
    return dynamic_cast<YRScrollLayer*>(getSubNode(name));
}
YRLayerJson* YRLayerJson::getSubLayerJson(const std::string& name) const {
    return dynamic_cast<YRLayerJson*>(getSubNode(name));
}
eng::TMXTiledMap* YRLayerJson::getSubTMXTiledMap(const std::string& name) const {
    return dynamic_cast<eng::TMXTiledMap*>(getSubNode(name));
}

void YRLayerJson::addSubNode(const std::string& name, eng::Node* node) { subNodes_.push_back({name, node}); }

void YRLayerJson::setSubNode(const std::string& name, eng::Node* node) {
    // Changes the registry only. The old node stays wherever it is in the tree and the new one is
    // not added to it; replaceSubNode does both.
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        addSubNode(name, node);
        return;
    }
    subNodes_[static_cast<size_t>(index)].node = node;
}

int YRLayerJson::replaceSubNode(const std::string& name, eng::Node* node, bool copyTransform) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return -1;
    eng::Node* old = subNodes_[static_cast<size_t>(index)].node.get();
    // The tree is touched only when both nodes exist and differ; in other cases just the registry
    // entry is rewritten below.
    if (node && old && node != old) {
        node->setName(old->getName());
        if (copyTransform) {
            node->setPosition(old->getPosition());
            node->setScale(old->getScale());
            node->setRotation(old->getRotation());
            node->setOpacity(old->getOpacity());
            node->setColor(old->getColor());
        }
        // The new node takes over the old one's parent, z-order and tag. The old node goes last
        // because those values are read from it and removal may destroy it.
        if (eng::Node* parent = old->getParent()) {
            parent->addChild(node, old->getLocalZOrder(), old->getTag());
            old->removeFromParentAndCleanup(true);
        }
    }
    subNodes_[static_cast<size_t>(index)].node = node;
    return index;
}

void YRLayerJson::removeSubNode(const std::string& name, bool cleanup) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return;
    // The entry is erased even if its node has already gone. Indexes after it move down by one, so
    // an index held from before the call may name another node.
    if (eng::Node* node = subNodes_[static_cast<size_t>(index)].node.get()) node->removeFromParentAndCleanup(cleanup);
    subNodes_.erase(subNodes_.begin() + index);
}

YRBase* YRLayerJson::setSubNodeOnClick(const std::string& name, const YRBase::TouchCallback& callback, int effect,
                                       int priority, bool swallow) {
    YRBase* base = getSubBase(name);
    if (!base) return nullptr;
    base->setOnClick(callback);
    // Effect 0 turns the click effect off and 1 selects the default; other values leave the node's
    // current effect as it is.
    if (effect == 0) base->noClickMoveEffect();
    if (effect == 1) base->defaultClickMoveEffect();
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}

// ---- building ----

eng::Node* YRLayerJson::createJsonNodeByType(const std::string& /*name*/, JsonNodeType type,
                                             const char* skeletonFile, const char* atlasFile, bool horizontal) {
    switch (type) {
        case JsonNodeType::Panel: return YRLayer::create();
        case JsonNodeType::ImageView: return YRSprite::create();
        case JsonNodeType::Button: return YRButton::create();
        case JsonNodeType::Label:
        case JsonNodeType::LabelBMFont: return eng::Label::create();
        // Both file names are needed only for this kind, as `horizontal` is only for the scroll
        // kinds below; callers pass null or false elsewhere.
        case JsonNodeType::SpineView: return layout_kinds::createSkeleton(skeletonFile, atlasFile);
        case JsonNodeType::ScrollView:
        case JsonNodeType::ListView:
        case JsonNodeType::PageView: return layout_kinds::createScrollLayer(horizontal);
        default: break;  // the 2.x reader makes its own kinds
    }
    return nullptr;
}

// An empty hook for derived layouts. The 1.x reader calls it after a widget and its children have
// been read, and passes null if the widget was left out, so an override must check the node.
void YRLayerJson::readJsonNodeCompleted(const std::string& /*name*/, eng::Node* /*node*/) {}
