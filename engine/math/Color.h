/*
 * Colour values with 8-bit channels, with or without alpha, and a float form for arithmetic. A
 * default-constructed colour is opaque white in all three types. Widening from bytes to floats
 * must be spelled out by the caller, and no conversion back is offered.
 */
#pragma once
#include <cstdint>

namespace eng {

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(Color3B o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(Color3B o) const { return !(*this == o); }

    // Declared here but defined below the structs, because a constexpr object of the struct's own
    // type needs that type to be complete.
    static const Color3B White, Black, Gray, Red, Green, Blue, Yellow;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(Color4B o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(Color4B o) const { return !(*this == o); }
    constexpr Color3B rgb() const { return {r, g, b}; }

    static const Color4B White, Black, Transparent;
};

struct Color4F {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Dividing by 255 maps the byte range onto 0 to 1, so 166 becomes about 0.651.
    constexpr explicit Color4F(Color4B c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr explicit Color4F(Color3B c, float a_ = 1.0f)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
    // Exact comparison: results computed by different routes may differ in the last bit and be
    // unequal.
    constexpr bool operator==(Color4F o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline constexpr Color3B Color3B::White{255, 255, 255};
inline constexpr Color3B Color3B::Black{0, 0, 0};
inline constexpr Color3B Color3B::Gray{166, 166, 166};
inline constexpr Color3B Color3B::Red{255, 0, 0};
inline constexpr Color3B Color3B::Green{0, 255, 0};
inline constexpr Color3B Color3B::Blue{0, 0, 255};
inline constexpr Color3B Color3B::Yellow{255, 255, 0};
inline constexpr Color4B Color4B::White{255, 255, 255, 255};
inline constexpr Color4B Color4B::Black{0, 0, 0, 255};
// The colour channels are zero too, so white with zero alpha does not compare equal to this.
inline constexpr Color4B Color4B::Transparent{0, 0, 0, 0};

}  // namespace eng
