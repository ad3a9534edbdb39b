/*
 * Walks a parsed layout without building any node and records the images, skeleton pairs and
 * nested layouts it will need. collect picks the 1.x or 2.x root parser, which finds the widget
 * tree and hands it to that format's node parser. Skeletons take a detour through their atlas,
 * whose page images are recorded too. All results land in the caller's PreloadJsonResourceInfo,
 * whose sets and map drop repeats. Its files pointer must be set beforehand, since without it no
 * image is recorded and no atlas is read.
 */
#include "framework/layout/LayoutPreloadCollectors.h"

#include "engine/data/JsonRead.h"
#include "framework/layout/JsonNodeType.h"
#include "framework/layout/Json2xRead.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/layout/YRLayerJson2x.h"

namespace json = eng::json;
using eng::JsonValue;

namespace {

// Text without a match comes back unchanged, so an empty path stays empty and addImage later
// ignores it.
std::string replaceFirst(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// The 1.x format spells this key "path"; the 2.x reader looks for "Path".
std::string pathOf(const JsonValue& options, const char* key) {
    const JsonValue* data = json::getObject(options, key);
    return data ? json::getString(*data, "path") : std::string();
}

void addSkeleton(const std::string& skeleton, const std::string& atlas, PreloadJsonResourceInfo* info) {
    if (skeleton.empty() || atlas.empty()) return;
    // The pair is kept even when the atlas cannot be read, which leaves the error to the skeleton
    // load. A skeleton met twice keeps the atlas it was first recorded with.
    if (layout_preload::parseAtlasFile(atlas, info)) info->skeletons.emplace(skeleton, atlas);
}

}  // namespace

namespace layout_preload {

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // The slash is kept so callers can simply append a file name: "ui/shop/main.json" gives
    // "ui/shop/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* info) {
    std::string text;
    if (!info->files || !info->files->readFile(atlasFile, &text)) return true;  // the skeleton load logs it
    const std::string folder = folderOf(atlasFile);
    bool afterEmpty = true;  // the file's start counts as a blank line before it
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline is still read; start then passes the end of the text and
        // the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // With Windows line ends a blank line would otherwise hold "\r", hiding the page break,
        // and page names would end in a stray character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            afterEmpty = true;
        } else {
            // For "spine/hero.atlas" beginning with "hero.png" and "size: 512,512", this adds
            // "spine/hero.png" and passes over the size line, which follows a non-empty one.
            if (afterEmpty) info->addImage(folder + line);
            afterEmpty = false;
        }
        start = end + 1;
    }
    return true;
}

void collect(const JsonValue& root, PreloadJsonResourceInfo* info) {
    // IsObject has to come first, because HasMember may only be asked of an object. Whatever is
    // not 1.x goes to the 2.x parser, which returns early if it finds no content.
    if (root.IsObject() && root.HasMember("widgetTree")) {  // the 1.x format
        YRLayerJson1x::parseJsonPreloadRoot(info, root);
    } else {
        YRLayerJson2x::parseJsonPreloadRoot(info, root);
    }
}

}  // namespace layout_preload

// ---- 1.x ----

void YRLayerJson1x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const JsonValue& root) {
    const std::string folder = layout_preload::folderOf(info->request.fileName);
    const JsonValue* sheets = json::getArray(root, "textures");
    const JsonValue* pictures = json::getArray(root, "texturesPng");
    bool spriteSheets = false;
    // Sheets count only when each has its picture. With two textures and one picture, or with
    // none, the widgets' own images are collected instead.
    if (sheets && pictures && json::size(*sheets) > 0 && json::size(*sheets) == json::size(*pictures)) {
        spriteSheets = true;
        for (const JsonValue& picture : json::items(*pictures)) info->addImage(folder + json::asString(picture));
    }
    if (const JsonValue* tree = json::getObject(root, "widgetTree")) parseJsonPreloadNode(*tree, info, spriteSheets);
}

void YRLayerJson1x::parseJsonPreloadNode(const JsonValue& widget, PreloadJsonResourceInfo* info, bool spriteSheets) {
    const JsonValue* found = json::getObject(widget, "options");
    // Static, so the reference below stays valid; a widget without options then reads as one with
    // no values.
    static const JsonValue kEmpty(rapidjson::kObjectType);
    const JsonValue& options = found ? *found : kEmpty;
    const JsonNodeType type = jsonNodeTypeFromClassName(json::getString(widget, "classname"));
    // With sprite sheets the pictures were added at the root, so the widgets' image paths are
    // skipped. Skeletons further down are collected either way.
    if (!spriteSheets) {
        if (type == JsonNodeType::ImageView) info->addImage(pathOf(options, "fileNameData"));
        if (type == JsonNodeType::LabelBMFont) info->addImage(replaceFirst(pathOf(options, "fileNameData"), ".fnt", ".png"));
        if (type == JsonNodeType::Button) {
            info->addImage(pathOf(options, "normalData"));
            info->addImage(pathOf(options, "pressedData"));
            info->addImage(pathOf(options, "disabledData"));
        }
    }
    if (type == JsonNodeType::SpineView) {
        // The property is a string that itself holds JSON, so it needs a document of its own.
        // Empty or unparsable text simply adds no skeleton.
        eng::JsonDocument custom;
        const std::string text = json::getString(options, "customProperty");
        if (!text.empty() && custom.parse(text, "customProperty"))
            addSkeleton(json::getString(custom.root(), "JsonFile"), json::getString(custom.root(), "AtlasFile"), info);
    }
    for (const JsonValue& child : json::items(json::find(widget, "children"))) parseJsonPreloadNode(child, info, spriteSheets);
}

// ---- 2.x ----

void YRLayerJson2x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const JsonValue& root) {
    // The tree sits two levels down, in a "Content" inside another "Content".
    const JsonValue* outer = json::getObject(root, "Content");
    const JsonValue* content = outer ? json::getObject(*outer, "Content") : nullptr;
    if (!content) return;
    if (const JsonValue* tree = json::getObject(*content, "ObjectData")) parseJsonPreloadNode(*tree, info, false);
    if (const JsonValue* animation = json::getObject(*content, "Animation")) {
        if (const JsonValue* timelines = json::getArray(*animation, "Timelines"))
            parseJsonPreloadNodeAnimations(*timelines, info);
    }
}

void YRLayerJson2x::parseJsonPreloadNodeFilePath(const JsonValue& node, const char* key, PreloadJsonResourceInfo* info,
                                                 bool skipImages) {
    if (skipImages) return;
    info->addImage(json2x::readPath(node, key));
}

void YRLayerJson2x::parseJsonPreloadNode(const JsonValue& node, PreloadJsonResourceInfo* info, bool skipImages) {
    // Iterative, so a hostile file cannot run the worker's stack out.
    std::vector<const JsonValue*> pending{&node};
    while (!pending.empty()) {
        const JsonValue& object = *pending.back();
        pending.pop_back();
        const JsonNodeType type = jsonNodeTypeFromCType(json::getString(object, "ctype"));
        if ((type == JsonNodeType::ImageView || type == JsonNodeType::SpineView) &&
            (json::getBool(object, "EditorOnly", false) || json::getBool(object, "LayoutOnly", false)))
            continue;
        switch (type) {
            case JsonNodeType::Panel:
            case JsonNodeType::ImageView:
            case JsonNodeType::SpriteImageView: parseJsonPreloadNodeFilePath(object, "FileData", info, skipImages); break;
            case JsonNodeType::Button:
                parseJsonPreloadNodeFilePath(object, "NormalFileData", info, skipImages);
                parseJsonPreloadNodeFilePath(object, "PressedFileData", info, skipImages);
                parseJsonPreloadNodeFilePath(object, "DisabledFileData", info, skipImages);
                break;
            case JsonNodeType::SpineView: {
                const std::string skeleton = json2x::readPath(object, "JsonFile");
                // The format names only the skeleton, so the atlas is derived from it: "hero.json"
                // pairs with "hero.atlas".
                addSkeleton(skeleton, replaceFirst(skeleton, ".json", ".atlas"), info);
                break;
            }
            case JsonNodeType::LabelBMFont:
                if (!skipImages)
                    info->addImage(replaceFirst(json2x::readPath(object, "LabelBMFontFile_CNB"), ".fnt", ".png"));
                break;
            case JsonNodeType::ProjectNode: {
                const std::string nested = json2x::readPath(object, "FileData");
                // The nested file is only noted here, not opened.
                if (!nested.empty()) info->nestedLayouts.insert(nested);
                break;
            }
            default: break;
        }
        // Children in file order: pushed last first.
        const json::ItemRange children = json::items(json::find(object, "Children"));
        for (const JsonValue* child = children.end(); child != children.begin();) pending.push_back(--child);
    }
}

void YRLayerJson2x::parseJsonPreloadNodeAnimations(const JsonValue& timelines, PreloadJsonResourceInfo* info) {
    for (const JsonValue& track : json::items(timelines)) {
        // Of all the tracks, only "FileData" ones switch textures. A node's initial image does not
        // cover them, so each frame's file is added as well.
        if (json::getString(track, "Property") != "FileData") continue;
        for (const JsonValue& frame : json::items(json::find(track, "Frames"))) {
            if (const JsonValue* file = json::getObject(frame, "TextureFile"))
                info->addImage(json::getString(*file, "Path"));
        }
    }
}
