#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/TextLayout.h"
#include "engine/render/GLTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class BitmapFont;
class Texture2D;

// TrueType settings of a label.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.0f;
    int outlineSize = 0;
};

// A text node: TrueType (a font file), system font (a name; we draw it with
// the shipped font) or bitmap font (a text .fnt file).
//
// TrueType and system-font text is painted into one texture whenever it
// changes and drawn as one quad; bitmap-font text is one quad per glyph
// from the font's pages. The content size is the box when dimensions are
// set, else the text's size, and is current as soon as a setter returns.
// The anchor starts at the middle. Node colour and opacity tint the text.
class Label : public Node {
public:
    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::Zero,
                                TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlign = TextHAlignment::Left, float maxLineWidth = 0.0f);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::Zero,
                                       TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);
    // Null when the font cannot be loaded.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::Left, float maxLineWidth = 0.0f,
                                   const Vec2& imageOffset = Vec2::Zero);

    bool init() override;

    // ---- font ----
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttf_; }
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return systemFontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return systemFontSize_; }
    // False (and the label keeps its font) when the file cannot be loaded.
    // The image offset is accepted for layout files and not used.
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::Zero);
    const std::string& getBMFontFilePath() const { return bmFontPath_; }
    bool isBitmapFont() const { return kind_ == Kind::Bitmap; }

    // ---- text and box ----
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setMaxLineWidth(float width);  // wrapping without a fixed height
    void setAlignment(TextHAlignment hAlign);
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    void setHorizontalAlignment(TextHAlignment hAlign) { setAlignment(hAlign, vAlign_); }
    void setVerticalAlignment(TextVAlignment vAlign) { setAlignment(hAlign_, vAlign); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // ---- effects (TrueType and system font) ----
    void enableOutline(const Color4B& color, int size = -1);  // -1 keeps the config's size (else 1)
    void enableShadow(const Color4B& color = Color4B::Black, const Size& offset = Size(2, -2), int blur = 0);
    void disableEffect();

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The painted text (TrueType and system font), made now if it is out of date; null when empty.
    Texture2D* getTextTexture();
    int getLineCount() const { return lineCount_; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Label() = default;
    ~Label() override;
    friend struct Creator;

private:
    enum class Kind { TrueType, System, Bitmap };
    struct GlyphQuad {
        int page = 0;
        Quad quad;  // colours filled at draw
    };

    TextStyle currentStyle() const;
    float currentFontSize() const;
    void relayout();  // measures now, paints at the next draw
    void layoutBitmapText();
    void paintText();

    Kind kind_ = Kind::System;
    TTFConfig ttf_;
    std::string systemFontName_ = "sans";
    float systemFontSize_ = 12.0f;
    std::string bmFontPath_;
    std::shared_ptr<BitmapFont> bmFont_;
    std::shared_ptr<FontFreeType> face_;

    std::string text_;
    Color4B textColor_ = Color4B::White;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    bool outline_ = false;
    Color4B outlineColor_ = Color4B::Black;
    int outlineSize_ = 0;
    bool shadow_ = false;
    Color4B shadowColor_ = Color4B::Black;
    Vec2 shadowOffset_{2.0f, -2.0f};
    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;

    RefPtr<Texture2D> texture_;
    bool paintDirty_ = true;
    int lineCount_ = 0;
    std::vector<GlyphQuad> glyphs_;  // bitmap font, node space
};

}  // namespace eng
