#pragma once
#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/math/Color.h"

namespace eng {

// Source and destination factors of glBlendFunc.
struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc Disable;               // ONE, ZERO: overwrite
    static const BlendFunc AlphaPremultiplied;    // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc AlphaNonPremultiplied; // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc Additive;              // SRC_ALPHA, ONE
};

inline constexpr BlendFunc BlendFunc::Disable{GL_ONE, GL_ZERO};
inline constexpr BlendFunc BlendFunc::AlphaPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::AlphaNonPremultiplied{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::Additive{GL_SRC_ALPHA, GL_ONE};

enum class BlendEquation { Add, Subtract, ReverseSubtract };
GLenum toGL(BlendEquation equation);

// One vertex of a textured quad, in the layout every standard program reads.
struct QuadVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Color4B color;
    float u = 0.0f, v = 0.0f;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right
// (drawn as the triangles 0-1-2 and 2-1-3).
struct Quad {
    QuadVertex bl, br, tl, tr;
};

}  // namespace eng
