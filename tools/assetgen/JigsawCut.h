#pragma once
#include <string>
#include <vector>

#include "SourceText.h"

typedef struct _cairo_surface cairo_surface_t;

namespace assetgen {

class ImagePainter;
class Pack;
struct ImageRecipe;

// One line "jigsaw <folder> from=<picture> board=<w>x<h> columns= rows= seed=
// final=<name>": cuts a whole picture into interlocking pieces. Neighbours
// share each cut curve, so the pieces fit exactly.
struct JigsawRecipe {
    SourceLine line;
    std::string folder;   // pieces go to <folder>/jigsaw<k>.png, the guide to <folder>_1.png
    std::string from;     // a picture made by an image recipe
    std::string final;    // the finished picture, at the source's size, with faint seams
    int boardWidth = 0;   // the size the pieces are cut at (the board's size in the game)
    int boardHeight = 0;
    int columns = 0;
    int rows = 0;
    unsigned seed = 1;
};

JigsawRecipe parseJigsawLine(const SourceLine& line);

// A cubic Bézier chain in board pixels (y down): a start point then three
// points a segment.
using CurvePoints = std::vector<std::pair<double, double>>;

// The outline of piece (column, row), clockwise from its top-left corner.
CurvePoints jigsawPieceOutline(const JigsawRecipe& recipe, int column, int row);
// The margin around a cell that holds its tabs (and the lifted look's shadow).
int jigsawPieceMargin(const JigsawRecipe& recipe);

// Writes the pieces, their lifted "_1" looks, the guide and the finished picture.
void cutJigsaw(const JigsawRecipe& recipe, const std::vector<ImageRecipe>& images, const ImagePainter& painter,
               Pack* pack);

}  // namespace assetgen
