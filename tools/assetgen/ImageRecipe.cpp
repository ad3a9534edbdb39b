/*
 * Parses picture blocks and paints them with cairo into ARGB surfaces or PNG bytes.
 * parseImageBlock() checks the header but keeps the shape lines as they are, so a mistake in a
 * shape shows up when render() draws it. render() sets up the context and sends the lines in order
 * through drawShape(), which builds a path and then fills and strokes it, recurses for an include,
 * or hands over to drawEmoji(). Errors leave through fail() on the source line as exceptions, so
 * whoever holds a surface at that moment has to release it. The rules for black and opacity are
 * applied to the finished pixels.
 */
#include "ImageRecipe.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "EmojiSet.h"
#include "PixelLoop.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The top picture is depth 0, so eight nested includes work and a ninth fails. This also stops an
// endless chain of includes before it exhausts the stack.
constexpr int kMaxIncludeDepth = 8;

// One outline and one margin for every emoji, whatever its size.
double emojiOutlineWidth(double size) { return std::max(2.0, std::round(size / 40)); }
// For a side of 512 the outline is 13 and the margin 13 + 16 = 29, which leaves an emoji of 454.
// Its default outline, worked out from 454, is 11 and so fits inside the margin.
double emojiMargin(double side) { return emojiOutlineWidth(side) + std::round(side / 32); }

// A solid paint uses a alone; a gradient runs from a to b.
struct Paint {
    enum class Kind { None, Solid, Linear, Radial } kind = Kind::None;
    Rgba a, b;
    bool horizontal = false;
    bool lit = false;  // radial light from the upper left, for a rounded look
};

// "sky", "sky>navy" (top to bottom), "sky>navy@h" (left to right),
// "radial:white>sun" (centre to edge), "lit:white>sun" (as radial, lit from
// the upper left), "none".
Paint parsePaint(const SourceLine& line, const Palette& palette, const std::string& text) {
    Paint p;
    if (text.empty() || text == "none") return p;
    std::string body = text;
    bool radial = false;
    if (body.rfind("radial:", 0) == 0) {
        radial = true;
        body = body.substr(7);
    } else if (body.rfind("lit:", 0) == 0) {
        radial = true;
        p.lit = true;
        body = body.substr(4);
    }
    // The suffix comes off before the split at '>', or it would become part of the second colour's
    // name.
    if (body.size() > 2 && body.compare(body.size() - 2, 2, "@h") == 0) {
        p.horizontal = true;
        body = body.substr(0, body.size() - 2);
    }
    size_t arrow = body.find('>');
    if (arrow == std::string::npos) {
        if (radial || p.horizontal) line.fail("a gradient needs two colours: 'a>b'");
        p.kind = Paint::Kind::Solid;
        p.a = palette.colour(line, body);
        return p;
    }
    p.kind = radial ? Paint::Kind::Radial : Paint::Kind::Linear;
    p.a = palette.colour(line, body.substr(0, arrow));
    p.b = palette.colour(line, body.substr(arrow + 1));
    return p;
}

// Sets the source for filling the current path. The path must already be built, because a gradient
// is stretched over its fill extents. Callers filter out Kind::None, which would otherwise be
// treated as radial.
void setPaint(cairo_t* cr, const Paint& p, double alpha) {
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    cairo_pattern_t* pattern = nullptr;
    if (p.kind == Paint::Kind::Solid) {
        cairo_set_source_rgba(cr, p.a.r, p.a.g, p.a.b, p.a.a * alpha);
        return;
    }
    if (p.kind == Paint::Kind::Linear) {
        pattern = p.horizontal ? cairo_pattern_create_linear(x1, 0, x2, 0) : cairo_pattern_create_linear(0, y1, 0, y2);
    } else {
        double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        // Half the longer side: a 100 x 40 shape gets radius 50, so the second colour is reached
        // at its left and right ends. Beyond the radius cairo continues with that last colour.
        double r = std::max(x2 - x1, y2 - y1) / 2;
        // The light starts as a small circle up and to the left: for r = 40 it is 10 left, 12 up
        // and 2 wide in radius. It has to lie inside the outer circle for the gradient to cover
        // the whole plane.
        if (p.lit) pattern = cairo_pattern_create_radial(cx - r * 0.25, cy - r * 0.3, r * 0.05, cx, cy, r);
        else pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    }
    cairo_pattern_add_color_stop_rgba(pattern, 0, p.a.r, p.a.g, p.a.b, p.a.a * alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, p.b.r, p.b.g, p.b.b, p.b.a * alpha);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this only drops ours.
    cairo_pattern_destroy(pattern);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side: a 100 x 20 box with r = 30 gets 10 and ends in
    // two half circles.
    r = std::min(r, std::min(w, h) / 2);
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path cairo would draw a line from the previous point to the first arc.
    // Between the arcs that same joining line is wanted: it forms the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Alternates between the outer and inner radius, starting straight up. Five points make ten
// corners, 36 degrees apart.
void star(cairo_t* cr, double cx, double cy, double r, double inner, int points) {
    for (int i = 0; i < points * 2; ++i) {
        double angle = -kPi / 2 + i * kPi / points;
        double radius = (i % 2 == 0) ? r : inner;
        double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double size) {
    double s = size / 2;
    cairo_move_to(cr, cx, cy + s * 0.95);
    cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.1, cx - s * 1.0, cy - s * 1.0, cx, cy - s * 0.45);
    cairo_curve_to(cr, cx + s * 1.0, cy - s * 1.0, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.95);
    cairo_close_path(cr);
}

// Builds the seven-cornered outline of an arrow whose tip is at (x2, y2). From (0, 0) to (100, 0)
// with shaft 16 and head 40, the shaft is 16 wide up to x = 60, where the head starts 40 wide. A
// zero length has no direction, so it adds no path.
void arrow(cairo_t* cr, double x1, double y1, double x2, double y2, double shaft, double head) {
    double dx = x2 - x1, dy = y2 - y1;
    double length = std::hypot(dx, dy);
    if (length <= 0) return;
    double ux = dx / length, uy = dy / length;  // along
    double nx = -uy, ny = ux;                   // across
    // An arrow shorter than its head becomes all head, rather than having the head start behind
    // the tail.
    double headLength = std::min(head, length);
    double bx = x2 - ux * headLength, by = y2 - uy * headLength;
    cairo_move_to(cr, x1 + nx * shaft / 2, y1 + ny * shaft / 2);
    cairo_line_to(cr, bx + nx * shaft / 2, by + ny * shaft / 2);
    cairo_line_to(cr, bx + nx * head / 2, by + ny * head / 2);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, bx - nx * head / 2, by - ny * head / 2);
    cairo_line_to(cr, bx - nx * shaft / 2, by - ny * shaft / 2);
    cairo_line_to(cr, x1 - nx * shaft / 2, y1 - ny * shaft / 2);
    cairo_close_path(cr);
}

// SVG-like absolute commands: M x y, L x y, Q cx cy x y, C c1x c1y c2x c2y x y, Z.
void svgPath(cairo_t* cr, const SourceLine& line, const std::string& text) {
    // Spaces, tabs and commas all separate tokens, so "10,20" and "10 20" read the same. A command
    // letter must stand apart from its numbers: "M10" would be taken as an unknown command.
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    size_t i = 0;
    auto num = [&]() {
        if (i >= tokens.size()) line.fail("the path ends in the middle of a command");
        return parseNumber(line, tokens[i++]);
    };
    while (i < tokens.size()) {
        std::string command = tokens[i++];
        if (command == "M") {
            // Declarators are evaluated left to right, so x takes the first token. Calls to num()
            // written directly as arguments of cairo_move_to would have no such fixed order.
            double x = num(), y = num();
            cairo_move_to(cr, x, y);
        } else if (command == "L") {
            double x = num(), y = num();
            cairo_line_to(cr, x, y);
        } else if (command == "Q") {
            double cx = num(), cy = num(), x = num(), y = num();
            double x0, y0;
            if (!cairo_has_current_point(cr)) line.fail("Q needs a current point (start with M)");
            cairo_get_current_point(cr, &x0, &y0);
            // Cairo has no quadratic curve, so it is raised to a cubic whose control points lie
            // two thirds of the way from each end to the quadratic one. From (0, 0), "Q 30 60 60
            // 0" gives control points (20, 40) and (40, 40).
            cairo_curve_to(cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                           y + 2.0 / 3 * (cy - y), x, y);
        } else if (command == "C") {
            double a = num(), b = num(), c = num(), d = num(), e = num(), f = num();
            cairo_curve_to(cr, a, b, c, d, e, f);
        } else if (command == "Z") {
            cairo_close_path(cr);
        } else {
            line.fail("unknown path command '" + command + "' (use M, L, Q, C, Z)");
        }
        if (command != "M" && command != "Z" && !cairo_has_current_point(cr)) line.fail("start the path with M");
    }
}

}  // namespace

// On entry *at is the index of the header line, and nameWord tells where in that line the name
// stands. On return *at is one past the 'end' line, ready for the next block.
ImageRecipe parseImageBlock(const std::vector<SourceLine>& lines, size_t* at, size_t nameWord) {
    const SourceLine& header = lines[*at];
    ImageRecipe recipe;
    recipe.header = header;
    Fields fields(header, nameWord);
    recipe.name = fields.word(0);
    const std::string& size = fields.word(1);
    size_t x = size.find('x');
    if (x == std::string::npos) header.fail("size must be <width>x<height>, not '" + size + "'");
    double w = parseNumber(header, size.substr(0, x)), h = parseNumber(header, size.substr(x + 1));
    // Rejecting fractions here makes the casts below exact.
    if (w < 1 || h < 1 || w > 4096 || h > 4096 || w != std::floor(w) || h != std::floor(h)) {
        header.fail("size '" + size + "' must be whole pixels from 1 to 4096");
    }
    recipe.width = static_cast<int>(w);
    recipe.height = static_cast<int>(h);
    recipe.rules.noBlack = fields.flag("no-black");
    recipe.rules.opaque = fields.flag("opaque");
    fields.finish();
    for (++*at; *at < lines.size(); ++*at) {
        const SourceLine& line = lines[*at];
        if (line.words[0] == "end") {
            if (line.words.size() != 1) line.fail("'end' stands alone");
            ++*at;
            return recipe;
        }
        recipe.shapes.push_back(line);
    }
    // There is nothing to return after this, so the function relies on fail() throwing.
    header.fail("'" + recipe.name + "' has no 'end'");
}

// Releases in reverse order of creation: the cairo faces wrap the FreeType faces, and those belong
// to the library. The null checks cover a load() that stopped halfway.
Fonts::~Fonts() {
    if (regular_) cairo_font_face_destroy(regular_);
    if (bold_) cairo_font_face_destroy(bold_);
    if (regularFace_) FT_Done_Face(static_cast<FT_Face>(regularFace_));
    if (boldFace_) FT_Done_Face(static_cast<FT_Face>(boldFace_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Each FreeType handle goes into its member as soon as it exists, so after an early return the
// destructor still frees it. Call this once per object: a second call would overwrite handles that
// are still owned.
bool Fonts::load(const std::string& regularPath, const std::string& boldPath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    library_ = library;
    FT_Face regular = nullptr, bold = nullptr;
    if (FT_New_Face(library, regularPath.c_str(), 0, &regular) != 0) return false;
    regularFace_ = regular;
    if (FT_New_Face(library, boldPath.c_str(), 0, &bold) != 0) return false;
    boldFace_ = bold;
    regular_ = cairo_ft_font_face_create_for_ft_face(regular, 0);
    bold_ = cairo_ft_font_face_create_for_ft_face(bold, 0);
    return true;
}

// Line order is paint order, so later shapes cover earlier ones.
void ImagePainter::drawShapes(cairo_t* cr, const std::vector<SourceLine>& shapes, int depth) const {
    for (const SourceLine& line : shapes) drawShape(cr, line, depth);
}

// Draws one line between a save and a restore, so its transform, font and pen do not reach the
// next shape. The include, emoji and tint branches return early and do their own restore. After a
// fail() the save stays open, which is harmless because render() destroys the context.
void ImagePainter::drawShape(cairo_t* cr, const SourceLine& line, int depth) const {
    const std::string& kind = line.words[0];
    Fields f(line, 1);
    cairo_save(cr);
    // cairo_save does not cover the path, so leftovers have to be cleared by hand.
    cairo_new_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    if (kind == "include") {
        auto it = known_.find(f.word(0));
        if (it == known_.end()) line.fail("'" + f.word(0) + "' is not a picture defined above");
        if (depth >= kMaxIncludeDepth) line.fail("pictures include each other too deeply");
        double dx = f.number("x", 0), dy = f.number("y", 0), scale = f.number("scale", 1);
        f.finish();
        // Moving before scaling keeps x and y in the including picture's units: with x=100 and
        // scale=2, the included point 10 lands on 120. The included shapes go straight onto the
        // same surface; that recipe's own size and rules play no part.
        cairo_translate(cr, dx, dy);
        cairo_scale(cr, scale, scale);
        drawShapes(cr, it->second.shapes, depth + 1);
        cairo_restore(cr);
        return;
    }
    if (kind == "emoji") {
        drawEmoji(cr, f, line);
        cairo_restore(cr);
        return;
    }
    if (kind == "tint") {
        // Paints over what is already drawn, keeping its shape (pressed looks).
        Rgba c = palette_.colour(line, f.word(0));
        f.finish();
        // ATOP keeps the alpha already there, so empty areas stay empty. The paint covers the
        // whole surface so far, so a tint inside an included picture also colours what was drawn
        // before the include.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }

    // The alpha is applied to fill and outline separately, so where they overlap in a translucent
    // shape both show.
    double alpha = f.number("alpha", 1);
    double rotate = f.number("rotate", 0);
    Paint fill = parsePaint(line, palette_, f.text("fill", ""));
    std::string outlineText = f.text("outline", "");
    double width = f.number("width", outlineText.empty() ? 0 : 4);
    Rgba outline;
    if (!outlineText.empty()) outline = palette_.colour(line, outlineText);
    // These are open curves with nothing to fill, so without an outline they would be invisible.
    bool strokeOnly = (kind == "line" || kind == "arc");
    if (strokeOnly && outlineText.empty()) line.fail("'" + kind + "' needs outline=<colour>");

    // Turns the axes around (x, y); positive degrees are clockwise because y points down. It must
    // run before the path is built, since cairo transforms points as they are added.
    auto pivot = [&](double x, double y) {
        if (rotate == 0) return;
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rotate * kPi / 180);
        cairo_translate(cr, -x, -y);
    };

    if (kind == "rect") {
        double x = f.number(0), y = f.number(1), w = f.number(2), h = f.number(3);
        pivot(x + w / 2, y + h / 2);
        roundedRect(cr, x, y, w, h, f.number("r", 0));
    } else if (kind == "circle") {
        double cx = f.number(0), cy = f.number(1), r = f.number(2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    } else if (kind == "ellipse") {
        double cx = f.number(0), cy = f.number(1), rx = f.number(2), ry = f.number(3);
        if (rx <= 0 || ry <= 0) line.fail("an ellipse needs positive radii");
        pivot(cx, cy);
        // A unit circle is stretched into the ellipse, and the scale is undone before stroking.
        // The points keep their places, while the pen stays equally wide all round. A zero radius
        // would make the matrix impossible to invert.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
    } else if (kind == "star") {
        double cx = f.number(0), cy = f.number(1), r = f.number(2);
        double inner = f.number("inner", r * 0.45);
        double points = f.number("points", 5);
        if (points < 3 || points > 24) line.fail("a star has 3 to 24 points");
        pivot(cx, cy);
        // The cast drops a fraction, so points=5.5 draws five.
        star(cr, cx, cy, r, inner, static_cast<int>(points));
    } else if (kind == "heart") {
        double cx = f.number(0), cy = f.number(1), size = f.number(2);
        pivot(cx, cy);
        heart(cr, cx, cy, size);
    } else if (kind == "arrow") {
        double x1 = f.number(0), y1 = f.number(1), x2 = f.number(2), y2 = f.number(3);
        double shaft = f.number("shaft", 16), head = f.number("head", 40);
        arrow(cr, x1, y1, x2, y2, shaft, head);
    } else if (kind == "polygon") {
        if (f.count() < 3) line.fail("a polygon needs at least three x,y points");
        for (size_t i = 0; i < f.count(); ++i) {
            const std::string& p = f.word(i);
            size_t comma = p.find(',');
            if (comma == std::string::npos) line.fail("'" + p + "' is not an x,y point");
            double x = parseNumber(line, p.substr(0, comma)), y = parseNumber(line, p.substr(comma + 1));
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
    } else if (kind == "path") {
        // The whole path is read from a single word, spaces included.
        svgPath(cr, line, f.word(0));
    } else if (kind == "line") {
        cairo_move_to(cr, f.number(0), f.number(1));
        cairo_line_to(cr, f.number(2), f.number(3));
    } else if (kind == "arc") {
        // Degrees clockwise from three o'clock: "arc 50 50 20 20 160" is a smile.
        double cx = f.number(0), cy = f.number(1), r = f.number(2);
        // The path stays open, and a new sub-path avoids a line leading to its start. Cairo sweeps
        // towards increasing angles, adding full turns when the end is smaller: 300 to 60 covers
        // 120 degrees through three o'clock.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, f.number(3) * kPi / 180, f.number(4) * kPi / 180);
    } else if (kind == "text") {
        const std::string& label = f.word(0);
        double cx = f.number(1), cy = f.number(2);
        double size = f.number("size", 24);
        bool bold = f.flag("bold");
        pivot(cx, cy);
        cairo_set_font_face(cr, fonts_.face(bold));
        cairo_set_font_size(cr, size);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, label.c_str(), &ext);
        // Centres the visible ink, not the advance width or the baseline. With x_bearing 2, width
        // 40 and cx 100 the text starts at 78, so its ink runs from 80 to 120.
        cairo_move_to(cr, cx - (ext.x_bearing + ext.width / 2), cy - (ext.y_bearing + ext.height / 2));
        cairo_text_path(cr, label.c_str());
    } else {
        line.fail("unknown shape '" + kind +
                  "' (rect, circle, ellipse, star, heart, arrow, polygon, path, line, arc, text, emoji, include, tint)");
    }
    f.finish();

    // The outline goes under the fill for text, so letters keep their shape.
    if (kind == "text" && width > 0) {
        cairo_set_source_rgba(cr, outline.r, outline.g, outline.b, outline.a * alpha);
        // A stroke straddles the path and the fill then covers its inner half, so doubling leaves
        // the full width outside: width=3 strokes 6 and shows 3.
        cairo_set_line_width(cr, width * 2);
        cairo_stroke_preserve(cr);
    }
    if (!strokeOnly && fill.kind != Paint::Kind::None) {
        setPaint(cr, fill, alpha);
        cairo_fill_preserve(cr);
    }
    if (kind != "text" && width > 0) {
        cairo_set_source_rgba(cr, outline.r, outline.g, outline.b, outline.a * alpha);
        cairo_set_line_width(cr, width);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

// Loads the set when the first emoji is drawn, so recipes without emoji do not need the file. A
// load problem is reported on the recipe line that asked for the picture.
const EmojiSet& ImagePainter::emojiSet(const SourceLine& line) const {
    if (!emoji_) line.fail("no emoji set is given (assetgen --emoji <icons.json>)");
    if (!emoji_->loaded()) {
        std::string error;
        if (!emoji_->load(emojiPath_, &error)) line.fail(error);
    }
    return *emoji_;
}

// "emoji <name> [cx cy size]": a picture of the emoji set in the house style.
// Without a place it fills the picture inside the house margin.
void ImagePainter::drawEmoji(cairo_t* cr, Fields& f, const SourceLine& line) const {
    const std::string& name = f.word(0);
    bool flip = f.flag("flip");
    cairo_surface_t* target = cairo_get_target(cr);
    double pictureW = cairo_image_surface_get_width(target), pictureH = cairo_image_surface_get_height(target);
    double cx = 0, cy = 0, size = 0;
    const size_t words = f.count() - (flip ? 1 : 0);  // "flip" is a switch, not a place
    if (words == 1) {
        // For a 512 x 512 picture the margin is 29 on each side, so the emoji is 454 wide and
        // centred.
        double side = std::min(pictureW, pictureH);
        size = side - 2 * emojiMargin(side);
        cx = pictureW / 2;
        cy = pictureH / 2;
    } else if (words == 4) {
        cx = f.number(1);
        cy = f.number(2);
        size = f.number(3);
    } else {
        line.fail("emoji takes a name, and optionally a centre and a size: 'emoji <name> [cx cy size]'");
    }
    // The lower bound also keeps size away from zero, by which the outline width is divided
    // further down.
    if (size < 1 || size > 4096) line.fail("an emoji's size must be 1 to 4096 pixels");
    double width = f.number("width", emojiOutlineWidth(size));
    Rgba outline = palette_.colour(line, f.text("outline", "ink"));
    Rgba ink = palette_.colour(line, "ink");
    std::string rampText = f.text("ramp", "");
    double alpha = f.number("alpha", 1);
    double rotate = f.number("rotate", 0);
    f.finish();
    std::vector<Rgba> ramp;
    // Splits at each '>': "navy>sky>white" gives three colours. For the last piece to is npos, and
    // the oversized length makes substr take the rest.
    for (size_t from = 0; !rampText.empty();) {
        size_t to = rampText.find('>', from);
        ramp.push_back(palette_.colour(line, rampText.substr(from, to - from)));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    if (!rampText.empty() && ramp.size() < 2) line.fail("a ramp names two or more colours, dark to light: 'a>b>c'");

    std::string svg = emojiSet(line).svg(name);
    if (svg.empty()) line.fail("the emoji set has no picture '" + name + "'");
    // Drawn in whole pixels at the device scale, so an included emoji stays sharp.
    double scale = 1;
    {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        // The square root of the determinant is the length scale of the matrix, and rotation does
        // not change it. Inside an include with scale=2, an emoji of size 50 is rendered at 100
        // pixels.
        scale = std::max(1e-3, std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx)));
    }
    int pixels = std::max(1, int(std::lround(size * scale)));
    std::string error;
    cairo_surface_t* picture = renderSvg(svg, pixels, &error);
    if (!picture) line.fail("cannot draw emoji '" + name + "': " + error);
    // The ramp comes first: inking before it would have the ink remapped to a ramp colour.
    if (!ramp.empty()) recolourToRamp(picture, ramp.data(), int(ramp.size()));
    inkTheDarks(picture, ink);

    // Cairo applies the latest call to the points first: bitmap pixels are scaled to size, then
    // mirrored, rotated and moved to the centre. The mirror therefore does not reverse the
    // direction of rotation.
    cairo_translate(cr, cx, cy);
    if (rotate != 0) cairo_rotate(cr, rotate * kPi / 180);
    if (flip) cairo_scale(cr, -1, 1);
    cairo_scale(cr, size / pixels, size / pixels);
    double left = -pixels / 2.0;
    // Outline and picture are combined in a group and faded once at the end. Fading them one by
    // one would let the outline show through a translucent emoji.
    cairo_push_group(cr);
    if (width > 0) {
        // The outline: the shape's own alpha stamped around two rings under it.
        double w = width * pixels / size;
        // The ring radius is in bitmap pixels: width 4 on size 50 rendered at 100 pixels gives 8,
        // which the scale of 0.5 turns back into 4.
        cairo_set_source_rgba(cr, outline.r, outline.g, outline.b, outline.a);
        // The inner ring fills gaps that the outer one can leave around thin parts. The bitmap is
        // square, so left serves as its top offset too.
        for (double ring : {w, w * 0.5}) {
            constexpr int kSteps = 16;
            for (int i = 0; i < kSteps; ++i) {
                double angle = 2 * kPi * i / kSteps;
                cairo_mask_surface(cr, picture, left + ring * std::cos(angle), left + ring * std::sin(angle));
            }
        }
    }
    cairo_set_source_surface(cr, picture, left, left);
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    // No fail() is called once the picture exists, so this single release is enough. A check added
    // in between would have to free it first.
    cairo_surface_destroy(picture);
}

// Returns a surface the caller must destroy. It starts fully transparent, so whatever the shapes
// leave uncovered stays see-through.
cairo_surface_t* ImagePainter::render(const ImageRecipe& recipe) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, recipe.width, recipe.height);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey antialiasing and no hinting: the same pixels whatever the desktop's settings.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // A bad shape line throws out of drawShapes(), and cairo objects have no destructors to free
    // them.
    try {
        drawShapes(cr, recipe.shapes, 0);
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(cr);
    // Pending drawing must reach memory before the pixel checks read it directly.
    cairo_surface_flush(surface);
    if (recipe.rules.noBlack) liftPureBlack(surface);
    if (recipe.rules.opaque && !isOpaque(surface)) {
        // This is outside the try block, so the surface has to go before fail() throws.
        cairo_surface_destroy(surface);
        recipe.header.fail("'" + recipe.name + "' promises 'opaque' but has see-through pixels");
    }
    return surface;
}

std::string ImagePainter::renderPng(const ImageRecipe& recipe) const {
    cairo_surface_t* surface = render(recipe);
    std::string png = surfaceToPng(surface);
    cairo_surface_destroy(surface);
    return png;
}

std::string surfaceToPng(cairo_surface_t* surface) {
    std::string out;
    // The PNG arrives in chunks. The lambda captures nothing, so that it converts to the C
    // callback type, and the string reaches it through the closure pointer.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
}

// Opaque black 0xff000000 becomes 0xff010101, while a pixel with some colour is left as it is. The
// pixel's alpha must be at least 1, because a premultiplied channel may not exceed it.
void liftPureBlack(cairo_surface_t* surface) {
    changeVisiblePixels(surface, [](uint32_t p) {
        // Premultiplied 1 per channel: the stored colour comes out at least 1.
        return (p & 0x00ffffff) != 0 ? p : (p & 0xff000000) | 0x010101;
    });
}

bool isOpaque(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the stride in bytes, which may be larger than four times the width.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) != 0xff) return false;
        }
    }
    return true;
}

}  // namespace assetgen
