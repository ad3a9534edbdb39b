/*
 * Loads text bitmap fonts and keeps them in one map for the whole process, so that callers asking
 * for the same name share one object. load() looks in the map first, then parses the file and
 * fetches a texture for each declared page. registerFont() puts a ready-made font in the same map,
 * where load() finds it without reading a file.
 */
#include "engine/text/BitmapFont.h"

#include <map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

constexpr const char* kTag = "BitmapFont";

std::map<std::string, std::shared_ptr<BitmapFont>>& fonts() {
    static std::map<std::string, std::shared_ptr<BitmapFont>> cache;
    return cache;
}

// Keeps the trailing slash so a page name can be appended directly: "fonts/a.fnt" gives "fonts/",
// and a bare "a.fnt" gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& fntFile) {
    auto& cache = fonts();
    auto found = cache.find(fntFile);
    if (found != cache.end()) return found->second;

    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(fntFile, &text)) return nullptr;  // logged there
    std::shared_ptr<BitmapFont> font(new BitmapFont());
    font->path_ = fntFile;
    std::string error;
    if (!parseBitmapFont(text, &font->data_, &error)) {
        logWarn(kTag, "%s: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    const std::string folder = folderOf(fntFile);
    for (const auto& [id, file] : font->data_.pages) {
        Texture2D* texture = TextureCache::getInstance()->addImage(folder + file);
        if (!texture) {
            logWarn(kTag, "%s: page %d image %s is missing", fntFile.c_str(), id, (folder + file).c_str());
            return nullptr;
        }
        font->pages_.emplace_back(id, RefPtr<Texture2D>(texture));
    }
    // Stored last, so a failed load leaves no entry and the next call tries the file again.
    cache[fntFile] = font;
    return font;
}

std::shared_ptr<BitmapFont> BitmapFont::registerFont(const std::string& name, BitmapFontData data,
                                                     const std::vector<std::pair<int, Texture2D*>>& pages) {
    std::shared_ptr<BitmapFont> font(new BitmapFont());
    font->path_ = name;
    font->data_ = std::move(data);
    for (const auto& [id, texture] : pages) font->pages_.emplace_back(id, RefPtr<Texture2D>(texture));
    // Replaces an earlier font of that name; holders of the old one keep it through their
    // shared_ptr.
    fonts()[name] = font;
    return font;
}

void BitmapFont::clearCache() { fonts().clear(); }

Texture2D* BitmapFont::page(int id) const {
    for (const auto& [pageId, texture] : pages_) {
        if (pageId == id) return texture.get();
    }
    return nullptr;
}

}  // namespace eng
