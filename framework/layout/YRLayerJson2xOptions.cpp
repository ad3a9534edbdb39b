// The option readers of the 2.x layout reader, one per kind of node object.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/data/JsonRead.h"
#include "engine/text/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/TMXTiledMap.h"
#include "framework/layout/Json2xRead.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/layout/YRLayerJson2x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSpriteImageView.h"
#include "framework/widgets/YRScrollLayer.h"

namespace json = eng::json;
using eng::JsonValue;

namespace {

constexpr const char* kTag = "YRUtils";
// The Y skew follows the X skew when they differ by less than this (the
// editor writes a plain rotation as two nearly equal skews).
constexpr float kSkewSnap = 0.25f;

// Clamps before the cast, so 300 becomes 255 and -5 becomes 0; the bare cast would wrap 300 round
// to 44.
uint8_t readByte(const JsonValue& object, const char* key, int defaultValue) {
    return static_cast<uint8_t>(std::clamp(json::getInt(object, key, defaultValue), 0, 255));
}

// Each factor has its own default, so a "BlendFunc" holding only "Src" still gets 771 for its
// "Dst". Those defaults apply only when the object is there; without it the default-constructed
// value is returned.
eng::BlendFunc readBlend(const JsonValue& object) {
    eng::BlendFunc blend;
    if (const JsonValue* data = json::getObject(object, "BlendFunc")) {
        blend.src = static_cast<GLenum>(json::getInt(*data, "Src", 1));
        blend.dst = static_cast<GLenum>(json::getInt(*data, "Dst", 771));
    }
    return blend;
}

// The rectangle is an origin plus a size, not four border widths: origin 10, 10 with size 20, 30
// ends at 30, 40.
eng::Rect readCapInsets(const JsonValue& object) {
    return eng::Rect(json::getFloat(object, "Scale9OriginX"), json::getFloat(object, "Scale9OriginY"),
                     json::getFloat(object, "Scale9Width"), json::getFloat(object, "Scale9Height"));
}

// Returns false and leaves *size untouched when the object has no "Size", so a caller can tell a
// missing size from one of zero.
bool readSize(const JsonValue& object, eng::Size* size) {
    const JsonValue* point = json::getObject(object, "Size");
    if (!point) return false;
    *size = eng::Size(json::getFloat(*point, "X"), json::getFloat(*point, "Y"));
    return true;
}

// Works on its own copy of `text` and changes the first match only; a text without `what` comes
// back unchanged.
std::string replaceFirst(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// In the middle of `layer`, below its children, tagged as its background.
void addBackground(eng::Node* layer, eng::Node* background) {
    // Only a YRLayer has the protected node used here, and a background whose creation failed
    // arrives as null; in both cases nothing is added. The layer must have its final size by now,
    // because the centre is worked out once: a 200 x 100 layer puts the background at 100, 50.
    auto* owner = dynamic_cast<YRLayer*>(layer);
    if (!owner || !background) return;
    const eng::Size& size = layer->getContentSize();
    // With the anchor ignored, the position would place the lower left corner instead of the
    // middle.
    background->setIgnoreAnchorPointForPosition(false);
    background->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    background->setPosition(size.width / 2, size.height / 2);
    owner->getProtectedNode()->addChild(background, 0, YRLayerJson2x::kBackgroundTag);
}

// "LayoutOnly": a plain node keeps the place (and the children) of the object.
eng::Node* plainStandIn() {
    eng::Node* standIn = eng::Node::create();
    standIn->setCascadeColorEnabled(true);
    standIn->setCascadeOpacityEnabled(true);
    return standIn;
}

}  // namespace

// Applies what the kinds of node have in common; `type` matters only for the anchor of a Panel and
// the colour of a Label. The node needs its final content size before this runs, because the touch
// rectangle at the end is built from it.
void YRLayerJson2x::readGeneralOptions(const JsonValue& object, eng::Node* node, JsonNodeType type) {
    node->setTag(json::getInt(object, "Tag", -1));
    const eng::Vec2 anchor = json2x::readScale(object, "AnchorPoint", eng::Vec2(0, 0));
    node->setAnchorPoint(anchor);
    // With the anchor at 0, 0 the position means the same point either way, so the flag changes
    // only for a Panel with another anchor.
    if (type == JsonNodeType::Panel && (anchor.x != 0.0f || anchor.y != 0.0f))
        node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(json2x::readPoint(object, "Position"));
    const eng::Vec2 scale = json2x::readScale(object, "Scale", eng::Vec2(1, 1));
    node->setScale(scale.x, scale.y);
    // "Rotation" is only the editor's echo: the skews decide.
    node->setRotation(json2x::readCut(object, "Rotation"));
    const float skewX = json2x::readCut(object, "RotationSkewX");
    const float skewY = json2x::readCut(object, "RotationSkewY");
    // The skews have to follow setRotation, so that they have the last word on the angle.
    node->setRotationSkewX(skewX);
    // Skews of 30 and 30.1 differ by less than 0.25, so both become 30; 30 and 45 stay as they are
    // and give a real skew.
    node->setRotationSkewY(std::fabs(skewY - skewX) < kSkewSnap ? skewX : skewY);
    // A Label gets "CColor" as its text colour in readTextOptions; setting it on the node too
    // would apply it twice.
    if (type != JsonNodeType::Label) node->setColor(json2x::readColor(object, "CColor"));
    node->setVisible(json::getBool(object, "VisibleForFrame", true));
    node->setOpacity(readByte(object, "Alpha", 255));

    // The action tag is stored in one of two places: in the YRBase part when the node has one,
    // otherwise in the node's user value. Code that looks a node up by this tag has to make the
    // same distinction.
    const int actionTag = json::getInt(object, "ActionTag", 0);
    YRBase* base = YRBase::convertToYRBase(node);
    if (base) {
        base->setAnimationActionTag(actionTag);
    } else {
        node->setUserValue(actionTag);
    }
    if (!base) return;
    base->setUserString(json::getString(object, "UserData"));
    // Only the presence of the key counts here, so even an empty name makes the node clickable.
    // The name itself is not read in this method.
    if (json::hasKey(object, "CallBackName")) {
        base->setClickAble(true);
        base->setTouchSwallowsTouches(true);
        base->noClickMoveEffect();
        // The rectangle is in the node's own coordinates, from 0, 0 to its current size.
        const eng::Size& size = node->getContentSize();
        base->setCustomizeTouchRect(eng::Rect(0, 0, size.width, size.height), true);
    }
}

// Sets the size first, then clipping, colour fill and picture, which all depend on it. Fill and
// picture are independent of each other: a layer may have both, and the picture is then added
// after the fill with the same order and tag.
void YRLayerJson2x::readLayerOptions(const JsonValue& object, eng::Node* node) {
    eng::Size size;
    if (readSize(object, &size)) node->setContentSize(size);
    // Read back from the node, so that an object without "Size" goes on with the size the node
    // already had.
    size = node->getContentSize();
    auto* layer = dynamic_cast<YRLayer*>(node);
    if (layer && json::getBool(object, "ClipAble", false))
        layer->setClipArea(eng::Rect(0, 0, size.width, size.height), false);

    // This alpha belongs to the colour fills only; the picture further down does not use it.
    const uint8_t alpha = readByte(object, "BackColorAlpha", 255);
    // 1 is a single colour and 2 a gradient; 0, a missing key or any other number gives no fill.
    switch (json::getInt(object, "ComboBoxIndex", 0)) {
        case 1: {
            auto* fill = eng::LayerColor::create(eng::Color4B(json2x::readColor(object, "SingleColor"), alpha),
                                                 size.width, size.height);
            addBackground(node, fill);
            break;
        }
        case 2: {
            // Stays at 1, 1 without a "ColorVector"; a vector with one axis missing gets 1 for
            // that axis alone.
            eng::Vec2 direction(1, 1);
            if (const JsonValue* vector = json::getObject(object, "ColorVector"))
                direction = eng::Vec2(json::getFloat(*vector, "ScaleX", 1.0f), json::getFloat(*vector, "ScaleY", 1.0f));
            auto* fill = eng::LayerGradient::create(eng::Color4B(json2x::readColor(object, "FirstColor"), alpha),
                                                    eng::Color4B(json2x::readColor(object, "EndColor"), alpha),
                                                    direction);
            // Unlike the single colour, the gradient is created without a size and needs it set
            // here.
            if (fill) fill->setContentSize(size);
            addBackground(node, fill);
            break;
        }
        default: break;
    }

    const std::string picture = json2x::readPath(object, "FileData");
    if (picture.empty()) return;
    eng::Node* background = nullptr;
    // The nine-slice picture is stretched to the layer's size, while a plain sprite is given no
    // size and is only centred.
    if (json::getBool(object, "Scale9Enable", false)) {
        auto* nine = eng::NineSliceSprite::create(picture, readCapInsets(object));
        if (nine) nine->setContentSize(size);
        background = nine;
    } else {
        background = eng::Sprite::create(picture);
    }
    addBackground(node, background);
}

// The caller has to go on with the returned node, not the one it passed in. Null means the object
// is to be left out, a plain node replaces the sprite for "LayoutOnly", and otherwise the same
// node comes back. "EditorOnly" is tested first and wins when both flags are set.
eng::Node* YRLayerJson2x::readSpriteOptions(const JsonValue& object, eng::Node* node) {
    if (json::getBool(object, "EditorOnly", false)) return nullptr;
    if (json::getBool(object, "LayoutOnly", false)) return plainStandIn();
    auto* sprite = dynamic_cast<YRSprite*>(node);
    if (!sprite) return node;
    const std::string picture = json2x::readPath(object, "FileData");
    if (!picture.empty()) sprite->initWithFile(picture.c_str(), true);
    sprite->setFlippedX(json::getBool(object, "FlipX", false));
    sprite->setFlippedY(json::getBool(object, "FlipY", false));
    sprite->setBlendFunc(readBlend(object));
    return sprite;
}

eng::Node* YRLayerJson2x::readImageViewOptions(const JsonValue& object, eng::Node* node) {
    node = readSpriteOptions(object, node);
    auto* view = dynamic_cast<YRSpriteImageView*>(node);
    if (!view) return node;
    eng::Size size;
    if (readSize(object, &size)) view->setContentSize(size);
    if (json::getBool(object, "Scale9Enable", false)) {
        view->setCapInsets(readCapInsets(object));
        view->setScale9Enabled(true);
        // The size is applied again after the switch to nine-slice, so the size from the file is
        // the last one set, whatever the switch did to it.
        if (readSize(object, &size)) view->setContentSize(size);
    }
    return view;
}

eng::Node* YRLayerJson2x::readButtonOptions(const JsonValue& object, eng::Node* node) {
    node = readImageViewOptions(object, node);
    auto* button = dynamic_cast<YRButton*>(node);
    if (!button) return node;
    const std::string normal = json2x::readPath(object, "NormalFileData");
    if (!normal.empty()) {
        button->initWithFile(normal.c_str(), true);
        button->setNormalFileName(normal.c_str());
    }
    const std::string disabled = json2x::readPath(object, "DisabledFileData");
    if (!disabled.empty()) button->setDisabledFileName(disabled.c_str());
    const std::string pressed = json2x::readPath(object, "PressedFileData");
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed.c_str());
        // With the same picture for both states the effect stays on, as it is then the only sign
        // of a press.
        if (pressed != normal) button->noClickMoveEffect();  // the pressed picture replaces the tint
    }
    const std::string text = json::getString(object, "ButtonText");
    // Without a text no title is set, and font, size and colour are not even read.
    if (!text.empty()) {
        const std::string font = json2x::readPath(object, "FontResource");
        const float size = static_cast<float>(json::getInt(object, "FontSize", 14));
        const eng::Color3B color = json2x::readColor(object, "TextColor");
        if (!font.empty()) {
            button->setTitle(text.c_str(), font.c_str(), size, color);
        } else {
            button->setTitle(text.c_str());
            button->setTitleFontSize(size);
            button->setTitleColor(color);
        }
    }
    // Comes after the disabled picture's name is set, so a button that starts disabled already
    // knows its picture. A missing "DisplayState" means enabled.
    button->setEnabled(json::getBool(object, "DisplayState", true), true);
    return button;
}

void YRLayerJson2x::readTextOptions(const JsonValue& object, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return;
    eng::Size box;
    // Needs both the flag and a "Size"; otherwise the label's dimensions are left as they were.
    if (json::getBool(object, "IsCustomSize", false) && readSize(object, &box))
        label->setDimensions(box.width, box.height);

    // A missing key means left, but a key with any value other than "HT_Center" or "HT_Left" means
    // right.
    eng::TextHAlignment h = eng::TextHAlignment::Left;
    if (json::hasKey(object, "HorizontalAlignmentType")) {
        const std::string value = json::getString(object, "HorizontalAlignmentType");
        h = value == "HT_Center" ? eng::TextHAlignment::Center
            : value == "HT_Left" ? eng::TextHAlignment::Left
                                 : eng::TextHAlignment::Right;
    }
    // Same pattern as above: a missing key gives top, an unknown value gives bottom.
    eng::TextVAlignment v = eng::TextVAlignment::Top;
    if (json::hasKey(object, "VerticalAlignmentType")) {
        const std::string value = json::getString(object, "VerticalAlignmentType");
        v = value == "VT_Center" ? eng::TextVAlignment::Center
            : value == "VT_Top"  ? eng::TextVAlignment::Top
                                 : eng::TextVAlignment::Bottom;
    }
    label->setAlignment(h, v);

    const float size = static_cast<float>(json::getInt(object, "FontSize", 14));
    const std::string font = json2x::readPath(object, "FontResource");
    if (!font.empty()) {
        // Starts from the label's present configuration, so that its other settings survive and
        // only file and size change.
        eng::TTFConfig config = label->getTTFConfig();
        config.fontFilePath = font;
        config.fontSize = size;
        label->setTTFConfig(config);
        // The outline is read only with a font file; a label on the system font ignores
        // "OutlineEnabled".
        if (json::getBool(object, "OutlineEnabled", false))
            label->enableOutline(eng::Color4B(json2x::readColor(object, "OutlineColor"), 255),
                                 json::getInt(object, "OutlineSize", 1));
    } else {
        label->setSystemFontSize(size);
    }
    if (json::getBool(object, "ShadowEnabled", false)) {
        label->enableShadow(eng::Color4B(json2x::readColor(object, "ShadowColor"), 255),
                            eng::Size(static_cast<float>(json::getInt(object, "ShadowOffsetX", 2)),
                                      static_cast<float>(json::getInt(object, "ShadowOffsetY", -2))),
                            0);
    }
    // The text colour is opaque on purpose: "Alpha" goes to the node's opacity in
    // readGeneralOptions.
    label->setTextColor(eng::Color4B(json2x::readColor(object, "CColor"), 255));
    label->setString(json::getString(object, "LabelText"));
}

void YRLayerJson2x::readBitmapFontOptions(const JsonValue& object, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return;
    // Without a font file the label keeps the font it has and still gets its text.
    const std::string font = json2x::readPath(object, "LabelBMFontFile_CNB");
    if (!font.empty()) label->setBMFontFilePath(font);
    label->setString(json::getString(object, "LabelText"));
}

// Creates its node itself, unlike the sprite readers, because the skeleton and atlas files are
// needed at creation. Null means that nothing is to be added for this object.
eng::Node* YRLayerJson2x::readSkeletonOptions(const JsonValue& object) {
    if (json::getBool(object, "EditorOnly", false)) return nullptr;
    if (json::getBool(object, "LayoutOnly", false)) return plainStandIn();
    const std::string name = json::getString(object, "Name");
    const std::string skeleton = json2x::readPath(object, "JsonFile");
    if (skeleton.empty()) {
        eng::logWarn(kTag, "%s: %s %s", "YRLayerJson2x", "skeleton without a file skipped:", name.c_str());
        return nullptr;
    }
    // The layout names only the skeleton, so the atlas must lie beside it under the same name:
    // "spine/hero.json" leads to "spine/hero.atlas".
    const std::string atlas = replaceFirst(skeleton, ".json", ".atlas");
    eng::Node* node = createJsonNodeByType(name, JsonNodeType::SpineView, skeleton.c_str(), atlas.c_str(), false);
    if (!node) return nullptr;
    const std::string skin = json::getString(object, "Skin");
    if (!skin.empty()) layout_kinds::setSkeletonSkin(node, skin);
    const std::string animation = json::getString(object, "Animation");
    // Both "AutoPlay" and "Loop" count as true when missing, so naming an animation is enough to
    // have it play for ever.
    if (json::getBool(object, "AutoPlay", true) && !animation.empty())
        layout_kinds::playSkeletonAnimation(node, animation, json::getBool(object, "Loop", true));
    return node;
}

// Serves ScrollView, PageView and the other scrolling kinds. The direction has to be known before
// the node exists, since it is an argument of its creation.
eng::Node* YRLayerJson2x::readScrollLayerOptions(const JsonValue& object, JsonNodeType type) {
    const char* directionKey = type == JsonNodeType::ScrollView ? "ScrollDirectionType" : "DirectionType";
    // Anything but exactly "Vertical" counts as horizontal.
    const bool horizontal = json::getString(object, directionKey) != "Vertical";
    eng::Node* node = createJsonNodeByType(json::getString(object, "Name"), type, nullptr, nullptr, horizontal);
    if (!node) return nullptr;
    // Has to come before the lock below: this call is what puts the background into the protected
    // node.
    readLayerOptions(object, node);
    auto* scroll = dynamic_cast<YRScrollLayer*>(node);
    if (scroll && scroll->hasProtectedNode()) scroll->lockLayerJsonBackground();
    layout_kinds::setScrollPageMode(node, type == JsonNodeType::PageView);
    return node;
}

// Null when there is no file or it does not load. The cascade flags let colour and opacity set on
// the node pass to its children; the tiled map below follows the same pattern.
eng::Node* YRLayerJson2x::readParticleOptions(const JsonValue& object) {
    const std::string file = json2x::readPath(object, "FileData");
    if (file.empty()) return nullptr;
    eng::ParticleSystem* particle = eng::ParticleSystem::create(file);
    if (!particle) return nullptr;  // the loader logged why
    particle->setBlendFunc(readBlend(object));
    particle->setCascadeColorEnabled(true);
    particle->setCascadeOpacityEnabled(true);
    return particle;
}

eng::Node* YRLayerJson2x::readTiledMapOptions(const JsonValue& object) {
    const std::string file = json2x::readPath(object, "FileData");
    if (file.empty()) return nullptr;
    eng::TMXTiledMap* map = eng::TMXTiledMap::create(file);
    if (!map) return nullptr;  // the map logged why
    map->setCascadeColorEnabled(true);
    map->setCascadeOpacityEnabled(true);
    return map;
}

// Fills the node the caller already has instead of making a new one, so its pointer stays valid; a
// node of another type is left untouched.
void YRLayerJson2x::readNestedLayoutOptions(const JsonValue& object, eng::Node* node) {
    auto* nested = dynamic_cast<YRLayerJson2x*>(node);
    const std::string file = json2x::readPath(object, "FileData");
    // A nested file that cannot be read leaves an empty layout in its place.
    if (nested && !file.empty()) nested->initFromJsonFile(file.c_str());
}
