/*
 * Turns sprite sheets into named frames and keeps them in one process-wide map. The file loaders
 * read the text and settle the texture, then pass both to addSpriteFramesWithContent, which parses
 * the frames and stores them one by one. A second map remembers which names came from which sheet,
 * so that a sheet can be dropped as a whole. One mutex guards both maps; it is not recursive, so a
 * method must not call another locking method while it holds the lock.
 */
#include "engine/nodes/SpriteFrameCache.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/data/PointText.h"
#include "engine/data/PlistReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

constexpr const char* kTag = "SpriteFrameCache";
SpriteFrameCache* g_instance = nullptr;

// Keeps the trailing slash, so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// "a.plist" gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string withExtension(const std::string& path, const char* extension) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "v1.2/hero" becomes "v1.2/hero.png", while
    // "ui/a.plist" becomes "ui/a.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) g_instance = new SpriteFrameCache();
    return g_instance;
}

// Drops the cache's references to its frames. Pointers from getInstance are dead afterwards; the
// next getInstance call starts with an empty cache.
void SpriteFrameCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    return addSpriteFramesWithFile(plistPath, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath) {
    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(plistPath, &text)) return false;  // logged
    std::string imagePath = texturePath;
    // Without a path from the caller the sheet is parsed here just to find its image;
    // addSpriteFramesWithContent parses the same text again for the frames.
    if (imagePath.empty()) {
        PlistValue root;
        if (!PlistReader::parseString(text, &root, nullptr, plistPath)) return false;
        const PlistValue* metadata = root.get("metadata");
        const std::string name = metadata ? metadata->getString("textureFileName") : std::string();
        // Sheets name their image beside themselves; older ones leave it to "<sheet>.png".
        imagePath = name.empty() ? withExtension(plistPath, ".png") : folderOf(plistPath) + name;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(imagePath);
    if (!texture) {
        logWarn(kTag, "sheet %s: no texture %s", plistPath.c_str(), imagePath.c_str());
        return false;
    }
    // The plist path doubles as the key in sheets_, which is what isSheetLoaded and
    // removeSpriteFramesFromFile look up.
    if (!addSpriteFramesWithContent(text, texture, plistPath)) return false;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, Texture2D* texture) {
    if (!texture) return false;
    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(plistPath, &text)) return false;
    return addSpriteFramesWithContent(text, texture, plistPath);
}

// Returns false only when the text does not parse or has no frames dictionary, and in both cases
// before the maps are touched. A single bad frame is skipped and counted, and the rest of the
// sheet still loads.
bool SpriteFrameCache::addSpriteFramesWithContent(const std::string& plistText, Texture2D* texture,
                                                  const std::string& nameForLog) {
    PlistValue root;
    if (!PlistReader::parseString(plistText, &root, nullptr, nameForLog)) return false;
    const PlistValue* frames = root.get("frames");
    if (!frames || !frames->isDict()) {
        logWarn(kTag, "sheet %s has no \"frames\" dictionary", nameForLog.c_str());
        return false;
    }
    const PlistValue* metadata = root.get("metadata");
    const int format = metadata ? metadata->getInt("format", 0) : 0;
    std::vector<std::string> names;
    int skipped = 0;
    for (const PlistValue::Member& member : frames->members()) {
        const PlistValue& f = member.second;
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size source;
        float n[4];
        // Format 0 may store plain numbers under separate keys. A format 0 entry without "x" falls
        // through to the text form below.
        if (format == 0 && f.hasKey("x")) {
            rect = Rect(f.getFloat("x"), f.getFloat("y"), f.getFloat("width"), f.getFloat("height"));
            offset = Vec2(f.getFloat("offsetX"), f.getFloat("offsetY"));
            source = Size(float(f.getInt("originalWidth")), float(f.getInt("originalHeight")));
            // Without a usable original size the frame counts as untrimmed.
            if (source.width <= 0 || source.height <= 0) source = rect.size;
        } else {
            // The key names decide between the two text layouts, not the format number, so each
            // entry is read by the keys it has.
            const bool v3 = f.hasKey("textureRect");
            const std::string rectText = f.getString(v3 ? "textureRect" : "frame");
            if (!parseNumberList(rectText, n, 4)) {
                ++skipped;
                continue;
            }
            // The rect must be taken out of n before the next calls reuse the same array for the
            // offset and the source size.
            rect = Rect(n[0], n[1], n[2], n[3]);
            rotated = f.getBool(v3 ? "textureRotated" : "rotated");
            if (parseNumberList(f.getString(v3 ? "spriteOffset" : "offset"), n, 2)) offset = Vec2(n[0], n[1]);
            if (parseNumberList(f.getString(v3 ? "spriteSourceSize" : "sourceSize"), n, 2))
                source = Size(n[0], n[1]);
            else
                source = rect.size;
        }
        if (rect.size.width <= 0 || rect.size.height <= 0) {
            ++skipped;
            continue;
        }
        // Sheets give a rotated frame's rect as the picture's own size.
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, source);
        // Takes and releases the mutex by itself, which is why this loop runs unlocked. A name
        // that exists already gets the new frame.
        addSpriteFrame(frame, member.first);
        names.push_back(member.first);
    }
    if (skipped > 0) logWarn(kTag, "sheet %s: %d frames without a usable rect skipped", nameForLog.c_str(), skipped);
    // Locked only now that the addSpriteFrame calls are over; locking a std::mutex twice in one
    // thread is undefined.
    std::lock_guard<std::mutex> lock(mutex_);
    // Loading the same sheet again appends its names a second time. That does no harm on removal,
    // as erasing a missing name does nothing. The entry is made even when all frames were skipped,
    // so the sheet still counts as loaded.
    auto& list = sheets_[nameForLog];
    list.insert(list.end(), names.begin(), names.end());
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    std::lock_guard<std::mutex> lock(mutex_);
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::addSpriteFrameFromTexture(const std::string& texturePath, const std::string& name) {
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) return nullptr;
    // The rect starts at the origin and has the texture's content size, so the frame shows all of
    // it.
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize()));
    addSpriteFrame(frame, name);
    return frame;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plistPath) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sheets_.count(plistPath) > 0;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        logWarn(kTag, "no sprite frame named %s", name.c_str());
        return nullptr;
    }
    // The pointer is borrowed from the cache's RefPtr. A caller that keeps it past a removal needs
    // a reference of its own.
    return it->second.get();
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.count(name) > 0;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sheets_.find(plistPath);
    // An unknown path is ignored, so removing a sheet twice is harmless.
    if (it == sheets_.end()) return;
    for (const std::string& name : it->second) frames_.erase(name);
    sheets_.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing invalidates the current iterator, so the loop continues from the one erase returns
    // and steps forward only when it keeps an entry.
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second->getTexture() == texture)
            it = frames_.erase(it);
        else
            ++it;
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the RefPtr in frames_ itself.
        if (it->second->referenceCount() == 1)
            it = frames_.erase(it);
        else
            ++it;
    }
}

void SpriteFrameCache::removeAllSpriteFrames() {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
    sheets_.clear();
}

size_t SpriteFrameCache::getSpriteFrameCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

}  // namespace eng
