#pragma once
#include <map>
#include <string>
#include <vector>

#include "Palette.h"
#include "SourceText.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace assetgen {

class EmojiSet;

// Pixel rules a picture promises; the game's code relies on them, so the
// generator enforces them and assetcheck checks any replacement.
struct ImageRules {
    bool noBlack = false;  // no visible pixel (alpha > 0) is pure black (0, 0, 0)
    bool opaque = false;   // every pixel has alpha 255
};

// One picture: a header line "image <name> <w>x<h> [rules]" and the shape
// lines up to "end", drawn in order (later shapes on top).
struct ImageRecipe {
    std::string name;
    SourceLine header;
    int width = 0;
    int height = 0;
    ImageRules rules;
    std::vector<SourceLine> shapes;
};

// Reads the header of a picture block ("image ..." or a rig's "region ...")
// and its shape lines; `at` moves past the closing "end".
ImageRecipe parseImageBlock(const std::vector<SourceLine>& lines, size_t* at, size_t nameWord);

// The shipped fonts, loaded from files so labels look the same on every machine.
class Fonts {
public:
    ~Fonts();
    bool load(const std::string& regularPath, const std::string& boldPath);
    cairo_font_face_t* face(bool bold) const { return bold ? bold_ : regular_; }

private:
    void* library_ = nullptr;
    void* regularFace_ = nullptr;
    void* boldFace_ = nullptr;
    cairo_font_face_t* regular_ = nullptr;
    cairo_font_face_t* bold_ = nullptr;
};

class ImagePainter {
public:
    ImagePainter(const Palette& palette, const Fonts& fonts) : palette_(palette), fonts_(fonts) {}

    // Where "emoji" shapes find their pictures; loaded on first use.
    void setEmojiSet(EmojiSet* set, std::string path) {
        emoji_ = set;
        emojiPath_ = std::move(path);
    }

    // Pictures that later recipes may "include" by name.
    void remember(const ImageRecipe& recipe) { known_[recipe.name] = recipe; }

    // Draws the recipe and applies its rules; returns the PNG bytes.
    std::string renderPng(const ImageRecipe& recipe) const;
    // The same as 8-bit premultiplied ARGB rows (for packing atlases).
    cairo_surface_t* render(const ImageRecipe& recipe) const;

private:
    void drawShapes(cairo_t* cr, const std::vector<SourceLine>& shapes, int depth) const;
    void drawShape(cairo_t* cr, const SourceLine& line, int depth) const;
    void drawEmoji(cairo_t* cr, Fields& f, const SourceLine& line) const;
    const EmojiSet& emojiSet(const SourceLine& line) const;

    const Palette& palette_;
    const Fonts& fonts_;
    std::map<std::string, ImageRecipe> known_;
    EmojiSet* emoji_ = nullptr;
    std::string emojiPath_;
};

std::string surfaceToPng(cairo_surface_t* surface);
// Makes every visible pure-black pixel (0, 0, 0) the darkest grey instead.
void liftPureBlack(cairo_surface_t* surface);
bool isOpaque(cairo_surface_t* surface);

}  // namespace assetgen
