#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/text/BitmapFontData.h"
#include "engine/render/Texture2D.h"

namespace eng {

// A text .fnt font with its page textures, shared by every label using it.
class BitmapFont {
public:
    // Cached by path; null with one log line on a missing or broken file or page.
    static std::shared_ptr<BitmapFont> load(const std::string& fntFile);
    // A font made in memory (glyphs painted at run time), found by `name` from then on.
    static std::shared_ptr<BitmapFont> registerFont(const std::string& name, BitmapFontData data,
                                                    const std::vector<std::pair<int, Texture2D*>>& pages);
    static void clearCache();

    const BitmapFontData& data() const { return data_; }
    Texture2D* page(int id) const;  // null for an unknown page
    const std::string& path() const { return path_; }

private:
    std::string path_;
    BitmapFontData data_;
    std::vector<std::pair<int, RefPtr<Texture2D>>> pages_;
};

}  // namespace eng
