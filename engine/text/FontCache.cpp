#include "engine/text/FontCache.h"

#include <cctype>
#include <map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace FontCache {

namespace {

constexpr const char* kTag = "Label";

std::map<std::string, std::shared_ptr<FontFreeType>>& faces() {
    static std::map<std::string, std::shared_ptr<FontFreeType>> cache;
    return cache;
}

bool looksLikeFontFile(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Through the game's files, which take absolute system paths as they are.
std::shared_ptr<FontFreeType> readFace(const std::string& name) {
    std::vector<uint8_t> bytes;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(name) || !files->getDataFromFile(name, &bytes)) return nullptr;
    return FontFreeType::fromData(std::move(bytes), name);
}

}  // namespace

std::shared_ptr<FontFreeType> getDefault() {
    static const char* const candidates[] = {kShippedFont, kSystemFont};
    auto& cache = faces();
    for (const char* name : candidates) {
        auto found = cache.find(name);
        if (found != cache.end() && found->second) return found->second;
        auto face = readFace(name);
        if (face) {
            cache[name] = face;
            return face;
        }
    }
    static bool warned = false;
    if (!warned) {
        logError(kTag, "no font found (%s, %s): labels stay empty", kShippedFont, kSystemFont);
        warned = true;
    }
    return nullptr;
}

std::shared_ptr<FontFreeType> get(const std::string& fontFile) {
    auto& cache = faces();
    auto found = cache.find(fontFile);
    if (found != cache.end()) return found->second ? found->second : getDefault();
    std::shared_ptr<FontFreeType> face;
    if (!fontFile.empty() && looksLikeFontFile(fontFile)) face = readFace(fontFile);
    cache[fontFile] = face;  // a miss is remembered too, so it logs once
    if (face) return face;
    // A system font name ("sans", "Arial") is drawn with the shipped font by
    // design; only a named file that cannot be read is worth a line.
    if (looksLikeFontFile(fontFile)) {
        logInfo(kTag, "font '%s' is not a font file we have; using the default font", fontFile.c_str());
    }
    return getDefault();
}

void clear() { faces().clear(); }

}  // namespace FontCache
}  // namespace eng
