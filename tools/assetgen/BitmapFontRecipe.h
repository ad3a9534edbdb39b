#pragma once
#include <string>

#include "ImageRecipe.h"
#include "Palette.h"
#include "SourceText.h"

namespace assetgen {

class Pack;

// A bitmap font drawn from one of the shipped TrueType fonts: the text .fnt
// file and its one page, side by side in the pack.
struct BitmapFontRecipe {
    SourceLine line;
    std::string name;      // "fonts/pelmora_title.fnt"; the page is the same name with ".png"
    bool bold = true;
    int size = 48;         // pixels per em
    int first = 32, last = 126;
    int pageWidth = 512;
    Rgba fill;             // white by default, so a label's colour tints it
    Rgba outline;
    double outlineWidth = 3;
    Rgba glow;             // a wider, faint ring outside the outline; alpha 0 for none
    double glowWidth = 3;
};

// "bitmap <name>.fnt regular|bold size=48 fill=white outline=ink width=3 glow=ink/0.3 glowWidth=3
//  first=32 last=126 pageWidth=512"
BitmapFontRecipe parseBitmapFontLine(const SourceLine& line, const Palette& palette);

struct BitmapFontFiles {
    std::string fnt;       // the text form
    std::string pageName;  // the page's pack name
    std::string png;
    int pageWidth = 0, pageHeight = 0;
};

// Same recipe, same bytes. Fails the recipe's line when a glyph is missing
// from the font or the page would be too large.
BitmapFontFiles renderBitmapFont(const BitmapFontRecipe& recipe, const Fonts& fonts);

// Renders and writes both files, listed with the rules assetcheck keeps.
void makeBitmapFont(const BitmapFontRecipe& recipe, const Fonts& fonts, Pack* pack);

}  // namespace assetgen
