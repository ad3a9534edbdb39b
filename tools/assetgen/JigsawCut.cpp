/*
 * Scales one rendered picture to the board size and cuts it into knobbed pieces, each written
 * plain and lifted, then writes a pale guide and a finished picture with seams. cutJigsaw runs
 * these steps from the recipe that parseJigsawLine reads. Each cut is worked out from the seed and
 * its grid position and stored nowhere, so the pieces on both sides of it and the guide reach the
 * same curve on their own. Curves stay in board pixels; the cairo transform carries them into each
 * output.
 */
#include "JigsawCut.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "ImageRecipe.h"
#include "Pack.h"

namespace assetgen {
namespace {

// A repeatable number in [0, 1) for one edge: the same bytes on every machine.
double edgeRandom(unsigned seed, int kind, int column, int row, int which) {
    // Each input has its own bit range, so different edges don't mix while which and kind stay
    // below 256 and column and row below 4096. Only the low 24 bits of seed survive the shift.
    uint64_t x = (uint64_t(seed) << 40) ^ (uint64_t(kind) << 32) ^ (uint64_t(column) << 20) ^
                 (uint64_t(row) << 8) ^ uint64_t(which);
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x ^= x >> 31;
    return double(x >> 11) / double(1ull << 53);
}

// One tab along a unit edge: u along it, v out of it (a knob of height ~0.27).
CurvePoints unitTab(double shift, double height) {
    const double s = shift, h = height;
    // A start point and four segments of three points. The ends stay at (0, 0) and (1, 0) whatever
    // the shift, so edges still meet at the cell corners and only the knob slides.
    return {{0, 0},
            {0.34 + s, 0}, {0.44 + s, 0.02 * h}, {0.42 + s, 0.08 * h},
            {0.32 + s, 0.16 * h}, {0.36 + s, 0.27 * h}, {0.50 + s, 0.27 * h},
            {0.64 + s, 0.27 * h}, {0.68 + s, 0.16 * h}, {0.58 + s, 0.08 * h},
            {0.56 + s, 0.02 * h}, {0.66 + s, 0}, {1, 0}};
}

CurvePoints straight(double x0, double y0, double x1, double y1) {
    // Control points at the thirds give a straight one-segment chain, so rim edges can be joined,
    // reversed and traced like knobbed ones.
    return {{x0, y0}, {x0 + (x1 - x0) / 3, y0 + (y1 - y0) / 3}, {x0 + 2 * (x1 - x0) / 3, y0 + 2 * (y1 - y0) / 3},
            {x1, y1}};
}

// The cut between rows row-1 and row, under column: left to right.
CurvePoints horizontalEdge(const JigsawRecipe& r, int column, int row) {
    const double cw = double(r.boardWidth) / r.columns, ch = double(r.boardHeight) / r.rows;
    const double x0 = column * cw, y = row * ch;
    if (row == 0 || row == r.rows) return straight(x0, y, x0 + cw, y);
    // dir -1 points the knob up, 1 down. shift lies in [-0.05, 0.05) and height in [0.9, 1.1), so
    // a knob stays within 0.27 * 1.1 = 0.297 of the shorter cell side, which jigsawPieceMargin
    // counts on.
    const double dir = edgeRandom(r.seed, 0, column, row, 0) < 0.5 ? -1 : 1;
    const double shift = (edgeRandom(r.seed, 0, column, row, 1) - 0.5) * 0.1;
    const double height = 0.9 + edgeRandom(r.seed, 0, column, row, 2) * 0.2;
    CurvePoints points;
    for (auto [u, v] : unitTab(shift, height)) points.push_back({x0 + u * cw, y + dir * v * std::min(cw, ch)});
    return points;
}

// The cut between columns column-1 and column, beside row: top to bottom.
CurvePoints verticalEdge(const JigsawRecipe& r, int column, int row) {
    const double cw = double(r.boardWidth) / r.columns, ch = double(r.boardHeight) / r.rows;
    const double x = column * cw, y0 = row * ch;
    if (column == 0 || column == r.columns) return straight(x, y0, x, y0 + ch);
    // Kind 1 keeps these numbers apart from those of the horizontal cut at the same column and
    // row.
    const double dir = edgeRandom(r.seed, 1, column, row, 0) < 0.5 ? -1 : 1;
    const double shift = (edgeRandom(r.seed, 1, column, row, 1) - 0.5) * 0.1;
    const double height = 0.9 + edgeRandom(r.seed, 1, column, row, 2) * 0.2;
    CurvePoints points;
    for (auto [u, v] : unitTab(shift, height)) points.push_back({x + dir * v * std::min(cw, ch), y0 + u * ch});
    return points;
}

void append(CurvePoints* to, CurvePoints edge, bool reversed) {
    // A cubic chain read backwards draws the same curve. Later edges drop their first point
    // because the chain already ends on that corner; keeping it would upset the groups of three
    // that traceCurve reads.
    if (reversed) std::reverse(edge.begin(), edge.end());
    to->insert(to->end(), edge.begin() + (to->empty() ? 0 : 1), edge.end());
}

void traceCurve(cairo_t* cr, const CurvePoints& points) {
    // Needs at least one point; 13 points give i = 1, 4, 7, 10, so four segments. The move starts
    // a new subpath, which lets several curves gather in one path.
    cairo_move_to(cr, points[0].first, points[0].second);
    for (size_t i = 1; i + 2 < points.size(); i += 3) {
        cairo_curve_to(cr, points[i].first, points[i].second, points[i + 1].first, points[i + 1].second,
                       points[i + 2].first, points[i + 2].second);
    }
}

void tracePath(cairo_t* cr, const CurvePoints& points) {
    traceCurve(cr, points);
    cairo_close_path(cr);
}

// Every cut of the board, for the guide and the finished picture's seams.
void traceAllCuts(cairo_t* cr, const JigsawRecipe& r) {
    // Both outer loops start at 1 to leave out the board's rim. The caller strokes all cuts in one
    // go, so translucent ink doesn't darken where they meet.
    for (int row = 1; row < r.rows; ++row)
        for (int column = 0; column < r.columns; ++column) traceCurve(cr, horizontalEdge(r, column, row));
    for (int column = 1; column < r.columns; ++column)
        for (int row = 0; row < r.rows; ++row) traceCurve(cr, verticalEdge(r, column, row));
}

void setInk(cairo_t* cr, double alpha) { cairo_set_source_rgba(cr, 0.24, 0.17, 0.37, alpha); }

std::string finishPng(cairo_surface_t* surface) {
    // Takes over the surface and destroys it at the end, so the caller must be done drawing and
    // can't use it afterwards.
    cairo_surface_flush(surface);
    liftPureBlack(surface);
    std::string png = surfaceToPng(surface);
    cairo_surface_destroy(surface);
    return png;
}

std::string sizeRules(int w, int h, bool opaque) {
    return "png size=" + std::to_string(w) + "x" + std::to_string(h) + (opaque ? " opaque" : " alpha") +
           " no-black";
}

// One piece: the board picture inside its outline, with a thin edge; lifted,
// it casts a shadow and gets a light rim so the child sees it is held.
std::string renderPiece(const JigsawRecipe& r, cairo_surface_t* board, int column, int row, bool lifted) {
    const int margin = jigsawPieceMargin(r);
    const double cw = double(r.boardWidth) / r.columns, ch = double(r.boardHeight) / r.rows;
    // Must match pw and ph in cutJigsaw, which go into the manifest. A 168 px cell with margin 58
    // gives 284, and piece (1, 0) is then moved by (142 - 252, 142 - 84) = (-110, 58).
    const int w = int(cw + 0.5) + 2 * margin, h = int(ch + 0.5) + 2 * margin;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // The cell's centre is the picture's centre, so a centred sprite sits on its target.
    cairo_translate(cr, w / 2.0 - (column + 0.5) * cw, h / 2.0 - (row + 0.5) * ch);
    const CurvePoints outline = jigsawPieceOutline(r, column, row);
    if (lifted) {
        cairo_save(cr);
        cairo_translate(cr, 3, 5);
        tracePath(cr, outline);
        setInk(cr, 0.3);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    tracePath(cr, outline);
    cairo_save(cr);
    // The path outlives both the clip and the restore, so the strokes below reuse it. They come
    // after the restore because the clip would cut off their outer half.
    cairo_clip_preserve(cr);
    cairo_set_source_surface(cr, board, 0, 0);
    cairo_paint(cr);
    if (lifted) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (lifted) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_set_line_width(cr, 4);
        cairo_stroke_preserve(cr);
    }
    setInk(cr, 0.55);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return finishPng(surface);
}

}  // namespace

JigsawRecipe parseJigsawLine(const SourceLine& line) {
    JigsawRecipe r;
    r.line = line;
    Fields f(line, 1);
    r.folder = f.word(0);
    r.from = f.text("from", "");
    r.final = f.text("final", "");
    const std::string board = f.text("board", "");
    r.columns = int(f.number("columns", 0));
    r.rows = int(f.number("rows", 0));
    r.seed = unsigned(f.number("seed", 1));
    f.finish();
    if (r.from.empty() || r.final.empty()) line.fail("a jigsaw needs from=<picture> and final=<name>");
    if (std::sscanf(board.c_str(), "%dx%d", &r.boardWidth, &r.boardHeight) != 2 || r.boardWidth <= 0 ||
        r.boardHeight <= 0)
        line.fail("board= is the pieces' picture size, like 672x504");
    if (r.columns < 2 || r.rows < 2) line.fail("a jigsaw needs columns= and rows= of at least 2");
    return r;
}

int jigsawPieceMargin(const JigsawRecipe& r) {
    const double cell = std::min(double(r.boardWidth) / r.columns, double(r.boardHeight) / r.rows);
    // A 672x504 board in 4 columns and 3 rows has cells of 168, so 58.4 is cut to 58, against a
    // knob of at most 49.9.
    return int(cell * 0.3 + 8);  // the tallest knob (0.297 of the cell) plus the shadow
}

CurvePoints jigsawPieceOutline(const JigsawRecipe& r, int column, int row) {
    CurvePoints points;
    // Bottom and left edges are made left to right and top to bottom like the others, so they are
    // reversed to bring the outline back to its start.
    append(&points, horizontalEdge(r, column, row), false);
    append(&points, verticalEdge(r, column + 1, row), false);
    append(&points, horizontalEdge(r, column, row + 1), true);
    append(&points, verticalEdge(r, column, row), true);
    return points;
}

void cutJigsaw(const JigsawRecipe& r, const std::vector<ImageRecipe>& images, const ImagePainter& painter,
               Pack* pack) {
    const ImageRecipe* source = nullptr;
    for (const ImageRecipe& image : images)
        if (image.name == r.from) source = &image;
    // The code below uses source at once, so it relies on fail not returning.
    if (!source) r.line.fail("'" + r.from + "' is not a picture made by a recipe");
    cairo_surface_t* whole = painter.render(*source);

    cairo_surface_t* board = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.boardWidth, r.boardHeight);
    cairo_t* cr = cairo_create(board);
    cairo_scale(cr, double(r.boardWidth) / source->width, double(r.boardHeight) / source->height);
    cairo_set_source_surface(cr, whole, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);  // no see-through rim at the edges
    cairo_paint(cr);
    cairo_destroy(cr);

    const int margin = jigsawPieceMargin(r);
    const int pw = int(double(r.boardWidth) / r.columns + 0.5) + 2 * margin;
    const int ph = int(double(r.boardHeight) / r.rows + 0.5) + 2 * margin;
    for (int row = 0; row < r.rows; ++row)
        for (int column = 0; column < r.columns; ++column) {
            // Pieces count from 1 along each row: with 4 columns, row 1 column 0 is jigsaw5.
            const std::string base = r.folder + "/jigsaw" + std::to_string(row * r.columns + column + 1);
            for (bool lifted : {false, true}) {
                const std::string name = base + (lifted ? "_1.png" : ".png");
                if (!pack->write(name, renderPiece(r, board, column, row, lifted), sizeRules(pw, ph, false)))
                    r.line.fail("cannot write " + name);
            }
        }

    // The guide: a pale print of the picture with every cut drawn.
    cairo_surface_t* guide = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.boardWidth, r.boardHeight);
    cr = cairo_create(guide);
    cairo_set_source_rgba(cr, 1.0, 0.97, 0.9, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, board, 0, 0);
    cairo_paint_with_alpha(cr, 0.28);
    traceAllCuts(cr, r);
    setInk(cr, 0.35);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    if (!pack->write(r.folder + "_1.png", finishPng(guide), sizeRules(r.boardWidth, r.boardHeight, true)))
        r.line.fail("cannot write the guide");

    // The finished picture at full size, the seams just visible.
    cairo_surface_t* done = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, source->width, source->height);
    cr = cairo_create(done);
    cairo_set_source_surface(cr, whole, 0, 0);
    cairo_paint(cr);
    // Comes after the picture is painted, so only the cuts are scaled up from board pixels. The
    // line width scales too: a source twice the board's size gets seams of 2.4 px.
    cairo_scale(cr, double(source->width) / r.boardWidth, double(source->height) / r.boardHeight);
    traceAllCuts(cr, r);
    setInk(cr, 0.16);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_destroy(cr);
    if (!pack->write(r.final, finishPng(done), sizeRules(source->width, source->height, true)))
        r.line.fail("cannot write " + r.final);

    cairo_surface_destroy(board);
    cairo_surface_destroy(whole);
}

}  // namespace assetgen
