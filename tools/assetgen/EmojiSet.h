#pragma once
#include <map>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace assetgen {

struct Rgba;

// The vector emoji set the object pictures come from: one icon-set JSON file
// ("icons": name -> SVG body, "aliases": name -> parent), read once.
class EmojiSet {
public:
    // False with a reason when the file is missing or not an icon set.
    bool load(const std::string& path, std::string* error);
    bool loaded() const { return !icons_.empty(); }
    const std::string& path() const { return path_; }

    // A whole SVG document for the name (aliases followed), or "" when the set has no such picture.
    std::string svg(const std::string& name) const;

private:
    struct Icon {
        std::string body;
        double left = 0, top = 0, width = 0, height = 0;
        bool hFlip = false;
    };
    bool find(const std::string& name, Icon* out) const;

    std::string path_;
    double width_ = 16, height_ = 16;
    std::map<std::string, Icon> icons_;
    std::map<std::string, std::pair<std::string, bool>> aliases_;  // name -> parent, mirrored
};

// Renders an SVG document into a new size x size ARGB surface, fitted and
// centred; null with a reason when librsvg cannot read it.
cairo_surface_t* renderSvg(const std::string& svg, int size, std::string* error);

// House style steps on a premultiplied ARGB surface, in place.
// Maps each pixel's lightness onto the ramp (dark to light), keeping alpha.
void recolourToRamp(cairo_surface_t* surface, const Rgba* ramp, int count);
// Near-black becomes the ink colour, fading out by lightness so edges stay smooth.
void inkTheDarks(cairo_surface_t* surface, const Rgba& ink);

}  // namespace assetgen
