#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::skel {

enum class AtlasFilter { Nearest, Linear, MipMap, MipMapNearestNearest, MipMapLinearNearest,
                         MipMapNearestLinear, MipMapLinearLinear };

struct AtlasRegion;

// One page image of an atlas. `texture` is whatever the texture hook handed
// back (the renderer's texture object); this library never looks inside it.
struct AtlasPage {
    std::string name;  // as written in the atlas
    std::string path;  // name joined to the atlas folder: what the hook loads
    int width = 0;     // pixels: the size line, replaced by the texture's own size
    int height = 0;
    std::string format = "RGBA8888";
    AtlasFilter minFilter = AtlasFilter::Nearest;
    AtlasFilter magFilter = AtlasFilter::Nearest;
    bool repeatX = false;
    bool repeatY = false;
    bool premultipliedAlpha = false;
    void* texture = nullptr;
    // The hook could not make the texture yet (read on a worker thread);
    // whoever draws on the GL thread creates it on first use.
    bool textureDeferred = false;
};

// One packed picture. Sizes stay floats with their signs: the one-region text
// written to retexture a slot uses a negative original height (and offset) to
// show its picture mirrored.
struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int index = -1;
    float x = 0, y = 0;            // top-left corner in the page, pixels
    float width = 0, height = 0;   // packed size, before any rotation in the page
    float originalWidth = 0, originalHeight = 0;  // size before whitespace was trimmed
    float offsetX = 0, offsetY = 0;                // trimmed corner inside the original
    // Stored turned a quarter turn counter-clockwise in the page (so the page
    // holds it `height` wide and `width` tall).
    bool rotate = false;
    float u = 0, v = 0, u2 = 0, v2 = 0;  // texture coordinates, v down the page
    std::vector<int> splits;  // nine-slice data, kept but unused
    std::vector<int> pads;
};

// Creates and drops the page textures, so this library needs no GL.
// `create` loads `page->path`, stores the handle in `page->texture` and the
// pixel size in width/height, and returns false when it cannot.
struct AtlasTextureHook {
    std::function<bool(AtlasPage* page)> create;
    std::function<void(AtlasPage* page)> release;
};

// A texture atlas in the line-based text format (pages, then their regions).
class ImageAtlas {
public:
    // The hook used when none is passed; SkeletonNode installs the renderer's.
    static void setDefaultTextureHook(AtlasTextureHook hook);
    static AtlasTextureHook defaultTextureHook();

    // Null and an error text (also logged) when the text is not an atlas.
    // `folder` is prefixed to page names ("" or ending without a slash);
    // `name` (the file, when there is one) starts the error and the log line.
    static std::unique_ptr<ImageAtlas> parse(const std::string& text, const std::string& folder,
                                             std::string* error,
                                             const AtlasTextureHook* hook = nullptr,
                                             const std::string& name = "");
    static std::unique_ptr<ImageAtlas> readFile(const std::string& path, std::string* error,
                                                const AtlasTextureHook* hook = nullptr);

    ~ImageAtlas();
    ImageAtlas(const ImageAtlas&) = delete;
    ImageAtlas& operator=(const ImageAtlas&) = delete;

    // The first region of that name (any index), or null.
    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& regions() const { return regions_; }

private:
    ImageAtlas() = default;
    void computeTextureCoords();

    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
    AtlasTextureHook hook_;
};

// Every file this library reads goes through one function: by default the
// engine's FileUtils (search roots, override folder, data reader); tools and
// tests may put their own in.
using SkeletonFileReader = std::function<bool(const std::string& path, std::string* text)>;
void setSkeletonFileReader(SkeletonFileReader reader);  // empty: FileUtils
bool readSkeletonFile(const std::string& path, std::string* text);

}  // namespace eng::skel
