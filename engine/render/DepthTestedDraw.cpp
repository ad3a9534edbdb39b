#include "engine/render/DepthTestedDraw.h"

#include "engine/render/GLProgram.h"

namespace eng {

void beginDepthTestedDraw(const BlendFunc& blend, GLProgram* program, const Mat4& viewProjection,
                          const Mat4& model) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);  // a wire box drawn on a face stays visible
    glEnable(GL_BLEND);
    glBlendFunc(blend.src, blend.dst);
    program->use();
    program->setBuiltinUniforms(viewProjection, model);
}

void endDepthTestedDraw() { glDisable(GL_DEPTH_TEST); }

}  // namespace eng
