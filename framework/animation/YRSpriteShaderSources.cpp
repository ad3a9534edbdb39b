// Fragment sources of the shader sprites. They pair with the engine's
// position-texture-colour vertex source without model-view matrix.
#include "engine/render/GLProgram.h"
#include "framework/animation/YRSpriteShader.h"

namespace {

// Shared head of the shaders below. The precision argument must be a string literal, because it is
// joined to its neighbours at compile time: "lowp" gives "precision lowp float;". The two varyings
// must match the vertex source in name and type, or the program fails to link.
#define YR_FRAG_HEAD(precision)                 \
    "precision " precision " float;\n"           \
    "varying vec4 v_color;\n"                     \
    "varying vec2 v_texCoord;\n"                  \
    "uniform sampler2D u_texture;\n"              \
    "uniform sampler2D u_mask;\n"

// Hue, saturation and lightness all run 0..1. For the colour (1, 0.5, 0): mx 1, mn 0, so l is 0.5,
// s is 1 and h is db - dg = 0.667 - 0.583 = 0.083, which is 30 degrees; HSLToRGB turns that back
// into (1, 0.5, 0). The early return for d == 0 covers grays, black and white, which would
// otherwise divide by zero.
const char* const kHsl = R"(
vec3 RGBToHSL(vec3 c) {
    float mn = min(min(c.r, c.g), c.b);
    float mx = max(max(c.r, c.g), c.b);
    float d = mx - mn;
    float l = (mx + mn) / 2.0;
    if (d == 0.0) return vec3(0.0, 0.0, l);
    float s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
    float dr = ((mx - c.r) / 6.0 + d / 2.0) / d;
    float dg = ((mx - c.g) / 6.0 + d / 2.0) / d;
    float db = ((mx - c.b) / 6.0 + d / 2.0) / d;
    float h;
    if (c.r == mx) h = db - dg;
    else if (c.g == mx) h = 1.0 / 3.0 + dr - db;
    else h = 2.0 / 3.0 + dg - dr;
    if (h < 0.0) h += 1.0;
    else if (h > 1.0) h -= 1.0;
    return vec3(h, s, l);
}
float hueChannel(float f1, float f2, float x) {
    if (x < 0.0) x += 1.0;
    else if (x > 1.0) x -= 1.0;
    if (6.0 * x < 1.0) return f1 + (f2 - f1) * 6.0 * x;
    if (2.0 * x < 1.0) return f2;
    if (3.0 * x < 2.0) return f1 + (f2 - f1) * (2.0 / 3.0 - x) * 6.0;
    return f1;
}
vec3 HSLToRGB(vec3 hsl) {
    if (hsl.y == 0.0) return vec3(hsl.z);
    float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : (hsl.z + hsl.y) - hsl.y * hsl.z;
    float f1 = 2.0 * hsl.z - f2;
    return vec3(hueChannel(f1, f2, hsl.x + 1.0 / 3.0), hueChannel(f1, f2, hsl.x),
                hueChannel(f1, f2, hsl.x - 1.0 / 3.0));
}
)";

// One of the four HSL blends: `pick` builds the triple from th (picture) and mh (mask).
#define YR_HSL_BLEND(pick)                                                          \
    "void main() {\n"                                                                 \
    "    vec4 t = texture2D(u_texture, v_texCoord);\n"                                \
    "    vec4 m = texture2D(u_mask, v_texCoord);\n"                                   \
    "    if (m.a == 0.0 || t.a == 0.0) { gl_FragColor = v_color * t; return; }\n"     \
    "    vec3 th = RGBToHSL(t.rgb);\n"                                                \
    "    vec3 mh = RGBToHSL(m.rgb);\n"                                                \
    "    gl_FragColor = v_color * vec4(HSLToRGB(" pick "), t.a);\n"                  \
    "}\n"

// Takes the hue from the mask. A gray picture pixel has saturation 0 and so stays gray, while a
// gray mask has hue 0 and turns coloured pixels red. The std::string in front makes each + a
// concatenation, which two plain literals would not allow.
const std::string kHue = std::string(YR_FRAG_HEAD("mediump")) + kHsl + YR_HSL_BLEND("vec3(mh.x, th.y, th.z)");
// Takes the saturation from the mask, so a gray mask turns the picture gray at its own lightness.
const std::string kSaturation =
    std::string(YR_FRAG_HEAD("mediump")) + kHsl + YR_HSL_BLEND("vec3(th.x, mh.y, th.z)");
// Takes the lightness from the mask: a white mask pixel gives white and a black one black,
// whatever the picture's hue.
const std::string kLuminosity =
    std::string(YR_FRAG_HEAD("mediump")) + kHsl + YR_HSL_BLEND("vec3(th.x, th.y, mh.z)");
// Takes hue and saturation from the mask and keeps the picture's lightness, so shading survives
// the recolouring.
const std::string kColor = std::string(YR_FRAG_HEAD("mediump")) + kHsl + YR_HSL_BLEND("vec3(mh.x, mh.y, th.z)");

// Tints with the single colour c_mask instead of the mask texture. Saturations and lightnesses are
// multiplied, then scaled: 1.0 * 0.5 with s_scale 2 gives 1.0. Both scales must be set, as a
// uniform starts at 0 and l_scale 0 gives black.
const std::string kColorHsl = std::string(YR_FRAG_HEAD("mediump")) +
                              "uniform float s_scale;\n"
                              "uniform float l_scale;\n"
                              "uniform vec3 c_mask;\n" +
                              kHsl + R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec3 th = RGBToHSL(t.rgb);
    vec3 c = RGBToHSL(c_mask);
    gl_FragColor = v_color * vec4(HSLToRGB(vec3(c.x, c.y * th.y * s_scale, th.z * c.z * l_scale)), t.a);
}
)";

// Plain product of picture and mask: 0.5 and 0.5 give 0.25. Alpha is multiplied too, so a
// transparent mask pixel removes the picture there.
const std::string kScreen = std::string(YR_FRAG_HEAD("lowp")) + R"(
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord);
}
)";

// Product of the inverted colours, inverted again: 0.5 and 0.5 give 0.75, and a black mask changes
// nothing. Alpha comes from the picture and not from the mask.
const std::string kMultiply = std::string(YR_FRAG_HEAD("lowp")) + R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    gl_FragColor = v_color * vec4(vec3(1.0) - (vec3(1.0) - t.rgb) * (vec3(1.0) - m.rgb), t.a);
}
)";

// The picture's channel picks the branch, and both branches give m at t = 0.5, so there is no
// jump. A mask of 0.5 leaves the picture as it is: t 0.25 gives 0.25 and t 0.75 gives 0.75.
const std::string kOverlay = std::string(YR_FRAG_HEAD("lowp")) + R"(
float overlay(float t, float m) {
    return t < 0.5 ? 2.0 * t * m : 1.0 - 2.0 * (1.0 - t) * (1.0 - m);
}
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    gl_FragColor = v_color * vec4(overlay(t.r, m.r), overlay(t.g, m.g), overlay(t.b, m.b), t.a);
}
)";

// GLSL ES 1.00 loops need constant bounds: walk a fixed count and stop early.
const std::string kBlur = std::string(YR_FRAG_HEAD("mediump")) + R"(
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
uniform float sampleStep;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    float x = -blurRadius + sampleStep;
    for (int i = 0; i < 64; ++i) {
        if (x >= blurRadius) break;
        float y = -blurRadius + sampleStep;
        for (int j = 0; j < 64; ++j) {
            if (y >= blurRadius) break;
            float w = (blurRadius - abs(x)) * (blurRadius - abs(y));
            sum += texture2D(u_texture, v_texCoord + vec2(x * resolution.x, y * resolution.y)) * w;
            total += w;
            y += sampleStep;
        }
        x += sampleStep;
    }
    gl_FragColor = v_color * sum / total;
}
)";

// Unrolled form of kBlur for a radius of 5 and a step of 5/3: five offsets per axis, each weighted
// 5 minus its distance. The weights of one axis add up to 15, hence the division by 15 * 15 = 225;
// change a weight and the divisor must follow.
const std::string kBlurQuick = std::string(YR_FRAG_HEAD("mediump")) + R"(
uniform vec2 resolution;
vec4 tap(float x, float y, float w) {
    return texture2D(u_texture, v_texCoord + vec2(x * resolution.x, y * resolution.y)) * w;
}
vec4 row(float y, float wy) {
    return tap(-3.333333, y, 1.666667 * wy) + tap(-1.666667, y, 3.333333 * wy) + tap(0.0, y, 5.0 * wy) +
           tap(1.666666, y, 3.333333 * wy) + tap(3.333333, y, 1.666667 * wy);
}
void main() {
    vec4 sum = row(-3.333333, 1.666667) + row(-1.666667, 3.333333) + row(0.0, 5.0) + row(1.666666, 3.333333) +
               row(3.333333, 1.666667);
    gl_FragColor = v_color * sum / 225.0;
}
)";

#undef YR_HSL_BLEND
#undef YR_FRAG_HEAD

}  // namespace

// These pointers lead into the strings above and must stay below them, since globals of one source
// file are initialised in order of definition. Initialisers in other source files may run earlier
// and still find null here.
const char* const yrshader_sprite_hue_frag = kHue.c_str();
const char* const yrshader_sprite_saturation_frag = kSaturation.c_str();
const char* const yrshader_sprite_luminosity_frag = kLuminosity.c_str();
const char* const yrshader_sprite_color_frag = kColor.c_str();
const char* const yrshader_sprite_screen_frag = kScreen.c_str();
const char* const yrshader_sprite_multiply_frag = kMultiply.c_str();
const char* const yrshader_sprite_overlay_frag = kOverlay.c_str();
const char* const yrshader_sprite_color_hsl_frag = kColorHsl.c_str();
const char* const yrshader_sprite_blur_frag = kBlur.c_str();
const char* const yrshader_sprite_blurquick_frag = kBlurQuick.c_str();
// Called during static initialisation, so grayFragment() must not depend on anything set up in
// main.
const char* const yrshader_sprite_gray_frag = eng::GLProgram::grayFragment();
