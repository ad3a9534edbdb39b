/*
 * Turns atlas text into pages and regions, has a hook make the page textures, and maps regions to
 * texture coordinates. readFile fetches the text through readSkeletonFile and hands it to parse,
 * where AtlasTextReader fills both lists. The hook's create then runs for the pages before
 * computeTextureCoords divides by their sizes, because the hook may replace those sizes. The atlas
 * keeps its own copy of the hook and releases textures through it when destroyed. The default hook
 * and the file reader are process-wide, each behind its own mutex.
 */
#include "engine/skeleton/ImageAtlas.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/platform/FileUtils.h"

namespace eng::skel {
namespace {

constexpr const char* kTag = "skeleton";

// Function-local statics are built on first use, so a hook can be installed even from another
// file's static initialiser.
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
AtlasTextureHook& defaultHookStorage() {
    static AtlasTextureHook hook;
    return hook;
}
std::mutex& readerMutex() {
    static std::mutex m;
    return m;
}
SkeletonFileReader& readerStorage() {
    static SkeletonFileReader reader;
    return reader;
}

// Carriage returns count as blanks because getline leaves them on lines ending in CR LF; without
// that, an empty line would not be seen as empty and would not end a page.
std::string trim(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t' || s[begin] == '\r')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
    return s.substr(begin, end - begin);
}

// Empty pieces are kept, so the count reflects the commas: "4, 8" gives two values, "4," gives "4"
// and "", and an empty string gives one empty value.
std::vector<std::string> splitValues(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t comma = s.find(',', start);
        out.push_back(trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Accepts the string only when strtof consumes all of it: "12" passes, "12px" fails. Infinities,
// NaN and range errors fail too, and *out is then left untouched.
bool parseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// Names match exactly, case included; an unknown name becomes Linear instead of failing the atlas.
AtlasFilter parseFilter(const std::string& s) {
    static const struct { const char* name; AtlasFilter filter; } kFilters[] = {
        {"Nearest", AtlasFilter::Nearest},
        {"Linear", AtlasFilter::Linear},
        {"MipMap", AtlasFilter::MipMap},
        {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest},
        {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
        {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear},
        {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear},
    };
    for (const auto& f : kFilters) {
        if (s == f.name) return f.filter;
    }
    return AtlasFilter::Linear;
}

// Reads the text line by line. A blank line ends a page; a line without a
// colon names a page (first after a blank) or a region; "key: a, b" lines
// belong to whatever was named last.
class AtlasTextReader {
public:
    AtlasTextReader(const std::string& text, const std::string& folder) : text_(text), folder_(folder) {}

    // Returns false at the first error, with pages and regions possibly half filled, so the caller
    // has to discard them.
    bool read(std::vector<std::unique_ptr<AtlasPage>>* pages,
              std::vector<std::unique_ptr<AtlasRegion>>* regions, std::string* error) {
        std::istringstream in(text_);
        std::string raw;
        AtlasPage* page = nullptr;
        AtlasRegion* region = nullptr;
        bool regionHasSize = false;
        bool regionHasOrig = false;
        // Runs wherever a region can end: at a blank line, at the next name and at the end of the
        // text. A size is required, and a region without an original size was not trimmed, so it
        // takes its packed size. The error carries the line where the region ended, not where it
        // began.
        auto finishRegion = [&]() -> bool {
            if (!region) return true;
            if (!regionHasSize) return fail(error, "region \"" + printableText(region->name) + "\" has no size");
            if (!regionHasOrig) {
                region->originalWidth = region->width;
                region->originalHeight = region->height;
            }
            region = nullptr;
            return true;
        };
        while (std::getline(in, raw)) {
            ++line_;
            const std::string lineText = trim(raw);
            if (lineText.empty()) {
                if (!finishRegion()) return false;
                // Forgetting the page makes the next line without a colon name a new page instead
                // of a region.
                page = nullptr;
                continue;
            }
            // The first colon decides, so a name that contains a colon is read as a key line;
            // later colons stay in the values.
            const size_t colon = lineText.find(':');
            if (colon == std::string::npos) {
                if (!finishRegion()) return false;
                if (!page) {
                    pages->push_back(std::make_unique<AtlasPage>());
                    // The raw pointer stays valid while the list grows, because the vector moves
                    // the unique_ptrs and not the pages. Regions rely on this for their page
                    // pointer.
                    page = pages->back().get();
                    page->name = lineText;
                    page->path = folder_.empty() ? lineText : folder_ + "/" + lineText;
                } else {
                    regions->push_back(std::make_unique<AtlasRegion>());
                    region = regions->back().get();
                    region->name = lineText;
                    region->page = page;
                    regionHasSize = regionHasOrig = false;
                }
                continue;
            }
            // Reached by a key line at the top of the text or straight after a blank line, where
            // there is nothing for it to belong to.
            if (!page) return fail(error, "expected a page name");
            const std::string key = trim(lineText.substr(0, colon));
            const std::vector<std::string> values = splitValues(lineText.substr(colon + 1));
            const bool ok = region ? readRegionKey(region, key, values, &regionHasSize, &regionHasOrig)
                                   : readPageKey(page, key, values);
            if (!ok) return fail(error, "bad value for \"" + printableText(key) + "\"");
        }
        if (!finishRegion()) return false;
        if (pages->empty()) return fail(error, "no pages");
        return true;
    }

private:
    bool fail(std::string* error, const std::string& what) {
        *error = "atlas line " + std::to_string(line_) + ": " + what;
        return false;
    }

    // Converting a float outside the int range is undefined, so values are checked first; one
    // billion is below the 32-bit limit of about 2.1 billion.
    static bool fitsInt(float v) { return v >= -1e9f && v <= 1e9f; }

    // Demands exactly `count` values. On failure the leading elements of out may already be
    // written, so callers copy from it only after success.
    static bool numbers(const std::vector<std::string>& values, size_t count, float* out) {
        if (values.size() != count) return false;
        for (size_t i = 0; i < count; ++i) {
            if (!parseFloat(values[i], &out[i])) return false;
        }
        return true;
    }

    // Sizes are limited to 0 through one million, which keeps the int conversion in range;
    // fractions are cut off, so 512.7 becomes 512.
    bool readPageKey(AtlasPage* page, const std::string& key, const std::vector<std::string>& values) {
        if (key == "size") {
            float wh[2];
            if (!numbers(values, 2, wh) || wh[0] < 0 || wh[1] < 0 || wh[0] > 1e6f || wh[1] > 1e6f) return false;
            page->width = static_cast<int>(wh[0]);
            page->height = static_cast<int>(wh[1]);
        } else if (key == "format") {
            page->format = values.empty() ? "" : values[0];
        } else if (key == "filter") {
            if (values.size() != 2) return false;
            page->minFilter = parseFilter(values[0]);
            page->magFilter = parseFilter(values[1]);
        } else if (key == "repeat") {
            // Only the letters matter: "xy" repeats both ways, "x" one way, and "none" contains
            // neither letter.
            const std::string& r = values.empty() ? "" : values[0];
            page->repeatX = r.find('x') != std::string::npos;
            page->repeatY = r.find('y') != std::string::npos;
        } else if (key == "pma") {
            page->premultipliedAlpha = !values.empty() && values[0] == "true";
        }
        return true;  // other page keys are not ours to judge
    }

    // Sets the flags that finishRegion checks. Some keys are combined forms: "bounds" does the
    // work of "xy" and "size", "offsets" that of "offset" and "orig". When a key is repeated, the
    // later line wins.
    bool readRegionKey(AtlasRegion* region, const std::string& key, const std::vector<std::string>& values,
                       bool* hasSize, bool* hasOrig) {
        float n[4];
        if (key == "rotate") {
            if (values.size() != 1) return false;
            if (values[0] == "true") region->rotate = true;
            else if (values[0] == "false") region->rotate = false;
            else {
                // Besides true and false an angle is accepted. 90 means rotated and 0 means not;
                // any other number is logged and treated as unrotated, while text that is not a
                // number fails the atlas.
                float degrees;
                if (!parseFloat(values[0], &degrees)) return false;
                region->rotate = degrees == 90.0f;
                if (degrees != 0.0f && degrees != 90.0f) {
                    logWarn(kTag, "atlas region \"%s\": rotation %g not supported; drawn unrotated",
                            printableText(region->name).c_str(), degrees);
                }
            }
        } else if (key == "xy") {
            if (!numbers(values, 2, n)) return false;
            region->x = n[0];
            region->y = n[1];
        } else if (key == "size") {
            if (!numbers(values, 2, n)) return false;
            region->width = n[0];
            region->height = n[1];
            *hasSize = true;
        } else if (key == "bounds") {
            // For example "2, 4, 30, 20" puts a region 30 wide and 20 high at x 2, y 4.
            if (!numbers(values, 4, n)) return false;
            region->x = n[0];
            region->y = n[1];
            region->width = n[2];
            region->height = n[3];
            *hasSize = true;
        } else if (key == "orig") {
            if (!numbers(values, 2, n)) return false;
            region->originalWidth = n[0];
            region->originalHeight = n[1];
            *hasOrig = true;
        } else if (key == "offset") {
            if (!numbers(values, 2, n)) return false;
            region->offsetX = n[0];
            region->offsetY = n[1];
        } else if (key == "offsets") {
            if (!numbers(values, 4, n)) return false;
            region->offsetX = n[0];
            region->offsetY = n[1];
            region->originalWidth = n[2];
            region->originalHeight = n[3];
            *hasOrig = true;
        } else if (key == "index") {
            if (!numbers(values, 1, n) || !fitsInt(n[0])) return false;
            region->index = static_cast<int>(n[0]);
        } else if (key == "split" || key == "pad") {
            if (!numbers(values, 4, n)) return false;
            // All four are checked before any is stored, so a bad value leaves the earlier list as
            // it was.
            for (float v : n) {
                if (!fitsInt(v)) return false;
            }
            std::vector<int>& out = key == "split" ? region->splits : region->pads;
            out.assign({static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                        static_cast<int>(n[3])});
        }
        // Unknown region keys are skipped without an error, as for pages.
        return true;
    }

    // Held by reference, so the strings must outlive the reader; parse keeps it within its own
    // call.
    const std::string& text_;
    const std::string& folder_;
    int line_ = 0;
};

}  // namespace

void ImageAtlas::setDefaultTextureHook(AtlasTextureHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    defaultHookStorage() = std::move(hook);
}

// Returns a copy, so the caller can use it without holding the lock while another thread installs
// a new one.
AtlasTextureHook ImageAtlas::defaultTextureHook() {
    std::lock_guard<std::mutex> lock(hookMutex());
    return defaultHookStorage();
}

std::unique_ptr<ImageAtlas> ImageAtlas::parse(const std::string& text, const std::string& folder,
                                              std::string* error, const AtlasTextureHook* hook,
                                              const std::string& name) {
    std::string localError;
    // From here on error is never null, and the reader and the log line can use it unchecked.
    if (!error) error = &localError;
    std::unique_ptr<ImageAtlas> atlas(new ImageAtlas());
    AtlasTextReader reader(text, folder);
    // On failure hook_ is still empty, so destroying the half-filled atlas releases nothing.
    if (!reader.read(&atlas->pages_, &atlas->regions_, error)) {
        if (!name.empty()) *error = name + ": " + *error;
        logWarn(kTag, "atlas not read: %s", error->c_str());
        return nullptr;
    }
    {
        // The hook is copied and the lock dropped before create runs, so create may itself read or
        // set the default hook without deadlock. Keeping the copy also means release pairs with
        // the create that made the textures, even if the default changes later.
        std::lock_guard<std::mutex> lock(hookMutex());
        atlas->hook_ = hook ? *hook : defaultHookStorage();
    }
    if (atlas->hook_.create) {
        for (auto& page : atlas->pages_) {
            if (!atlas->hook_.create(page.get())) {
                logWarn(kTag, "atlas page texture not created: %s; its regions draw nothing",
                        printableText(page->path, 80).c_str());
                // A failed page does not fail the atlas. Clearing the handle keeps the destructor
                // from releasing something create may have left there.
                page->texture = nullptr;
            }
        }
    }
    atlas->computeTextureCoords();
    return atlas;
}

std::unique_ptr<ImageAtlas> ImageAtlas::readFile(const std::string& path, std::string* error,
                                                 const AtlasTextureHook* hook) {
    std::string text;
    if (!readSkeletonFile(path, &text)) {
        if (error) *error = "cannot read atlas file " + path;
        logWarn(kTag, "cannot read atlas file %s", path.c_str());
        return nullptr;
    }
    // Pages are looked up beside the atlas file: "ui/hero.atlas" gives the folder "ui", and a path
    // without a slash gives an empty one.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    return parse(text, folder, error, hook, path);
}

ImageAtlas::~ImageAtlas() {
    if (!hook_.release) return;
    for (auto& page : pages_) {
        if (page->texture) hook_.release(page.get());
    }
}

// Scans in file order and compares exactly. The pointer belongs to the atlas and dies with it.
const AtlasRegion* ImageAtlas::findRegion(const std::string& name) const {
    for (const auto& region : regions_) {
        if (region->name == name) return region.get();
    }
    return nullptr;
}

// A rotated region takes its height across the page and its width down it. With width 30 and
// height 20 at (10, 20) on a 100 by 200 page, it covers 20 by 30 pixels: u 0.1, v 0.1, u2 0.3, v2
// 0.25.
void ImageAtlas::computeTextureCoords() {
    for (auto& region : regions_) {
        const AtlasPage& page = *region->page;
        if (page.width <= 0 || page.height <= 0) continue;  // no size and no texture: nothing to map
        const float w = static_cast<float>(page.width);
        const float h = static_cast<float>(page.height);
        const float extentX = region->rotate ? region->height : region->width;
        const float extentY = region->rotate ? region->width : region->height;
        region->u = region->x / w;
        region->v = region->y / h;
        region->u2 = (region->x + extentX) / w;
        region->v2 = (region->y + extentY) / h;
    }
}

void setSkeletonFileReader(SkeletonFileReader reader) {
    std::lock_guard<std::mutex> lock(readerMutex());
    readerStorage() = std::move(reader);
}

bool readSkeletonFile(const std::string& path, std::string* text) {
    SkeletonFileReader reader;
    {
        std::lock_guard<std::mutex> lock(readerMutex());
        // Copied out so the lock is not held during file access; reads can then run in parallel,
        // and a reader may replace itself.
        reader = readerStorage();
    }
    if (reader) return reader(path, text);
    // The game's search roots (override folder, pack, ...) and its data reader.
    return FileUtils::getInstance()->getStringFromFile(path, text);
}

}  // namespace eng::skel
