/*
 * Supplies the 2D vector arithmetic that points, directions and sizes are built on. Operations
 * return new values except the compound assignments, which change the vector in place.
 */
#pragma once
#include <cmath>

namespace eng {

// A 2D point or direction of two floats.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr Vec2 operator/(float k) const { return {x / k, y / k}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float k) { x *= k; y *= k; return *this; }
    // Exact float comparison; use fuzzyEquals for values that went through rounding.
    constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared; compare it with a squared limit.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when `o` lies counter-clockwise from this vector: (1, 0) cross (0, 1) is 1;
    // parallel vectors give 0.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vec2 normalized() const {
        const float len = length();
        return len > 0.0f ? Vec2{x / len, y / len} : Vec2{};
    }
    // Angle of the vector from the x axis, radians, counter-clockwise.
    float angle() const { return std::atan2(y, x); }
    // Turns counter-clockwise about the origin for positive angles: (1, 0) by a quarter turn
    // becomes about (0, 1).
    Vec2 rotated(float radians) const {
        const float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // t is not clamped, so values outside 0..1 run past the ends: from 0 to 10, t = 1.5 gives 15.
    static Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    // Tests each axis alone, so the tolerance is a square: an offset of (3, 3) passes tolerance 3
    // though its length is about 4.24.
    bool fuzzyEquals(Vec2 o, float tolerance) const {
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }

    static const Vec2 Zero;
    static const Vec2 One;
    static const Vec2 AnchorMiddle;
    static const Vec2 AnchorBottomLeft;
};

inline constexpr Vec2 Vec2::Zero{0.0f, 0.0f};
inline constexpr Vec2 Vec2::One{1.0f, 1.0f};
inline constexpr Vec2 Vec2::AnchorMiddle{0.5f, 0.5f};
inline constexpr Vec2 Vec2::AnchorBottomLeft{0.0f, 0.0f};

inline constexpr Vec2 operator*(float k, Vec2 v) { return v * k; }

}  // namespace eng
