/*
 * Turns a label's settings into a content size straight away, and into pixels or quads. Setters
 * that affect the layout call relayout(), which rebuilds the glyph quads for a bitmap font and
 * otherwise finds a face and measures with it. Painting waits behind paintDirty_ until draw() or
 * getTextTexture() asks for it, so a run of setters costs one paint. Node colour and opacity are
 * multiplied in by draw(), so changing them needs neither layout nor paint.
 */
#include "engine/text/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/FontCache.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

namespace {

// Both alphas scale the colour channels as well as the alpha. A white node at opacity 51 with
// opaque white text has a = 0.2 and gives 51 in all four channels.
Color4B tint(Color3B node, uint8_t opacity, Color4B text) {
    // Premultiplied, like every texture we draw.
    const float a = (opacity / 255.0f) * (text.a / 255.0f);
    auto channel = [a](uint8_t n, uint8_t t) {
        return static_cast<uint8_t>(std::lround(n * (t / 255.0f) * a));
    };
    return {channel(node.r, text.r), channel(node.g, text.g), channel(node.b, text.b),
            static_cast<uint8_t>(std::lround(255.0f * a))};
}

// Leaves the colour at its default; draw() sets it on all four corners before handing the quad
// over.
QuadVertex vertex(float x, float y, float u, float v) {
    QuadVertex out;
    out.x = x;
    out.y = y;
    out.u = u;
    out.v = v;
    return out;
}

}  // namespace

Label* Label::create() { return createWith<Label>(); }

// The string goes in last: while the text is empty, relayout() returns before measuring, so the
// earlier setters stay cheap. A font without a face still gives a label, which keeps its box and
// draws nothing.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    Label* label = create();
    if (!label) return nullptr;
    TTFConfig config;
    config.fontFilePath = fontFile;
    config.fontSize = fontSize;
    label->setTTFConfig(config);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlign, vAlign);
    label->setString(text);
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            float maxLineWidth) {
    Label* label = create();
    if (!label) return nullptr;
    label->setTTFConfig(config);
    label->setMaxLineWidth(maxLineWidth);
    label->setAlignment(hAlign);
    label->setString(text);
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    Label* label = create();
    if (!label) return nullptr;
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlign, vAlign);
    label->setString(text);
    return label;
}

// The font comes first because it is the step that can fail, and the later setters lay out with
// it.
Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               float maxLineWidth, const Vec2& imageOffset) {
    Label* label = create();
    if (!label || !label->setBMFontFilePath(fntFile, imageOffset)) return nullptr;
    label->setMaxLineWidth(maxLineWidth);
    label->setAlignment(hAlign);
    label->setString(text);
    return label;
}

Label::~Label() = default;

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::AnchorMiddle);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Dropping the face makes relayout() look up the new file. An outline size above zero switches the
// outline on in its current colour; zero leaves the outline state as it was.
bool Label::setTTFConfig(const TTFConfig& config) {
    ttf_ = config;
    kind_ = Kind::TrueType;
    face_.reset();
    if (config.outlineSize > 0) {
        outline_ = true;
        outlineSize_ = config.outlineSize;
    }
    relayout();
    return true;
}

void Label::setSystemFontName(const std::string& name) {
    if (kind_ == Kind::System && name == systemFontName_) return;
    systemFontName_ = name;
    // A TrueType label with a file path keeps using that file and only stores the name. A bitmap
    // label, or one with an empty path, switches to the system font.
    if (kind_ != Kind::TrueType || ttf_.fontFilePath.empty()) kind_ = Kind::System;
    face_.reset();
    relayout();
}

void Label::setSystemFontSize(float size) {
    if (kind_ == Kind::System && size == systemFontSize_) return;
    systemFontSize_ = size;
    // Bitmap glyph sizes come from the font's data, so the size is only stored, ready for a later
    // switch to a system font.
    if (kind_ == Kind::Bitmap) return;
    relayout();
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& /*imageOffset*/) {
    std::shared_ptr<BitmapFont> font = BitmapFont::load(fntFile);
    if (!font) return false;
    bmFont_ = font;
    bmFontPath_ = fntFile;
    kind_ = Kind::Bitmap;
    // Bitmap text draws from the font's pages, so the painted texture has no further use.
    texture_.reset();
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

// Painted text has this colour in its pixels and must be painted again. Bitmap quads pick it up in
// draw(), so the flag does not matter to them.
void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    paintDirty_ = true;  // the size stays
}

void Label::setDimensions(float width, float height) {
    // Clamping before the comparison makes a negative size equal to "no box", so passing -5 to an
    // unboxed label causes no relayout.
    const Size size(std::max(0.0f, width), std::max(0.0f, height));
    if (size == dimensions_) return;
    dimensions_ = size;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(0.0f, width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

void Label::setAlignment(TextHAlignment hAlign) { setAlignment(hAlign, vAlign_); }

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    if (hAlign == hAlign_ && vAlign == vAlign_) return;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    relayout();
}

void Label::enableOutline(const Color4B& color, int size) {
    outline_ = true;
    outlineColor_ = color;
    // The size ends up at least 1. With the default -1, a config size of 3 gives 3 and a config
    // size of 0 gives 1.
    outlineSize_ = size > 0 ? size : std::max(1, ttf_.outlineSize);
    if (kind_ != Kind::Bitmap) relayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int /*blur*/) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = Vec2(offset.width, offset.height);
    if (kind_ != Kind::Bitmap) relayout();
}

void Label::disableEffect() {
    if (!outline_ && !shadow_) return;
    outline_ = false;
    shadow_ = false;
    if (kind_ != Kind::Bitmap) relayout();
}

float Label::currentFontSize() const { return kind_ == Kind::TrueType ? ttf_.fontSize : systemFontSize_; }

// relayout() measures and paintText() renders with this same style, so a setting that affects the
// size must go through here for the content size and the texture to agree.
TextStyle Label::currentStyle() const {
    TextStyle style;
    style.fontSize = currentFontSize();
    style.color = textColor_;
    style.dimensions = dimensions_;
    // The box width wins over the wrapping limit: a limit of 200 applies with no box width, but
    // not with a box 300 wide.
    if (style.dimensions.width <= 0.0f && maxLineWidth_ > 0.0f) style.dimensions.width = maxLineWidth_;
    style.hAlign = hAlign_;
    style.vAlign = vAlign_;
    style.outlineSize = outline_ ? outlineSize_ : 0;
    style.outlineColor = outlineColor_;
    style.shadow = shadow_;
    style.shadowOffset = shadowOffset_;
    style.shadowColor = shadowColor_;
    return style;
}

void Label::relayout() {
    paintDirty_ = true;
    if (kind_ == Kind::Bitmap) {
        layoutBitmapText();
        return;
    }
    // The face is kept between layouts and looked up again only after a font setter has reset it.
    // Size and effects travel in the style instead.
    if (!face_) face_ = FontCache::get(kind_ == Kind::TrueType ? ttf_.fontFilePath : systemFontName_);
    if (!face_ || text_.empty()) {
        lineCount_ = 0;
        setContentSize(dimensions_);
        return;
    }
    setContentSize(face_->measure(text_, currentStyle()));
}

void Label::paintText() {
    // Cleared before any early return, so a paint that fails is not repeated every frame; the next
    // setter that marks the text dirty tries again.
    paintDirty_ = false;
    if (!face_ || text_.empty()) {
        texture_.reset();
        return;
    }
    // One scratch bitmap for every label: painting happens on the main thread only.
    static TextBitmap bitmap;
    face_->render(text_, currentStyle(), &bitmap);
    lineCount_ = bitmap.lineCount;
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        texture_.reset();
        return;
    }
    // Same size and held by nobody else: overwrite the pixels rather than make a texture.
    if (texture_ && texture_->referenceCount() == 1 && texture_->getPixelsWide() == bitmap.width &&
        texture_->getPixelsHigh() == bitmap.height && texture_->hasPremultipliedAlpha() &&
        texture_->updateSubImage(bitmap.pixels.data(), 0, 0, bitmap.width, bitmap.height)) {
        return;
    }
    // Reached when the bitmap does not fit the old texture or someone else holds it. Letting go of
    // our reference leaves the other holder's pixels as they were.
    texture_.reset();
    Texture2D* texture = Texture2D::create();
    if (!texture || !texture->initWithData(bitmap.pixels.data(), bitmap.width, bitmap.height, true)) return;
    texture_ = texture;
}

Texture2D* Label::getTextTexture() {
    if (kind_ == Kind::Bitmap) return nullptr;
    if (paintDirty_) paintText();
    return texture_.get();
}

// breakLines() places glyphs along each line; this turns them into quads in node space, where y
// points up, while the font's offsets and the line index count downwards.
void Label::layoutBitmapText() {
    glyphs_.clear();
    lineCount_ = 0;
    if (!bmFont_) return;
    const BitmapFontData& d = bmFont_->data();
    const std::u32string text = decodeUtf8(text_);
    // Stands in when the font has no space glyph: a line height of 40 gives 10, and the result is
    // never below 1. Other missing characters advance by 0 and are skipped below, so they take no
    // room.
    const float spaceFallback = std::max(1.0f, d.lineHeight / 4.0f);
    auto advance = [&d, spaceFallback](char32_t cp) {
        auto found = d.glyphs.find(static_cast<uint32_t>(cp));
        if (found != d.glyphs.end()) return static_cast<float>(found->second.xAdvance);
        return cp == U' ' ? spaceFallback : 0.0f;
    };
    auto kerning = [&d](char32_t a, char32_t b) {
        return static_cast<float>(d.kerningBetween(static_cast<uint32_t>(a), static_cast<uint32_t>(b)));
    };
    const float wrap = dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_;
    const TextLines lines = breakLines(text, wrap, advance, kerning);
    lineCount_ = text.empty() ? 0 : lines.lineCount();

    float blockWidth = 0.0f;
    for (float w : lines.widths) blockWidth = std::max(blockWidth, w);
    const float lineHeight = static_cast<float>(d.lineHeight);
    const float blockHeight = lineCount_ * lineHeight;
    // Without a box the widest line sets the width, so shorter lines still align against it. A
    // wrapping limit alone does not widen the content.
    const float boxWidth = dimensions_.width > 0.0f ? dimensions_.width : blockWidth;
    const float boxHeight = dimensions_.height > 0.0f ? dimensions_.height : blockHeight;
    const float top = alignBlock(vAlign_, boxHeight, blockHeight);

    for (const PlacedGlyph& placed : lines.glyphs) {
        auto found = d.glyphs.find(static_cast<uint32_t>(placed.codepoint));
        if (found == d.glyphs.end()) continue;
        const BitmapGlyph& g = found->second;
        Texture2D* page = bmFont_->page(g.page);
        // Glyphs without an image, such as a space, need no quad; their advance has already moved
        // the glyphs after them.
        if (!page || g.width == 0 || g.height == 0) continue;
        const float tw = static_cast<float>(page->getPixelsWide());
        const float th = static_cast<float>(page->getPixelsHigh());
        const float x0 = alignLine(hAlign_, boxWidth, lines.widths[placed.line]) + placed.x + g.xOffset;
        const float x1 = x0 + g.width;
        const float y1 = boxHeight - (top + placed.line * lineHeight + g.yOffset);
        const float y0 = y1 - g.height;
        // Page pixels become 0..1 coordinates: x 64 and width 32 on a page 256 wide give 0.25 to
        // 0.375. v0 is the glyph's upper edge, so it goes with the top corners.
        const float u0 = g.x / tw, u1 = (g.x + g.width) / tw;
        const float v0 = g.y / th, v1 = (g.y + g.height) / th;
        GlyphQuad glyph;
        glyph.page = g.page;
        glyph.quad.bl = vertex(x0, y0, u0, v1);
        glyph.quad.br = vertex(x1, y0, u1, v1);
        glyph.quad.tl = vertex(x0, y1, u0, v0);
        glyph.quad.tr = vertex(x1, y1, u1, v0);
        glyphs_.push_back(glyph);
    }
    // Group by page so each page draws in one call.
    std::stable_sort(glyphs_.begin(), glyphs_.end(),
                     [](const GlyphQuad& a, const GlyphQuad& b) { return a.page < b.page; });
    setContentSize(text.empty() ? dimensions_ : Size(boxWidth, boxHeight));
}

void Label::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (text_.empty()) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(GLProgram::kPositionTextureColor);
    if (!program) return;

    if (kind_ == Kind::Bitmap) {
        if (glyphs_.empty() || !bmFont_) return;
        // Unlike painted text, these quads do not carry the text colour yet, so it is combined
        // with the node's here.
        const Color4B color = tint(displayedColor_, displayedOpacity_, textColor_);
        std::vector<Quad> quads;
        quads.reserve(glyphs_.size());
        size_t first = 0;
        // Each pass sends one run of equal pages, which relies on the sort in layoutBitmapText().
        // Pages 0, 0, 1 give two calls, with 2 quads and then 1.
        while (first < glyphs_.size()) {
            const int page = glyphs_[first].page;
            quads.clear();
            size_t last = first;
            for (; last < glyphs_.size() && glyphs_[last].page == page; ++last) {
                Quad q = glyphs_[last].quad;
                q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
                quads.push_back(q);
            }
            renderer.addQuads(globalZOrder_, bmFont_->page(page), program, blend_, quads.data(), quads.size(),
                              transform);
            first = last;
        }
        return;
    }

    // The first draw after a change paints here. The quad takes its size from the texture's
    // pixels.
    Texture2D* texture = getTextTexture();
    if (!texture) return;
    const float w = static_cast<float>(texture->getPixelsWide());
    const float h = static_cast<float>(texture->getPixelsHigh());
    // The painted text already carries its colour; the node only tints.
    const Color4B color = tint(displayedColor_, displayedOpacity_, Color4B::White);
    Quad quad;
    // The bitmap's first row is the top of the text, so v is 0 at the top corners and 1 at the
    // bottom ones.
    quad.bl = vertex(0, 0, 0, 1);
    quad.br = vertex(w, 0, 1, 1);
    quad.tl = vertex(0, h, 0, 0);
    quad.tr = vertex(w, h, 1, 0);
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
    renderer.addQuads(globalZOrder_, texture, program, blend_, &quad, 1, transform);
}

}  // namespace eng
