#pragma once
#include "engine/math/Mat4.h"
#include "engine/render/GLTypes.h"

namespace eng {

class GLProgram;

// GL state for 3D drawing inside a custom command: depth test and writes on,
// the blend, the program with its matrices. endDepthTestedDraw switches the
// depth test off again (the renderer restores the rest itself).
void beginDepthTestedDraw(const BlendFunc& blend, GLProgram* program, const Mat4& viewProjection,
                          const Mat4& model);
void endDepthTestedDraw();

}  // namespace eng
